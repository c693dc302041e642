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
        // A user that finds the gate closed goes without touching the count, so that a thread
        // calling again and again keeps no replacing thread from seeing it at 0.
        if (closed.load(std::memory_order_seq_cst)) {
            return false;
        }
        users.fetch_add(1, std::memory_order_seq_cst);
        if (closed.load(std::memory_order_seq_cst)) {
            users.fetch_sub(1, std::memory_order_seq_cst);
            return false;
        }
        return true;
    }
    void leave() { users.fetch_sub(1, std::memory_order_seq_cst); }

    // Called by the replacing thread only, never from inside the gate. It spins before it yields:
    // a yield can give the processor away for a whole time slice, and every user that comes
    // meanwhile finds the gate closed.
    void close() {
        closed.store(true, std::memory_order_seq_cst);
        for (long spins = 0; users.load(std::memory_order_seq_cst) != 0; ++spins) {
            if (spins > kSpinsBeforeYield) {
                std::this_thread::yield();
            }
        }
    }
    void open() { closed.store(false, std::memory_order_seq_cst); }

private:
    // A few milliseconds of spinning at most, about as long as an audio block stays inside.
    static constexpr long kSpinsBeforeYield = 1000000;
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
