// Event lists that hosts send, through the instrument's entry on the synthetic library: every
// note event takes effect at its own sample and in the order sent, however many there are and
// however long the block.

#include "tools/vsthost/EventList.h"
#include "engine/SkarvoldeMaster.h"
#include "platform/os/Clock.h"
#include "plugin/SkarvoldeGuitar.h"
#include "tests/support/SyntheticLibrarySuite.h"
#include "tests/support/TestVoices.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

intptr_t host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == vst::kHostVersion ? vst::kVstVersion : 0;
}

constexpr uint8_t kOn = 0x90;
constexpr uint8_t kOff = 0x80;

// The offset counts samples from the start of the block its list is sent for and may lie beyond
// that block's end, as 4250 does with 4096-sample blocks.
struct SentEvent {
    uint8_t status;
    int note;
    int32_t offset;
};

// The lists a host sends before it asks for one of the blocks.
struct SentList {
    int block;
    std::vector<SentEvent> events;
};

// `count` events for the notes from `first` up, the k-th at offset + k * step.
std::vector<SentEvent> keys(uint8_t status, int first, int count, int32_t offset, int32_t step = 0) {
    std::vector<SentEvent> events;
    for (int k = 0; k < count; ++k) {
        events.push_back({status, first + k, offset + k * step});
    }
    return events;
}

// Joins the parts without sorting: their order is the order sent, even where a later part has
// earlier offsets.
std::vector<SentEvent> join(std::initializer_list<std::vector<SentEvent>> parts) {
    std::vector<SentEvent> events;
    for (const auto& part : parts) {
        events.insert(events.end(), part.begin(), part.end());
    }
    return events;
}

std::vector<int> noteRange(int first, int count) {
    std::vector<int> notes;
    for (int k = 0; k < count; ++k) {
        notes.push_back(first + k);
    }
    return notes;
}

// `shift` is where the receiving block starts, counted on the same scale as the offsets: an event
// at 300 sent for the block starting at 256 gets offset 44. The list is local, so its events exist
// only until processEvents has returned.
void sendList(SkarvoldeGuitar& instrument, const std::vector<SentEvent>& events, int32_t shift) {
    host::EventList list;
    for (const SentEvent& e : events) {
        list.add(e.status, static_cast<uint8_t>(e.note), e.status == kOn ? 100 : 0, e.offset - shift);
    }
    instrument.processEvents(list.list());
}

struct EventListCase {
    const char* name;
    float rate;
    int32_t block;
    // blocks * block must be a multiple of 64. Otherwise playInSmallBlocks would render past the
    // end, and the two outputs would differ in length.
    int blocks; // rendered in all
    std::vector<SentList> lists;
    // `sounding` and `ended` are checked after the last block. A note in neither list is not
    // checked by name, only through the comparison of the voices.
    std::vector<int> sounding; // at the end
    std::vector<int> ended;
};

// Renders one block and adds it to the output heard so far.
void renderInto(SkarvoldeGuitar& instrument, int32_t frames, std::vector<float>& heard) {
    std::vector<float> left(frames);
    std::vector<float> right(frames);
    float* outputs[2] = {left.data(), right.data()};
    instrument.processReplacing(nullptr, outputs, frames);
    // Only the left output is kept, in both ways of playing, so the two results can be compared
    // directly.
    heard.insert(heard.end(), left.begin(), left.end());
}

// Sends the lists just as the case states them. Two lists for the same block go out as two
// processEvents calls, one after the other, before that block is rendered.
std::vector<float> play(SkarvoldeGuitar& instrument, const EventListCase& c) {
    std::vector<float> heard;
    for (int b = 0; b < c.blocks; ++b) {
        for (const SentList& list : c.lists) {
            if (list.block == b) {
                sendList(instrument, list.events, 0);
            }
        }
        renderInto(instrument, c.block, heard);
    }
    return heard;
}

