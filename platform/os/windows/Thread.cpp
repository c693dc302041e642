/*
 * Runs a routine on a Windows thread, passing it through a short-lived heap record; the Thread
 * pointer given out is the system handle itself and must not be dereferenced.
 */
#include "../Thread.h"

#include <new>
#include <windows.h>

namespace {

struct Start {
    os::ThreadRoutine routine;
    void* argument;
};

DWORD WINAPI trampoline(LPVOID parameter) {
    // The thread owns the record: it copies and frees it before the routine starts, so joinThread
    // has only the handle to close.
    Start start = *static_cast<Start*>(parameter);
    delete static_cast<Start*>(parameter);
    return start.routine(start.argument);
}

} // namespace

namespace os {

Thread* startThread(ThreadRoutine routine, void* argument) {
    Start* start = new (std::nothrow) Start{routine, argument};
    if (start == nullptr) {
        return nullptr;
    }
    // Created suspended so that the lower priority is in place before the routine's first
    // instruction.
    HANDLE handle = CreateThread(nullptr, 0, trampoline, start, CREATE_SUSPENDED, nullptr);
    if (handle == nullptr) {
        delete start;
        return nullptr;
    }
    SetThreadPriority(handle, THREAD_PRIORITY_BELOW_NORMAL);
    ResumeThread(handle);
    return reinterpret_cast<Thread*>(handle);
}

void joinThread(Thread* thread) {
    if (thread != nullptr) {
        WaitForSingleObject(reinterpret_cast<HANDLE>(thread), INFINITE);
        CloseHandle(reinterpret_cast<HANDLE>(thread));
    }
}

void sleepMs(uint32_t ms) {
    Sleep(ms);
}

} // namespace os
