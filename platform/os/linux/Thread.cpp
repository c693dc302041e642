/*
 * Runs a routine on a POSIX thread, with a heap record that carries the routine and its argument
 * to the thread and serves the starter as the handle for joining.
 */
#include "../Thread.h"

#include <chrono>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <thread>

struct os::Thread {
    pthread_t id;
    ThreadRoutine routine;
    void* argument;
};

namespace {

void* run(void* parameter) {
    os::Thread* thread = static_cast<os::Thread*>(parameter);
    const sched_param normal{};
    // Uses pthread_self() because the new thread may run before pthread_create has stored the id.
    // SCHED_BATCH requires the zero priority given here.
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &normal);
    thread->routine(thread->argument);
    return nullptr;
}

} // namespace

namespace os {

Thread* startThread(ThreadRoutine routine, void* argument) {
    Thread* thread = new (std::nothrow) Thread{{}, routine, argument};
    if (thread == nullptr) {
        return nullptr;
    }
    if (pthread_create(&thread->id, nullptr, run, thread) != 0) {
        delete thread;
        return nullptr;
    }
    return thread;
}

void joinThread(Thread* thread) {
    if (thread != nullptr) {
        pthread_join(thread->id, nullptr);
        // Freed only after the join, because the running thread reads the record.
        delete thread;
    }
}

void sleepMs(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace os
