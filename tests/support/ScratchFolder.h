#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#define SKARVOLDE_PROCESS_ID _getpid()
#else
#include <unistd.h>
#define SKARVOLDE_PROCESS_ID getpid()
#endif

// A fresh folder under the system's temporary folder, unique to this process and object, removed
// with everything in it when the object goes; test programs of several builds may run at once.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix) {
        static std::atomic<int> made{0};
        folder =
            std::filesystem::temp_directory_path() /
            (prefix + "_" + std::to_string(SKARVOLDE_PROCESS_ID) + "_" + std::to_string(made.fetch_add(1)));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return folder; }

private:
    std::filesystem::path folder;
};
