/*
 * Runs a routine on a detached pthread whose heap handle has two owners. The new thread gives up
 * its share after the routine returns, the starter through releaseThread, so a starter that never
 * releases keeps the handle allocated.
 */
#include "../Thread.h"

#include <chrono>
#include <mutex>
#include <new>
#include <pthread.h>
#include <thread>

// The handle is shared by the thread and its starter; whichever lets go last frees it.
struct os::Thread {
    Thread(ThreadRoutine routine, void* argument) : routine(routine), argument(argument) {}

    ThreadRoutine routine;
    void* argument;
    std::mutex mutex;
    // Both shares exist before the thread starts, so a routine that ends at once cannot free the
    // handle startThread is about to return.
    int owners = 2;
};

namespace {

void letGo(os::Thread* thread) {
    bool last;
    {
        std::lock_guard<std::mutex> lock(thread->mutex);
        last = --thread->owners == 0;
    }
    // Deleting waits until the lock's scope has ended, because the mutex lives inside the object
    // being freed.
    if (last) {
        delete thread;
    }
}

void* run(void* parameter) {
    os::Thread* thread = static_cast<os::Thread*>(parameter);
    thread->routine(thread->argument);
    letGo(thread);
    return nullptr;
}

} // namespace

namespace os {

Thread* startThread(ThreadRoutine routine, void* argument) {
    Thread* thread = new (std::nothrow) Thread(routine, argument);
    if (thread == nullptr) {
        return nullptr;
    }
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t id;
    const int failed = pthread_create(&id, &attributes, run, thread);
    pthread_attr_destroy(&attributes);
    if (failed != 0) {
        // No thread took up its share, so letGo would leave one owner behind; the handle is
        // deleted directly.
        delete thread;
        return nullptr;
    }
    return thread;
}

void releaseThread(Thread* thread) {
    if (thread != nullptr) {
        letGo(thread);
    }
}

void sleepMs(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace os
