#pragma once

#include "engine/SampleLibrary.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Stops every past-buffer load before it reads a file: a thread of its own holds the sample
// library's lock until released, and at the latest after half a minute, so that a note start
// that waited for its load would come back in the end.
class StalledLoads {
public:
    StalledLoads() {
        holder = std::thread([this] {
            std::lock_guard<std::mutex> library(sampleLibraryMutex());
            std::unique_lock<std::mutex> lock(mutex);
            held = true;
            changed.notify_all();
            changed.wait_for(lock, std::chrono::seconds(30), [this] { return released; });
        });
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return held; });
    }
    ~StalledLoads() { release(); }
    StalledLoads(const StalledLoads&) = delete;
    StalledLoads& operator=(const StalledLoads&) = delete;

    void release() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            released = true;
        }
        changed.notify_all();
        if (holder.joinable()) {
            holder.join();
        }
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool released = false;
    std::thread holder;
};
