/*
 * Shuts the gate, then yields until the user count is zero.
 */
#include "plugin/EngineGate.h"

#include <thread>

void EngineGate::close() {
    closed.store(true, std::memory_order_seq_cst);
    while (users.load(std::memory_order_seq_cst) != 0) {
        std::this_thread::yield();
    }
}
