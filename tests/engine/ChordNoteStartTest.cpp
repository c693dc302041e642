/*
 * Checks how poly.addNote picks a voice for a chord note, fills it and works out its start delay.
 * The delay has two parts: a base that shrinks as time passes since the last start, and a random
 * part whose width depends on the human value. The tests steer both through the fake clock and
 * repeat the random draw with drawNow() while the clock still stands at the tick of the start.
 * poly.lastNoteTick links one start to the next, so loops over cases call SetUp() to begin without
 * a previous start.
 */
#include "tests/engine/EngineFixture.h"

#include <cmath>

namespace {

class ChordNoteStart : public EngineTest {
protected:
    GuitarNote* entry(int index) { return &engine->guitarNotes[0][index]; }
    // One chord note without strum delay; answers its voice.
    int start(float human, int note = 30, int baseNote = 24) {
        return engine->poly.addNote(note, entry(2), 100.0, 0.0, -1, 0.0, 44100.0f, -1, 0, baseNote, human);
    }
    // The humanised part that a start with this base and spread draws now.
    static double expected(double base, double spread, float human) {
        // The divisor is cut to a whole number: base 50 and spread 100 at 0.1f give 15. It has to
        // reach at least 1, so cases without a humanised delay must not come here.
        return base + drawNow() % static_cast<int>((base + spread) * static_cast<double>(human));
    }
};

TEST_F(ChordNoteStart, FillsTheFirstFreeVoice) {
    engine->poly.voices[0].active = 1;
    const int i = engine->poly.addNote(33, entry(5), 90.0, 0.0, -1, 601.0, 44100.0f, -1, 3, 24, 0.0f);
    ASSERT_EQ(i, 1);
    const GuitarVoice& v = voice(1);
    EXPECT_EQ(v.active, 1);
    EXPECT_EQ(v.note, 33);
    EXPECT_EQ(v.guitarNote, entry(5));
    EXPECT_EQ(v.take, drawNow() % 2);
    EXPECT_EQ(v.mode, 3);
    EXPECT_EQ(v.type, kVoiceChordNote);
    EXPECT_EQ(v.state, kVoicePlaying);
    EXPECT_DOUBLE_EQ(v.velocity, 90.0);
    EXPECT_DOUBLE_EQ(v.startDelay, 601.0);
    EXPECT_DOUBLE_EQ(v.pitchRatio, semitones(1));
    EXPECT_EQ(engine->poly.lastNoteTick, static_cast<int>(kStartTick));
}

TEST_F(ChordNoteStart, BelowTheBaseNoteTheKeyGivesThePitch) {
    // Key 25 lies below the base 28 and sounds at 25 - 28 = -3 semitones. Key 30 does not, so its
    // pitch comes from the entry: 1 semitone, not 30 - 28 = 2.
    const int low = start(0.0f, 25, 28);
    EXPECT_DOUBLE_EQ(voice(low).pitchRatio, semitones(-3));
    const int high = engine->poly.addNote(30, entry(3), 100.0, 0.0, -1, 0.0, 44100.0f, -1, 0, 28, 0.0f);
    EXPECT_DOUBLE_EQ(voice(high).pitchRatio, semitones(1));
}

TEST_F(ChordNoteStart, HumanisedDelayByHumanAndTimeSinceTheLastStart) {
    struct Case {
        float human;
        uint32_t sinceLast; // ms; kNone for the first start
        double base;
        double spread;
    };
    constexpr uint32_t kNone = 0xFFFFFFFF;
    // The base is (500 - elapsed ms) x human: 400 x 0.5 = 200 after 100 ms, 10 x 0.5 = 5 after 490
    // ms, and 0 from 500 ms on.
    const Case cases[] = {
        {0.1f, kNone, 0, 100}, // the default Human lies above 0.1: rand() mod 10
        {0.2f, kNone, 0, 100}, // rand() mod 20
        {0.1f, 0, 50, 100},    // the next string in the same millisecond: 50 + rand() mod 15
        {0.5f, 100, 200, 200}, // 200 + rand() mod 200
        {0.5f, 490, 5, 200},   {0.5f, 500, 0, 200}, {0.5f, 501, 0, 200}, {0.9f, 0, 450, 100},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.sinceLast != kNone) {
            start(c.human);
            os::advanceFakeClock(c.sinceLast);
        }
        const int i = start(c.human);
        EXPECT_EQ(voice(i).startDelay, expected(c.base, c.spread, c.human))
            << "human " << c.human << " after " << c.sinceLast << " ms";
        EXPECT_EQ(engine->poly.lastNoteTick, static_cast<int>(os::tickCount()));
    }
}

