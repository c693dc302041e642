/*
 * Fills the byte block of a dragged file list and moves the position of a format enumerator.
 */
#include "editor/DragTransfer.h"

#include <cstring>

namespace {

void writeLittleEndian32(unsigned char* at, uint32_t value) {
    for (int byte = 0; byte < 4; ++byte) {
        at[byte] = static_cast<unsigned char>(value >> (8 * byte));
    }
}

} // namespace

void writeDropFiles(unsigned char* block, const char* name, std::size_t nameLength) {
    // Clearing the block also supplies both closing zeros: a name of 8 bytes makes 30 bytes, with
    // the name at 20 to 27 and zeros at 28 and 29.
    std::memset(block, 0, dropFilesSize(nameLength));
    writeLittleEndian32(block, kDropFilesHeaderSize); // where the names begin
    writeLittleEndian32(block + 12, 1);               // the point is in non-client coordinates
    writeLittleEndian32(block + 16, 0);               // 8-bit names
    if (nameLength > 0) {
        std::memcpy(block + kDropFilesHeaderSize, name, nameLength);
    }
}

uint32_t EnumCursor::available(uint32_t wanted) const {
    // skip can leave index beyond count, where the unsigned subtraction would wrap.
    const uint32_t left = index < count ? count - index : 0;
    return wanted < left ? wanted : left;
}

bool EnumCursor::skip(uint32_t n) {
    index = n > UINT32_MAX - index ? UINT32_MAX : index + n;
    return index <= count;
}
