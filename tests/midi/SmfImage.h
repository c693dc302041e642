#pragma once

#include "midi/MIDISong.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

// Small Standard MIDI File images for the reader's tests.
namespace smf {

using Bytes = std::vector<uint8_t>;

inline Bytes operator+(Bytes left, const Bytes& right) {
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

inline Bytes word16(unsigned value) {
    return {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

inline Bytes word32(uint32_t value) {
    return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

inline Bytes tag(const char* text) {
    return Bytes(text, text + 4);
}

// "MThd" chunk; the length field is 6 unless given, and the chunk then holds that many bytes.
inline Bytes header(unsigned format, unsigned tracks, unsigned division, uint32_t length = 6) {
    Bytes body = word16(format) + word16(tracks) + word16(division);
    body.resize(length, 0);
    return tag("MThd") + word32(length) + body;
}

inline Bytes chunk(const char* chunkTag, const Bytes& body) {
    return tag(chunkTag) + word32(static_cast<uint32_t>(body.size())) + body;
}

inline Bytes track(const Bytes& events) {
    return chunk("MTrk", events);
}

// A whole file: its header declares as many tracks as are given.
inline Bytes file(unsigned format, unsigned division, std::initializer_list<Bytes> trackEvents) {
    Bytes image = header(format, static_cast<unsigned>(trackEvents.size()), division);
    for (const Bytes& events : trackEvents) {
        image = image + track(events);
    }
    return image;
}

// A heap copy of exactly the image's size, so that the sanitizers see any read past its end.
class Image {
public:
    explicit Image(const Bytes& bytes)
        : bytes(new uint8_t[bytes.size()]), size(static_cast<int>(bytes.size())) {
        std::copy(bytes.begin(), bytes.end(), this->bytes.get());
    }
    uint8_t* data() { return bytes.get(); }
    int length() const { return size; }

private:
    std::unique_ptr<uint8_t[]> bytes;
    int size;
};

inline int parse(MIDISong& song, const Bytes& bytes) {
    Image image(bytes);
    return song.Parse(image.data(), image.length());
}

} // namespace smf
