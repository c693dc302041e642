/*
 * Wraps a heap-allocated POSIX semaphore, private to the process, behind the opaque handle; when
 * allocation or sem_init fails the handle stays null, which the other methods check.
 */
#include "../Semaphore.h"

#include <cerrno>
#include <new>
#include <semaphore.h>

namespace os {

Semaphore::Semaphore() : handle(nullptr) {
    sem_t* semaphore = new (std::nothrow) sem_t;
    if (semaphore != nullptr && sem_init(semaphore, 0, 0) != 0) {
        delete semaphore;
        semaphore = nullptr;
    }
    handle = semaphore;
}

Semaphore::~Semaphore() {
    if (handle != nullptr) {
        sem_destroy(static_cast<sem_t*>(handle));
        delete static_cast<sem_t*>(handle);
    }
}

// Enters the kernel only when a thread waits, to make it runnable.
void Semaphore::post() {
    if (handle != nullptr) {
        sem_post(static_cast<sem_t*>(handle));
    }
}

void Semaphore::wait() {
    if (handle == nullptr) {
        return;
    }
    // A signal handler can interrupt the wait without a count being taken, so EINTR waits again.
    while (sem_wait(static_cast<sem_t*>(handle)) != 0 && errno == EINTR) {
    }
}

} // namespace os
