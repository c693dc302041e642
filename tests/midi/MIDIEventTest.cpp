/*
 * Checks through base class pointers which channel the listed event classes report and whether
 * they count as notes.
 */
#include "midi/MIDIEvent.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

struct ClassCase {
    const char* name;
    std::unique_ptr<MIDIEvent> event;
    // 255 is the answer of events that belong to no channel.
    uint8_t channel;
    bool note;
};

TEST(MIDIEvent, ChannelAndNoteAnswersPerClass) {
    uint8_t payload[2] = {1, 2};
    // Both notes must answer true, also the one built with 8 and a last argument of 0.
    ClassCase cases[] = {
        {"MIDIEvent", std::make_unique<MIDIEvent>(0.0, 0x2F), 255, false},
        {"MIDINote", std::make_unique<MIDINote>(0.0, 9, 3, 60, 100), 3, true},
        {"MIDINote off", std::make_unique<MIDINote>(0.0, 8, 15, 60, 0), 15, true},
        {"MIDIChanSingle", std::make_unique<MIDIChanSingle>(0.0, 12, 5, 7), 5, false},
        {"MIDIChanDouble", std::make_unique<MIDIChanDouble>(0.0, 11, 9, 1, 64), 9, false},
        {"MIDIMeta", std::make_unique<MIDIMeta>(0.0, 0x03, 2, payload), 255, false},
        {"MIDISystem", std::make_unique<MIDISystem>(0.0, 0xF0, 2, payload), 255, false},
    };
    // Taken by reference, since the unique_ptr in a case cannot be copied.
    for (const ClassCase& c : cases) {
        EXPECT_EQ(c.event->Channel(), c.channel) << c.name;
        EXPECT_EQ(c.event->IsNoteEv(), c.note) << c.name;
    }
}

} // namespace
