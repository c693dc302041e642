#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// A whole file's bytes; empty when it cannot be read.
inline std::vector<unsigned char> readFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The unsigned little-endian number of `size` bytes (at most 4).
inline uint32_t littleEndian(const unsigned char* bytes, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | bytes[i];
    }
    return value;
}

inline uint32_t littleEndian(const std::vector<unsigned char>& bytes, std::size_t at, int size) {
    return littleEndian(bytes.data() + at, size);
}
