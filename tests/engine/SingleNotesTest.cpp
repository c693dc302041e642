/*
 * Plays single notes through addNote and checks which voice, string, fret, take and delay they
 * get. The tests steer the choice by setting handPosition, soloString and positionMode first, and
 * loops call SetUp again so that each case starts afresh. A Place reads as block, string and fret.
 * A result of -1 means that no guitar voice was handed back, yet the call may still have acted:
 * note 62 locks the string, and a palm noise releases the sounding voices.
 */
#include "tests/engine/EngineFixture.h"

namespace {

class SingleNotes : public EngineTest {
protected:
    int play(int note, int velocity = 100, int hammer = 0, int portamento = 0, float human = 0.0f) {
        return engine->addNote(note, velocity, 0, hammer, portamento, human);
    }
    void handAt(int fret) {
        engine->poly.handPosition[0] = fret;
        engine->poly.handPosition[1] = fret;
    }
    Place placeOfNote(int note) {
        const int i = play(note);
        // A refused note gives a place that no string has, so a comparison fails cleanly instead
        // of voice() being indexed with -1.
        return i < 0 ? Place{-1, -1, -1} : placeOf(voice(i));
    }
};

TEST_F(SingleNotes, StringTableByTheHandPosition) {
    struct Case {
        int hand;
        int note;
        Place place;
        int soloString;
    };
    // The fret is the note less the string's open note: 64, 69, 79, 83 and 88 for strings 0, 1, 3,
    // 4 and 5. A higher hand keeps notes on string 0 for longer: with the hand at 0, note 69
    // already moves to string 1, while at 10 even note 74 stays, at fret 10.
    const Case cases[] = {
        {5, 64, {0, 0, 0}, 0},   {5, 70, {0, 0, 6}, 0},   {5, 75, {0, 1, 6}, 1}, {5, 103, {0, 5, 15}, 5},
        {0, 64, {0, 0, 0}, 0},   {0, 68, {0, 0, 4}, 0},   {0, 69, {0, 1, 0}, 1}, {10, 74, {0, 0, 10}, 0},
        {10, 90, {0, 3, 11}, 3}, {10, 93, {0, 4, 10}, 4},
    };
    for (const Case& c : cases) {
        SetUp();
        engine->poly.soloString = 3;
        handAt(c.hand);
        EXPECT_EQ(placeOfNote(c.note), c.place) << "hand " << c.hand << " note " << c.note;
        EXPECT_EQ(engine->poly.soloString, c.soloString) << c.note;
    }
}

TEST_F(SingleNotes, SoloModeChoosesTheBlockAndTheVoiceType) {
    state.soloMode = 1;
    const int i = play(70, 90);
    EXPECT_EQ(placeOf(voice(i)), (Place{1, 0, 6}));
    EXPECT_EQ(voice(i).type, kVoiceMutedSoloNote);
    EXPECT_EQ(voice(i).mode, -1);
    EXPECT_EQ(voice(i).take, drawNow() % 2);
    EXPECT_DOUBLE_EQ(voice(i).velocity, 90.0);
    EXPECT_DOUBLE_EQ(voice(i).startVelocity, 90.0);
    EXPECT_DOUBLE_EQ(voice(i).pitchRatio, 1.0);
}

TEST_F(SingleNotes, FingeringNearTheHand) {
    state.positionMode = true;
    struct Case {
        int hand;
        int note;
        Place place;
        int handAfter;
    };
    // In this mode the upper strings count from lower open notes than in the table test: 57 for
    // string 1 (64 - 7), 62 for string 2 (67 - 5), 67 for string 3 and 59 for string 4 (64 - 5).
    const Case cases[] = {
        {0, 67, {0, 3, 0}, 0}, {0, 64, {0, 0, 0}, 0}, // a tie with string 5 keeps string 0
        {5, 64, {0, 4, 5}, 5}, {5, 67, {0, 2, 5}, 5}, {8, 64, {0, 1, 7}, 0}, // fret 12 led for a moment
        {8, 72, {0, 0, 8}, 8},
    };
    for (const Case& c : cases) {
        SetUp();
        state.positionMode = true;
        handAt(c.hand);
        EXPECT_EQ(placeOfNote(c.note), c.place) << "hand " << c.hand << " note " << c.note;
        EXPECT_EQ(engine->poly.handPosition[0], c.handAfter) << c.note;
        EXPECT_EQ(engine->poly.handPosition[1], c.hand);
        EXPECT_EQ(engine->poly.soloString, c.place.string);
    }
}

TEST_F(SingleNotes, TheMovedHandIsAveragedIntoTheNextNote) {
    state.positionMode = true;
    handAt(8);
    // As in the table above, this moves handPosition[0] to 0 and leaves handPosition[1] at 8;
    // these are the 0 and the 8 of the average below.
    play(64);
    // (0 + 8 + 2) / 4 truncates to 2: note 69 then lies at fret 2 of string 3.
    EXPECT_EQ(placeOfNote(69), (Place{0, 3, 2}));
}

TEST_F(SingleNotes, TheStringLockKeepsNotesOnTheSoloString) {
    handAt(5);
    play(75); // string 1
    ASSERT_EQ(engine->poly.soloString, 1);
    // Note 62 starts no voice but holds the lock until remove(62). With the hand at 5, note 70
    // would lie at fret 6 of string 0; locked to string 1 it lies at fret 70 - 69 = 1.
    EXPECT_EQ(play(62), -1);
    EXPECT_EQ(placeOfNote(70), (Place{0, 1, 1}));
    EXPECT_EQ(placeOfNote(84), (Place{0, 1, 15}));
    EXPECT_EQ(engine->poly.soloString, 1);
    state.positionMode = true;
    EXPECT_EQ(placeOfNote(66), (Place{0, 1, 9}));
    state.positionMode = false;
    engine->remove(62);
    EXPECT_EQ(placeOfNote(70), (Place{0, 0, 6}));
    EXPECT_EQ(engine->poly.soloString, 0);
}

TEST_F(SingleNotes, ALockedStringPlaysNothingOffItsFrets) {
    // Each note misses frets 0 to 15 of its string by one: on string 1, open at 69, note 68 would
    // be fret -1 and 85 fret 16; 87 is one below string 5, and 80 would be fret 16 of string 0.
    for (const auto& [string, note] :
         {std::pair{1, 68}, std::pair{1, 85}, std::pair{5, 87}, std::pair{0, 80}}) {
        SetUp();
        engine->poly.soloString = string;
        play(62);
        // A marker value: the refused note must not stamp the clock, or later notes would take
        // their timing from a note that never sounded.
        engine->poly.lastNoteTick = 7;
        EXPECT_EQ(play(note), -1) << "string " << string << " note " << note;
        EXPECT_TRUE(activeVoices().empty());
        EXPECT_EQ(engine->poly.soloString, string);
        EXPECT_EQ(engine->poly.lastNoteTick, 7);
    }
}

TEST_F(SingleNotes, NotesAboveTheStringsNeedThePositionMode) {
    for (int note = 104; note <= 108; ++note) {
        SetUp();
        EXPECT_EQ(play(note), -1) << note;
        EXPECT_TRUE(activeVoices().empty());
        state.positionMode = true;
        const int i = play(note);
        EXPECT_EQ(i >= 0, note <= 107) << note;
        if (i >= 0) {
            EXPECT_EQ(voice(i).type, kVoiceHarmonic);
        }
    }
    // Position mode is still on from the loop's last pass, so it extends the range upwards only:
    // 63 is one below the lowest open string.
    EXPECT_EQ(play(63), -1);
    EXPECT_EQ(play(40), -1);
}

TEST_F(SingleNotes, TheAdditiveVoice) {
    state.positionMode = true;
    engine->poly.lastNoteTick = 7;
    const int i = play(76, 60, 0, 1, 0.9f);
    ASSERT_GE(i, 0);
    const GuitarVoice& v = voice(i);
    EXPECT_EQ(v.type, kVoiceHarmonic);
    EXPECT_EQ(v.guitarNote, nullptr);
    EXPECT_EQ(v.take, -1);
    EXPECT_EQ(v.note, 76);
    // The ratio counts semitones from note 40: 76 - 40 = 36, three octaves, so 8. It is rounded to
    // float before it is widened, and note 77 below needs the same rounding.
    EXPECT_EQ(v.pitchRatio, static_cast<double>(static_cast<float>(std::pow(2.0, 36 / 12.0))));
    for (double partial : v.partials) {
        EXPECT_EQ(partial, 1.0);
    }
    EXPECT_EQ(v.startDelay, 0.0);
    EXPECT_EQ(engine->poly.lastNoteTick, 7);
    EXPECT_EQ(play(77, 100, 0, 0, 0.0f), i + 1);
    EXPECT_DOUBLE_EQ(voice(i + 1).pitchRatio, static_cast<float>(semitones(37)));
}

TEST_F(SingleNotes, APalmNoiseReleasesEverythingAndTakesTheFirstInactiveVoice) {
    play(64);
    play(70);
    voice(1).state = kVoiceHandover;
    voice(3).active = 1; // a sounding voice in fast release is released too
    voice(3).state = kVoiceFastRelease;
    // The noise does start a voice, though the result is -1. Voices 0, 1 and 3 are active, so it
    // takes voice 2; the next noise then finds 0 to 3 taken and goes to voice 4.
    EXPECT_EQ(play(19, 80), -1);
    EXPECT_EQ(voice(0).state, kVoiceRelease);
    EXPECT_EQ(voice(1).state, kVoiceRelease);
    EXPECT_EQ(voice(3).state, kVoiceRelease);
    EXPECT_EQ(voice(2).type, kVoiceNoise);
    EXPECT_EQ(voice(2).note, 19);
    EXPECT_EQ(voice(2).guitarNote, &engine->palmNotes[0]);
    EXPECT_EQ(voice(2).state, kVoicePlaying);
    EXPECT_DOUBLE_EQ(voice(2).velocity, 80.0);
    EXPECT_EQ(play(20), -1);
    EXPECT_EQ(voice(4).guitarNote, &engine->palmNotes[1]);
    EXPECT_EQ(voice(2).state, kVoiceRelease);
}

TEST_F(SingleNotes, APalmNoiseWithEveryVoiceActiveStartsNothing) {
    for (int i = 0; i < kVoiceCount; ++i) {
        play(64 + i);
    }
    ASSERT_EQ(activeVoices().size(), 13u);
    EXPECT_EQ(play(20), -1);
    for (int i = 0; i < kVoiceCount; ++i) {
        EXPECT_EQ(voice(i).state, kVoiceRelease) << i;
        EXPECT_NE(voice(i).type, kVoiceNoise) << i;
    }
}

TEST_F(SingleNotes, NoFreeVoice) {
    occupyVoices(0);
    EXPECT_EQ(play(70), -1);
    state.positionMode = true;
    EXPECT_EQ(play(90), -1);
}

TEST_F(SingleNotes, TakesRepeatWithinAMillisecond) {
    const int first = play(64);
    const int second = play(66);
    EXPECT_EQ(voice(first).take, voice(second).take);
}

TEST_F(SingleNotes, HumanisedDelayOnTheClockOfChordNotes) {
    // In the chord's millisecond the base is 500 x Human. in single precision; the draw's divisor
    // is (base + spread) x Human. in double, truncated (550 x 0.9f lies just below 495). At two
    // ticks, so that no single draw can agree with a wrong divisor by chance.
    struct Case {
        float human;
        double base;
        int divisor;
    };
    // The spread differs between the rows: (250 + 200) x 0.5 = 225, but (150 + 100) x 0.3 = 75.
    const Case cases[] = {{0.9f, 450.0, 494}, {0.5f, 250.0, 225}, {0.3f, 150.0, 75}};
    for (const uint32_t tick : {kStartTick, 200000u}) {
        for (const Case& c : cases) {
            SetUp();
            os::installFakeClock(tick);
            engine->addChord(30, 100, 0, 0, c.human);
            const int i = play(70, 100, 0, 0, c.human);
            EXPECT_EQ(voice(i).startDelay, c.base + drawNow() % c.divisor)
                << "tick " << tick << " human " << c.human;
        }
    }
    os::advanceFakeClock(10);
    const int quiet = play(72, 100, 0, 0, 0.0f);
    EXPECT_EQ(voice(quiet).startDelay, 0.0);
    EXPECT_EQ(engine->poly.lastNoteTick, static_cast<int>(os::tickCount()));
}

} // namespace
