#pragma once

#include <cstddef>
#include <cstdint>

namespace os {

// Size in bytes of the regular file at path; -1 when there is none (also for a folder).
int64_t fileSize(const char* path);

// Reads up to `bytes` bytes from byte `offset` of the file into `destination`, through the C
// runtime's "rb" stream; answers how many were read, 0 when the file cannot be opened.
std::size_t readFile(const char* path, int64_t offset, void* destination, std::size_t bytes);

} // namespace os
