#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// What a drag of the pattern file hands over, apart from the system's calls: the layout of the
// shell's file list, the reference count of the drag's COM objects and the format enumerator's
// position.

// A file list with one 8-bit name: a 20-byte header (little-endian: offset of the names 20, the
// point 0, 0, the non-client flag 1, the wide flag 0), the name, its zero and the list's zero.
constexpr std::size_t kDropFilesHeaderSize = 20;
constexpr std::size_t dropFilesSize(std::size_t nameLength) {
    return kDropFilesHeaderSize + nameLength + 2;
}
// Writes all dropFilesSize(nameLength) bytes of the block.
void writeDropFiles(unsigned char* block, const char* name, std::size_t nameLength);

// A COM reference count: 1 at creation, changed atomically.
class RefCount {
public:
    uint32_t add() { return count.fetch_add(1, std::memory_order_relaxed) + 1; }
    // The count after the drop; the object goes when it is 0.
    uint32_t drop() { return count.fetch_sub(1, std::memory_order_acq_rel) - 1; }

private:
    std::atomic<uint32_t> count{1};
};

// Where an enumerator over `count` entries stands.
class EnumCursor {
public:
    explicit EnumCursor(uint32_t count) : count(count) {}

    // How many of `wanted` entries can be handed out from here; the caller hands out that many
    // from position() and calls advance with it.
    uint32_t available(uint32_t wanted) const;
    void advance(uint32_t taken) { index += taken; }
    // Moves on by n (stopping at the largest position, never wrapping); false when the position
    // now lies beyond the last entry.
    bool skip(uint32_t n);
    void reset() { index = 0; }
    uint32_t position() const { return index; }
    void setPosition(uint32_t at) { index = at; }
    uint32_t size() const { return count; }

private:
    uint32_t count;
    uint32_t index = 0;
};