TEST_F(ChordNoteStart, HumanIsComparedInSinglePrecision) {
    // 0.7f lies below the double 0.7 and 0.4f above 0.4: both take the wider spread.
    const float justBelowSeven = 0.7f;
    // The next float above 0.7f is the first one past 0.7, so it takes the narrower spread. In the
    // same way the float just below 0.1f falls under 0.1 and gets no delay.
    const float justAboveSeven = std::nextafter(0.7f, 1.0f);
    const float justAboveFour = 0.4f;
    const float atFour = std::nextafter(0.4f, 0.0f);
    const float atOne = std::nextafter(0.1f, 0.0f);
    struct Case {
        float human;
        double spread; // 0: no humanised delay
    };
    const Case cases[] = {{justBelowSeven, 200}, {justAboveSeven, 100}, {justAboveFour, 200},
                          {atFour, 100},         {0.1f, 100},           {atOne, 0}};
    for (const Case& c : cases) {
        SetUp();
        const int i = start(c.human);
        const double wanted = c.spread == 0 ? 0.0 : expected(0, c.spread, c.human);
        EXPECT_EQ(voice(i).startDelay, wanted) << c.human;
    }
}

TEST_F(ChordNoteStart, TheBaseIsTruncatedInSinglePrecision) {
    // (500 - 0) x 0.7f is 349.99999 in double but 350 in single precision.
    start(0.7f);
    const int i = start(0.7f);
    // The divisor is (350 + 200) x 0.7f, a little under 385, which is cut to 384.
    EXPECT_EQ(voice(i).startDelay, 350.0 + drawNow() % 384);
}

TEST_F(ChordNoteStart, TicksFromTwoToTheThirtyFirstCountAsNoPreviousStart) {
    for (const uint32_t tick : {0x7FFFFFF0u, 0x80000010u}) {
        SetUp();
        os::installFakeClock(tick);
        start(0.5f);
        os::advanceFakeClock(10);
        const int i = start(0.5f);
        // The last tick is kept as an int. The first tick is still positive and gives (500 - 10) x
        // 0.5 = 245; the second has turned negative, so the base is 0.
        const double base = tick < 0x80000000u ? 245.0 : 0.0;
        EXPECT_EQ(voice(i).startDelay, expected(base, 200, 0.5f)) << tick;
        EXPECT_EQ(engine->poly.lastNoteTick, static_cast<int>(tick + 10));
    }
}

TEST_F(ChordNoteStart, NoFreeVoiceChangesNothing) {
    occupyVoices(0);
    // A value that the clock would not give, so any write by the failed starts would show.
    engine->poly.lastNoteTick = 5;
    EXPECT_EQ(start(0.5f), -1);
    EXPECT_EQ(start(0.5f), -1);
    EXPECT_EQ(engine->poly.lastNoteTick, 5);
    EXPECT_EQ(voice(0).note, 127);
}

TEST_F(ChordNoteStart, AVoiceNotYetClearedIsSkipped) {
    // None of these voices is active, but each has one field left over from an earlier note. A
    // voice is free only when such fields are cleared too, so the first six are passed over and
    // the start lands on index 6.
    voice(0).age = 1.0;
    voice(1).level = 0.5;
    voice(2).startTime = 3.0;
    voice(3).link = 1;
    voice(4).legato = 1;
    voice(5).state = kVoiceRelease;
    EXPECT_EQ(start(0.0f), 6);
}

} // namespace
