/*
 * Converts between MIDI byte order and host values and widens text for display. Both DecodeVarLen
 * forms share one loop and differ only in their end test. EncodeVarLen writes the same seven-bit
 * groups, highest first, and MakeTCHAR fills a single shared buffer.
 */
#include "midi/MIDIBytes.h"

#include <utility>

char16_t staticbuff[kStaticBuffUnits];

namespace {

// One decoder for both forms; atEnd tells whether the byte at a position may no longer be read.
template <typename AtEnd> bool decodeQuantity(unsigned char** cursor, AtEnd atEnd, int& value) {
    unsigned char* p = *cursor;
    unsigned int sum = 0; // unsigned: the high bits fall away without overflow
    while (!atEnd(p)) {
        const unsigned char byte = *p++;
        // Bytes 81 48 give 1 * 128 + 72 = 200.
        sum = sum * 128u + (byte & 0x7Fu);
        if ((byte & 0x80u) == 0) {
            *cursor = p;
            value = static_cast<int>(sum);
            return true;
        }
    }
    return false;
}

} // namespace

void ChangeEndianShort(void* p) {
    unsigned char* bytes = static_cast<unsigned char*>(p);
    std::swap(bytes[0], bytes[1]);
}

void ChangeEndianLong(void* p) {
    unsigned char* bytes = static_cast<unsigned char*>(p);
    std::swap(bytes[0], bytes[3]);
    std::swap(bytes[1], bytes[2]);
}

int DecodeVarLen(unsigned char** cursor) {
    int value = 0;
    decodeQuantity(
        cursor, [](const unsigned char*) { return false; }, value);
    return value;
}

bool DecodeVarLen(unsigned char** cursor, const unsigned char* end, int& value) {
    return decodeQuantity(
        cursor, [end](const unsigned char* p) { return p >= end; }, value);
}

void EncodeVarLen(unsigned char** cursor, unsigned int value) {
    value &= 0x0FFFFFFFu;
    int shift = 21;
    // Leading empty groups are dropped: 200 starts at shift 7 and becomes 81 48, while 0 ends at
    // shift 0 and still gets one byte.
    while (shift > 0 && (value >> shift) == 0) {
        shift -= 7;
    }
    for (; shift > 0; shift -= 7) {
        *(*cursor)++ = static_cast<unsigned char>(0x80u | ((value >> shift) & 0x7Fu));
    }
    *(*cursor)++ = static_cast<unsigned char>(value & 0x7Fu);
}

char16_t* MakeTCHAR(unsigned char* text) {
    int i = 0;
    // Each call overwrites the text the previous call returned.
    for (; i < kStaticBuffUnits - 1 && text[i] != 0; ++i) {
        staticbuff[i] = text[i];
    }
    staticbuff[i] = 0;
    return staticbuff;
}
