/*
 * Measures regular files and reads byte ranges from them with each platform's own stat and seek
 * calls. No state is kept: every read opens, seeks and closes its own stream.
 */
#include "Files.h"

#include <cstdio>
#include <sys/stat.h>
#include <sys/types.h>

namespace os {

int64_t fileSize(const char* path) {
#ifdef _WIN32
    struct _stat64 info;
    if (path == nullptr || _stat64(path, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
        return -1;
    }
#else
    struct stat info;
    if (path == nullptr || stat(path, &info) != 0 || !S_ISREG(info.st_mode)) {
        return -1;
    }
#endif
    return static_cast<int64_t>(info.st_size);
}

std::size_t readFile(const char* path, int64_t offset, void* destination, std::size_t bytes) {
    if (path == nullptr || destination == nullptr || bytes == 0) {
        return 0;
    }
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return 0;
    }
    std::size_t got = 0;
#ifdef _WIN32
    const int sought = _fseeki64(file, offset, SEEK_SET);
#else
    const int sought = fseeko(file, static_cast<off_t>(offset), SEEK_SET);
#endif
    // After a failed seek, such as one to a negative offset, got stays 0. An offset past the end
    // can be sought, and fread then yields 0.
    if (sought == 0) {
        got = std::fread(destination, 1, bytes, file);
    }
    std::fclose(file);
    return got;
}

} // namespace os