// What the lists mean: every event at its own sample, in the order sent. A host that sends each
// event in the 64-sample block it falls in plays it so with any queue.
std::vector<float> playInSmallBlocks(SkarvoldeGuitar& instrument, const EventListCase& c) {
    constexpr int32_t kSmall = 64;
    std::vector<SentEvent> timeline;
    for (const SentList& list : c.lists) {
        for (SentEvent e : list.events) {
            // Moves the offset from the list's own block to the whole timeline: offset 100 in
            // block 250 of 512 samples becomes 250 * 512 + 100 = 128100.
            e.offset += list.block * c.block;
            timeline.push_back(e);
        }
    }
    // The sort must be stable because events at one offset have to keep the order sent. In one
    // case note 75 starts and ends at offset 0; swapped, the note-off would come first and the
    // note would go on sounding.
    std::stable_sort(timeline.begin(), timeline.end(),
                     [](const SentEvent& a, const SentEvent& b) { return a.offset < b.offset; });
    std::vector<float> heard;
    auto next = timeline.begin();
    for (int32_t start = 0; start < c.blocks * c.block; start += kSmall) {
        // The timeline is sorted, so the first event at or past the block's end closes the run for
        // this block. The event at 128100 falls in the block starting at 128064 and is sent with
        // offset 36.
        const auto end = std::find_if(next, timeline.end(),
                                      [&](const SentEvent& e) { return e.offset >= start + kSmall; });
        if (end != next) {
            sendList(instrument, std::vector<SentEvent>(next, end), start);
        }
        next = end;
        renderInto(instrument, kSmall, heard);
    }
    return heard;
}

class EventLists : public SyntheticLibrarySuite {
protected:
    // A still clock: both renders draw the same takes.
    void SetUp() override { os::installFakeClock(50000); }
    void TearDown() override { os::removeFakeClock(); }
};

