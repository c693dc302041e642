// The fuzzer's seed files, parsed in every build: "valid-*" files parse, "broken-*" files fail.

#include "midi/MIDIEvent.h"
#include "midi/MIDISong.h"
#include "midi/MIDITrack.h"
#include "tests/midi/SmfImage.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

using namespace smf;

namespace {

// The file name alone decides the expected result, and a name with neither prefix stops the test
// instead of being passed over.
TEST(SeedCorpus, ValidFilesParseAndBrokenFilesFail) {
    int valid = 0;
    int broken = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SKARVOLDE_MIDI_CORPUS_DIR)) {
        const std::string name = entry.path().filename().string();
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const bool expectValid = name.rfind("valid-", 0) == 0;
        ASSERT_TRUE(expectValid || name.rfind("broken-", 0) == 0) << "unexpected file " << name;
        (expectValid ? valid : broken) += 1;

        MIDISong song;
        EXPECT_EQ(parse(song, bytes), expectValid ? 1 : 0) << name;
        EXPECT_EQ(song.valid, expectValid) << name;
        if (!expectValid) {
            continue;
        }
        // Parsing leaves playIndex behind the last event, so without this rewind the walk below
        // would end before its first step.
        song.Reset();
        for (int t = 0; t < song.trackCount; ++t) {
            MIDITrack& track = *song.tracks[t];
            const int count = track.otherCount + track.noteCount;
            // The two counters together give the length of the event list, and an event must be
            // there at each index below it.
            for (; track.playIndex < count; track.NextEventPlay()) {
                ASSERT_NE(track.GetCurEvent(), nullptr) << name;
            }
            // A track may hold no events, and then there is no last one to look at.
            if (count > 0) {
                // Every pattern written by a tool ends with End of Track.
                EXPECT_EQ(track.events[count - 1]->kind, 0x2F) << name << " track " << t;
            }
        }
    }
    // An empty directory would run no checks in the loop; these minimums make it fail.
    EXPECT_GE(valid, 5);
    EXPECT_GE(broken, 10);
}

} // namespace
