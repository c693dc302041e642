/*
 * Follows what happens to a sounding single note when a new one is hammered on or glided to. A
 * hard hammered note takes over at kHandoverPosition, and the note it cuts goes into fast release
 * with pullOffReturn set, so that releasing the hammered key can bring it back. A glide instead
 * releases the old note and leaves a silent controller voice that holds the start and target of
 * the glide. The tests call addNote() directly and compare voice states after each step.
 */
#include "tests/engine/EngineFixture.h"

namespace {

class LegatoHandover : public EngineTest {
protected:
    // The last argument gives a normally started note a delay, so a startDelay of 0 shows that a
    // hard hammered note drops it.
    int hammer(int note, int velocity = 100) { return engine->addNote(note, velocity, 0, 1, 0, 0.5f); }
    int glide(int note) { return engine->addNote(note, 100, 0, 0, 1, 0.0f); }
    // The renderer parks a voice at the end of its fast release.
    void park(int i) { voice(i).park(); }
};

TEST_F(LegatoHandover, HammerOnAndPullOff) {
    const int a = engine->addNote(70, 90, 0, 0, 0, 0.0f);
    // Time moves on so that a hammer-on which wrote lastNoteTick would leave a different value
    // from the one saved below.
    os::advanceFakeClock(50);
    const int lastTick = engine->poly.lastNoteTick;
    const int b = hammer(72);
    EXPECT_EQ(voice(b).state, kVoiceHandover);
    EXPECT_EQ(voice(b).position, kHandoverPosition);
    EXPECT_EQ(voice(b).legato, 1);
    EXPECT_EQ(voice(b).startDelay, 0.0);
    EXPECT_EQ(engine->poly.lastNoteTick, lastTick);
    EXPECT_EQ(voice(a).state, kVoiceFastRelease);
    EXPECT_EQ(voice(a).pullOffReturn, 1);
    // The pull-off has to revive a parked voice too. The chain test covers one that is still in
    // its fast release.
    park(a);

    engine->remove(72);
    EXPECT_EQ(voice(b).state, kVoiceRelease);
    EXPECT_EQ(voice(a).state, kVoiceHandover);
    EXPECT_EQ(voice(a).position, kHandoverPosition);
    // The note comes back at its own velocity of 90, not at the 100 of the note that was hammered
    // over it.
    EXPECT_DOUBLE_EQ(voice(a).velocity, 90.0);
    EXPECT_EQ(voice(a).pullOffReturn, 1);

    engine->remove(70);
    EXPECT_EQ(voice(a).state, kVoiceRelease);
}

TEST_F(LegatoHandover, ReleasingTheCutNoteFirstBringsNothingBack) {
    const int a = engine->addNote(70, 90, 0, 0, 0, 0.0f);
    const int b = hammer(72);
    // Letting go of the cut key clears pullOffReturn, so the later release of 72 finds no note to
    // return to.
    engine->remove(70);
    EXPECT_EQ(voice(a).state, kVoiceRelease);
    EXPECT_EQ(voice(a).pullOffReturn, 0);
    engine->remove(72);
    EXPECT_EQ(voice(b).state, kVoiceRelease);
    EXPECT_EQ(voice(a).state, kVoiceRelease);
}

// Only the note that was struck normally keeps the return flag. Note 72 was itself hammered, so 74
// cuts it without the flag, and releasing 74 goes from 74 straight back to 70.
TEST_F(LegatoHandover, AChainReturnsToTheNoteItBeganFrom) {
    const int a = engine->addNote(70, 90, 0, 0, 0, 0.0f);
    const int b = hammer(72);
    const int c = hammer(74);
    EXPECT_EQ(voice(b).state, kVoiceFastRelease);
    EXPECT_EQ(voice(b).pullOffReturn, 0);
    EXPECT_EQ(voice(a).pullOffReturn, 1);
    engine->remove(74);
    EXPECT_EQ(voice(c).state, kVoiceRelease);
    EXPECT_EQ(voice(a).state, kVoiceHandover);
    EXPECT_EQ(voice(b).state, kVoiceFastRelease);
    // A note back from a pull-off is hammered over with the flag again.
    const int d = hammer(75);
    EXPECT_EQ(voice(d).state, kVoiceHandover);
    EXPECT_EQ(voice(a).state, kVoiceFastRelease);
    EXPECT_EQ(voice(a).pullOffReturn, 1);
}

TEST_F(LegatoHandover, WhatIsNotHammered) {
    // Too soft: the note starts normally, with its humanised delay.
    engine->addNote(70, 90, 0, 0, 0, 0.0f);
    const int soft = hammer(72, 63);
    EXPECT_EQ(voice(soft).state, kVoicePlaying);
    EXPECT_EQ(voice(0).state, kVoicePlaying);
    EXPECT_GT(voice(soft).startDelay, 0.0);

    // Only chord voices, palm noises and harmonic voices sound: nothing is handed over.
    SetUp();
    engine->addChord(30, 100, 0, 0, 0.0f);
    engine->addNote(19, 100, 0, 0, 0, 0.0f);
    // Position mode is on just while 80 starts, which makes that voice a harmonic one. The
    // hammered note below must start without it.
    state.positionMode = true;
    engine->addNote(80, 100, 0, 0, 0, 0.0f);
    state.positionMode = false;
    const std::vector<int> before = activeVoices();
    const int hard = hammer(72);
    EXPECT_EQ(voice(hard).state, kVoicePlaying);
    EXPECT_EQ(voice(hard).position, 0.0);
    // A hard note with the hammer switch loses its delay even when there is nothing to take over
    // from.
    EXPECT_EQ(voice(hard).startDelay, 0.0);
    for (int i : before) {
        EXPECT_NE(voice(i).state, kVoiceFastRelease) << i;
    }
}

TEST_F(LegatoHandover, BothSwitchesOnAHardNoteHammers) {
    const int a = engine->addNote(70, 90, 0, 0, 0, 0.0f);
    const int b = engine->addNote(71, 100, 0, 1, 1, 0.0f);
    EXPECT_EQ(voice(b).state, kVoiceHandover);
    // A link of -1 means that no glide was set up, so the hammer takes precedence over portamento.
    EXPECT_EQ(voice(b).link, -1);
    EXPECT_EQ(voice(a).state, kVoiceFastRelease);
}

TEST_F(LegatoHandover, PortamentoSetsUpAGlideFromTheNoteOnTheSameString) {
    const int other = engine->addNote(80, 90, 0, 0, 0, 0.0f); // string 3
    const int a = engine->addNote(64, 90, 0, 0, 0, 0.0f);
    const int b = engine->addNote(66, 90, 0, 0, 0, 0.0f); // both on string 0
    // Note 67 lies on string 0, where both 64 and 66 sound. The glide starts from 64, the one
    // played first, and leaves 66 and the note on string 3 alone.
    const int n = glide(67);
    const GuitarVoice& control = voice(n);
    EXPECT_EQ(control.link, 1);
    // The controller makes no sound itself. It stays inactive, marked by link 1, and begins at the
    // fretboard entry of 64 with a pitch ratio of 1.
    EXPECT_EQ(control.active, 0);
    EXPECT_EQ(control.note, 67);
    EXPECT_EQ(control.glideTarget, 67);
    EXPECT_EQ(control.glideFrom, 64);
    EXPECT_EQ(control.glideNote, 64);
    EXPECT_EQ(control.guitarNote, voice(a).guitarNote);
    EXPECT_DOUBLE_EQ(control.pitchRatio, 1.0);
    EXPECT_EQ(voice(a).state, kVoiceRelease);
    EXPECT_EQ(voice(b).state, kVoicePlaying);
    EXPECT_EQ(voice(other).state, kVoicePlaying);
}

TEST_F(LegatoHandover, PortamentoToAnotherStringPlaysNormally) {
    engine->addNote(64, 90, 0, 0, 0, 0.0f);
    // The only sounding note is on another string, so the portamento switch has no effect: 80 gets
    // its normal delay and 64 plays on.
    const int n = engine->addNote(80, 90, 0, 0, 1, 0.5f);
    EXPECT_EQ(voice(n).link, -1);
    EXPECT_EQ(voice(n).active, 1);
    EXPECT_GT(voice(n).startDelay, 0.0);
    EXPECT_EQ(voice(0).state, kVoicePlaying);
}

} // namespace