// Lists in which events were lost or came in another order: each must sound as its events sent
// one by one at their samples, and leave the notes it ends ended.
TEST_F(EventLists, EveryEventTakesEffectAtItsOffsetInTheOrderSent) {
    // 512 pairs, 128 samples apart, on the 40 notes from 64 to 103. The last note-off is at 511 *
    // 128 + 64 = 65472, so all 1024 events fit in one block of 65536 samples.
    const std::vector<SentEvent> stormOfPairs = [] {
        std::vector<SentEvent> events;
        for (int k = 0; k < 512; ++k) {
            events.push_back({kOn, 64 + k % 40, 128 * k});
            events.push_back({kOff, 64 + k % 40, 128 * k + 64});
        }
        return events;
    }();
    // The last pair is at 4000 and 4250. A 4096-sample block ends between the two, so that
    // note-off must be carried into the next block, while an 8192-sample block holds every event.
    const std::vector<SentEvent> riffWithinA4250 = [] {
        std::vector<SentEvent> events;
        for (int k = 0; k < 9; ++k) {
            events.push_back({kOn, 64 + k, 500 * k});
            events.push_back({kOff, 64 + k, 500 * k + 250});
        }
        return events;
    }();
    // Offsets such as 50000 and 65000 are above 32767, so these cases would fail if an offset were
    // kept in a signed 16-bit integer. In the panic case 128 note-offs share one offset although
    // just 13 of the notes were started; the others must be taken without pushing out the ones
    // that matter.
    const EventListCase cases[] = {
        {"20 events in one list",
         44100.0f,
         512,
         4,
         {{0, join({keys(kOn, 64, 10, 0), keys(kOff, 64, 10, 256)})}},
         {},
         noteRange(64, 10)},
        {"a 128-key panic while 13 notes sound, then a new note",
         44100.0f,
         512,
         260,
         {{0, keys(kOn, 64, 13, 0)}, {1, keys(kOff, 0, 128, 0)}, {250, keys(kOn, 80, 1, 100)}},
         {80},
         noteRange(64, 13)},
        {"9 and 9 within 4250 samples, 4096-sample blocks",
         44100.0f,
         4096,
         3,
         {{0, riffWithinA4250}},
         {},
         noteRange(64, 9)},
        {"9 and 9 within 4250 samples, 8192-sample blocks",
         44100.0f,
         8192,
         2,
         {{0, riffWithinA4250}},
         {},
         noteRange(64, 9)},
        {"a 17th note-on above offset 0",
         44100.0f,
         512,
         2,
         {{0, join({keys(kOff, 30, 16, 0, 1), keys(kOn, 70, 1, 20)})}},
         {70},
         {}},
        {"a 17th note-off above offset 0",
         44100.0f,
         512,
         2,
         {{0, join({keys(kOn, 70, 1, 0), keys(kOff, 30, 15, 1, 1), keys(kOff, 70, 1, 100)})}},
         {},
         {70}},
        {"50000 to 65000 in 65536-sample blocks",
         44100.0f,
         65536,
         2,
         {{0, join({keys(kOn, 70, 1, 50000), keys(kOff, 70, 1, 65000)})}},
         {},
         {70}},
        {"60000 in 65536-sample blocks", 44100.0f, 65536, 2, {{0, keys(kOn, 72, 1, 60000)}}, {72}, {}},
        {"held from 44099 to 64099",
         44100.0f,
         65536,
         1,
         {{0, join({keys(kOn, 74, 1, 44099), keys(kOff, 74, 1, 64099)})}},
         {},
         {74}},
        {"30000 in 32768-sample blocks at 22050 Hz",
         22050.0f,
         32768,
         2,
         {{0, join({keys(kOn, 70, 1, 30000), keys(kOn, 72, 1, 30001), keys(kOff, 72, 1, 32000)})}},
         {70},
         {72}},
        {"a note-off due later than 14 others, then a note-on in a second list",
         44100.0f,
         512,
         4,
         {{0, join({keys(kOn, 70, 1, 0), keys(kOff, 70, 1, 400), keys(kOff, 40, 14, 100)})},
          {0, keys(kOn, 72, 1, 0)}},
         {72},
         {70}},
        {"15 note-offs, then a note-on and its note-off in a second list",
         44100.0f,
         512,
         4,
         {{0, keys(kOff, 40, 15, 300)}, {0, join({keys(kOn, 75, 1, 0), keys(kOff, 75, 1, 0)})}},
         {},
         {75}},
        {"1024 events in one 65536-sample block",
         44100.0f,
         65536,
         2,
         {{0, stormOfPairs}},
         {},
         noteRange(64, 40)},
    };
    for (const EventListCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Two instruments set up alike, one for each way of playing, because rendering changes the
        // voices and neither run may start from what the other left.
        std::unique_ptr<SkarvoldeGuitar> instruments[2];
        for (auto& made : instruments) {
            made = std::make_unique<SkarvoldeGuitar>(host);
            // The rate is set before resume, and only where a case departs from 44100 Hz.
            if (c.rate != 44100.0f) {
                made->setSampleRate(c.rate);
            }
            made->resume();
            made->setParameter(kHuman, 0.0f);
        }
        const std::vector<float> heard = play(*instruments[0], c);
        const std::vector<float> meant = playInSmallBlocks(*instruments[1], c);
        // Every sample and the length must match exactly, with no tolerance. The longest case has
        // 260 * 512 = 133120 samples.
        EXPECT_TRUE(heard == meant);
        // Two silent renders would be equal as well, so at least one sample must differ from zero.
        EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [](float x) { return x != 0.0f; }));
        // Equal output does not prove equal state, since a difference in a silent voice cannot be
        // heard. The comparison goes by index, so both runs must also have given each note to the
        // same voice.
        for (int v = 0; v < kVoiceCount; ++v) {
            const GuitarVoice& got = instruments[0]->master->poly.voices[v];
            const GuitarVoice& meant = instruments[1]->master->poly.voices[v];
            EXPECT_EQ(got.active, meant.active) << "voice " << v;
            EXPECT_EQ(got.note, meant.note) << "voice " << v;
            EXPECT_EQ(got.state, meant.state) << "voice " << v;
            EXPECT_EQ(got.position, meant.position) << "voice " << v;
            EXPECT_EQ(got.releasePos, meant.releasePos) << "voice " << v;
        }
        // The comparisons above would still pass if both runs lost the same event. These lists say
        // outright which notes must be left sounding or ended, and checking the first instrument
        // is enough because its voices were matched with the second's.
        for (int note : c.sounding) {
            EXPECT_TRUE(testing_support::sounding(*instruments[0]->master, note)) << note;
        }
        for (int note : c.ended) {
            EXPECT_FALSE(testing_support::sounding(*instruments[0]->master, note)) << note;
        }
    }
}

} // namespace
