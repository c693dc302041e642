/*
 * Takes the set of thread ids of the running process and tells which ids are new between two such
 * sets. A caller takes one set before some work and one after it, then compares them; nothing is
 * kept between calls.
 */
#pragma once

#include <set>

#ifdef _WIN32
#include <windows.h>
// After windows.h.
#include <tlhelp32.h>
#else
#include <filesystem>
#include <string>
#endif

namespace testing_support {

// The system's ids of the threads that this process runs now.
inline std::set<unsigned long> processThreads() {
    std::set<unsigned long> ids;
#ifdef _WIN32
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return ids;
    }
    THREADENTRY32 entry{};
    // Thread32First fails unless dwSize holds the structure's size.
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        // The snapshot covers the threads of the whole system, so those of other processes are
        // left out here.
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) {
            ids.insert(entry.th32ThreadID);
        }
    }
    CloseHandle(snapshot);
#else
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        ids.insert(std::stoul(task.path().filename().string()));
    }
#endif
    return ids;
}

// The ids in `now` that are not in `before`.
inline std::set<unsigned long> threadsStartedSince(const std::set<unsigned long>& before,
                                                   const std::set<unsigned long>& now) {
    std::set<unsigned long> started;
    for (unsigned long id : now) {
        if (before.count(id) == 0) {
            started.insert(id);
        }
    }
    return started;
}

} // namespace testing_support
