#pragma once

namespace os {

// A counting semaphore that wakes sleeping worker threads. post neither blocks, allocates nor
// takes a lock, so the audio thread may post; only the workers wait.
class Semaphore {
public:
    Semaphore(); // count 0
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // False when the system had none to give: then post does nothing and wait returns at once.
    bool valid() const { return handle != nullptr; }
    void post();
    // Returns once the count is above 0, and takes 1 from it.
    void wait();

private:
    void* handle;
};

} // namespace os
