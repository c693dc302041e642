#include "midi/MIDISong.h"

#include "midi/MIDIBytes.h"
#include "midi/MIDITrack.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

constexpr int kHeaderBytes = 14;
constexpr int kChunkHeadBytes = 8;
constexpr int kDefaultTempo = 120;

// Turns the big-endian word at p into host order in place and answers it.
int convertShort(unsigned char* p) {
    ChangeEndianShort(p);
    uint16_t value = 0;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// A chunk type is four printable characters; anything else where a chunk should start is damage.
bool isChunkTag(const unsigned char* p) {
    return std::all_of(p, p + 4, [](unsigned char c) { return c >= 0x20 && c <= 0x7E; });
}

// Steps over whole chunks of other types than "MTrk": other programs write them, and readers are to
// skip them. A chunk that runs past the end is left where it is, for the track to fail on.
unsigned char* skipAlienChunks(unsigned char* cursor, const unsigned char* end) {
    while (end - cursor >= kChunkHeadBytes && std::memcmp(cursor, "MTrk", 4) != 0 && isChunkTag(cursor)) {
        const uint32_t declared = (uint32_t{cursor[4]} << 24) | (uint32_t{cursor[5]} << 16) |
                                  (uint32_t{cursor[6]} << 8) | uint32_t{cursor[7]};
        if (declared > static_cast<std::size_t>(end - cursor - kChunkHeadBytes)) {
            break;
        }
        cursor += kChunkHeadBytes + declared;
    }
    return cursor;
}

} // namespace

MIDISong::~MIDISong() {
    Clear();
}

void MIDISong::Clear() {
    if (tracks != nullptr) {
        for (int i = 0; i < trackCount; ++i) {
            delete tracks[i];
        }
        delete[] tracks;
        tracks = nullptr;
    }
    trackCount = 0;
    tempo = kDefaultTempo;
    valid = false;
}

int MIDISong::Parse(unsigned char* image, int length) {
    Clear();
    // The tag and the length 6 are compared together: a header of any other length fails.
    if (image == nullptr || length < kHeaderBytes || std::memcmp(image, "MThd\0\0\0\6", 8) != 0) {
        return 0;
    }
    const int fileFormat = convertShort(image + 8);
    if (fileFormat > 1) {
        return 0;
    }
    format = fileFormat;
    const int declaredTracks = convertShort(image + 10);
    division = convertShort(image + 12);
    // Every track takes at least its chunk head: a header that claims more than the image can hold
    // fails before it costs a track object.
    if (declaredTracks > (length - kHeaderBytes) / kChunkHeadBytes) {
        return 0;
    }
    tracks = new (std::nothrow) MIDITrack*[declaredTracks]();
    if (tracks == nullptr) {
        return 0;
    }
    trackCount = declaredTracks;
    longestMeta = 0;

    // Every declared track is created and given its first pass, also after one has failed; a
    // track whose chunk head lies past the end of the image fails.
    unsigned char* cursor = image + kHeaderBytes;
    unsigned char* end = image + length;
    bool allParsed = true;
    for (int i = 0; i < trackCount; ++i) {
        tracks[i] = new (std::nothrow) MIDITrack(this);
        if (tracks[i] == nullptr) {
            Clear();
            return 0;
        }
        cursor = skipAlienChunks(cursor, end);
        int trackLongestMeta = 0;
        allParsed = tracks[i]->Parse(&cursor, end, trackLongestMeta) == 1 && allParsed;
        if (trackLongestMeta > longestMeta) {
            longestMeta = trackLongestMeta;
        }
    }
    valid = allParsed;
    if (!valid) {
        return 0;
    }
    for (int i = 0; i < trackCount; ++i) {
        if (tracks[i]->Parse2() == 0) {
            Clear();
            return 0;
        }
    }
    for (int i = 0; i < trackCount; ++i) {
        tracks[i]->Parse3();
    }
    return 1;
}

void MIDISong::Reset() {
    tempo = kDefaultTempo;
    for (int i = 0; i < trackCount; ++i) {
        tracks[i]->ResetTrack();
    }
}

double MIDISong::TempoTime(long ticks) {
    if ((division & 0x8000) != 0) {
        // Time code: frames per second as a negative upper byte, ticks per frame below it.
        const int framesPerSecond = -static_cast<int8_t>(division >> 8);
        const int ticksPerFrame = division & 0xFF;
        return ticks / (static_cast<double>(ticksPerFrame) * framesPerSecond);
    }
    return ticks * 60.0 / (static_cast<double>(division) * tempo);
}

void MIDISong::ExtractNotes(MIDINoteGame** notes, int& noteCount, unsigned char* image, double& duration) {}
