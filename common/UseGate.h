#pragma once

#include <atomic>
#include <thread>

// Keeps one thread's use of some objects apart from another thread that replaces them. Users enter
// without waiting (a user that finds the gate closed does without the objects); the replacing
// thread closes the gate, waits for the users inside to leave, changes the objects and opens it
// again. Entries may nest.
class UseGate {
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

    // Called by the replacing thread only, never from inside the gate.
    void close() {
        closed.store(true, std::memory_order_seq_cst);
        while (users.load(std::memory_order_seq_cst) != 0) {
            std::this_thread::yield();
        }
    }
    void open() { closed.store(false, std::memory_order_seq_cst); }

private:
    std::atomic<int> users{0};
    std::atomic<bool> closed{false};
};

// Enters the gate for a scope.
class GateUse {
public:
    explicit GateUse(UseGate& gate) : gate(gate), entered(gate.enter()) {}
    ~GateUse() {
        if (entered) {
            gate.leave();
        }
    }
    GateUse(const GateUse&) = delete;
    GateUse& operator=(const GateUse&) = delete;
    explicit operator bool() const { return entered; }

private:
    UseGate& gate;
    bool entered;
};
