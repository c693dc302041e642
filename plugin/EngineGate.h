#pragma once

#include <atomic>

// Keeps the audio thread's use of the engine apart from an engine rebuild on another thread.
// Users enter without waiting (a block that finds the gate closed renders silence instead);
// the rebuild closes the gate and waits for the users inside to leave. Entries may nest.
class EngineGate {
public:
    bool enter() {
        users.fetch_add(1, std::memory_order_seq_cst);
        if (closed.load(std::memory_order_seq_cst)) {
            users.fetch_sub(1, std::memory_order_seq_cst);
            return false;
        }
        return true;
    }
    void leave() { users.fetch_sub(1, std::memory_order_seq_cst); }

    // Called by the rebuild only, never from inside the gate.
    void close();
    void open() { closed.store(false, std::memory_order_seq_cst); }

private:
    std::atomic<int> users{0};
    std::atomic<bool> closed{false};
};

// Enters the gate for a scope.
class EngineUse {
public:
    explicit EngineUse(EngineGate& gate) : gate(gate), entered(gate.enter()) {}
    ~EngineUse() {
        if (entered) {
            gate.leave();
        }
    }
    EngineUse(const EngineUse&) = delete;
    EngineUse& operator=(const EngineUse&) = delete;
    explicit operator bool() const { return entered; }

private:
    EngineGate& gate;
    bool entered;
};
