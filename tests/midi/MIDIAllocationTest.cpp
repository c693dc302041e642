// The reader allocates with new(std::nothrow). Refusing each of its allocations in turn must fail
// the parse cleanly: no crash, no leak (the sanitizer builds check that), and a song that is either
// empty or holds its tracks without events.

#include "midi/MIDISong.h"
#include "midi/MIDITrack.h"
#include "tests/midi/SmfImage.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

namespace {

bool counting = false;
int nothrowAllocations = 0;
int refusedAllocation = -1;

void* allocate(std::size_t size) {
    return std::malloc(size == 0 ? 1 : size);
}

} // namespace

void* operator new(std::size_t size) {
    if (void* p = allocate(size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (counting && nothrowAllocations++ == refusedAllocation) {
        return nullptr;
    }
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace {

using namespace smf;

// Parses with the reader's allocation number `refused` refused (-1: none); answers the result and
// how many allocations the reader asked for.
int parseRefusing(MIDISong& song, const Bytes& bytes, int refused, int& allocations) {
    Image image(bytes);
    nothrowAllocations = 0;
    refusedAllocation = refused;
    counting = true;
    const int result = song.Parse(image.data(), image.length());
    counting = false;
    allocations = nothrowAllocations;
    return result;
}

TEST(MIDIAllocation, EveryRefusedAllocationFailsTheParseCleanly) {
    const Bytes endOfTrack = {0x00, 0xFF, 0x2F, 0x00};
    const Bytes image = file(
        1, 480,
        {Bytes{0x00, 0xFF, 0x03, 0x02, 'h', 'i'} + endOfTrack,
         Bytes{0x00, 0x90, 0x3C, 0x64, 0x00, 0xC0, 0x1D, 0x00, 0xF0, 0x01, 0xF7, 0x60, 0x80, 0x3C, 0x00} +
             endOfTrack});
    MIDISong song;
    int allocations = 0;
    ASSERT_EQ(parseRefusing(song, image, -1, allocations), 1);
    // Track array, two tracks with their copies, two event lists and seven events.
    EXPECT_EQ(allocations, 1 + 2 * 2 + 2 + 7);

    for (int refused = 0; refused < allocations; ++refused) {
        int asked = 0;
        EXPECT_EQ(parseRefusing(song, image, refused, asked), 0) << refused;
        EXPECT_FALSE(song.valid) << refused;
        for (int t = 0; t < song.trackCount; ++t) {
            ASSERT_NE(song.tracks[t], nullptr) << refused;
            EXPECT_EQ(song.tracks[t]->events, nullptr) << refused;
        }
    }
    EXPECT_EQ(parseRefusing(song, image, -1, allocations), 1);
    EXPECT_EQ(song.trackCount, 2);
}

} // namespace
