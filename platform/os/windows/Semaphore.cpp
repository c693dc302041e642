/*
 * Wraps an unnamed Windows semaphore that starts at 0; a null handle from a failed creation turns
 * post and wait into no-ops.
 */
#include "../Semaphore.h"

#include <climits>
#include <windows.h>

namespace os {

Semaphore::Semaphore() : handle(CreateSemaphoreW(nullptr, 0, LONG_MAX, nullptr)) {}

Semaphore::~Semaphore() {
    if (handle != nullptr) {
        CloseHandle(handle);
    }
}

void Semaphore::post() {
    if (handle != nullptr) {
        ReleaseSemaphore(handle, 1, nullptr);
    }
}

void Semaphore::wait() {
    if (handle != nullptr) {
        WaitForSingleObject(handle, INFINITE);
    }
}

} // namespace os
