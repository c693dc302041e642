/*
 * Checks which keys the engine treats as switches and which it plays, by sending notes through
 * add() on the fixture's engine. A switch key writes a field of the shared StateClass and puts
 * both hand positions back to state.fret, while no voice starts. The remaining tests look at the
 * same dispatch from the other side: how many voices a playable note starts, and which of the
 * switches passed to add() take effect for chords and for single notes.
 */
#include "tests/engine/EngineFixture.h"

namespace {

class KeyswitchDispatcher : public EngineTest {
protected:
    void press(int note, int velocity = 100) { engine->add(note, velocity, 0, 0, 0, 0, 0.0f); }
};

TEST_F(KeyswitchDispatcher, TheKeyswitchTable) {
    struct Case {
        int note;
        int velocity;
        int StateClass::*field; // none for positionMode
        int value;
        int hand;
        int soloString; // -1: kept
    };
    // Key 18 is decided by velocity: 63 gives rootString 1 and 64 gives 0. The fret keys count
    // from 48, so 58 gives fret 10, and they also move the hand there and reset the solo string.
    const Case cases[] = {
        {12, 100, &StateClass::articulation, 0, 5, -1}, {15, 100, &StateClass::articulation, 3, 5, -1},
        {17, 100, &StateClass::articulation, 5, 5, -1}, {18, 63, &StateClass::rootString, 1, 5, -1},
        {18, 64, &StateClass::rootString, 0, 5, -1},    {21, 100, &StateClass::chordVariant, 0, 5, -1},
        {23, 100, &StateClass::chordVariant, 2, 5, -1}, {48, 100, &StateClass::fret, 0, 0, 0},
        {58, 100, &StateClass::fret, 10, 10, 0},        {60, 100, &StateClass::soloMode, 0, 5, -1},
        {61, 100, &StateClass::soloMode, 1, 5, -1},
    };
    for (const Case& c : cases) {
        // A second SetUp() gives each case a new engine and state, so no row depends on the one
        // before.
        SetUp();
        // 7 is not the expected value of any row, so a key that writes nothing fails the check.
        state.*c.field = 7;
        // The two hands start apart and away from fret 5, which shows that both are written.
        engine->poly.handPosition[0] = 2;
        engine->poly.handPosition[1] = 3;
        engine->poly.soloString = 4;
        press(c.note, c.velocity);
        EXPECT_EQ(state.*c.field, c.value) << c.note;
        if (c.field != &StateClass::fret) {
            EXPECT_EQ(state.fret, 5);
        }
        EXPECT_EQ(engine->poly.handPosition[0], c.hand) << c.note;
        EXPECT_EQ(engine->poly.handPosition[1], c.hand) << c.note;
        EXPECT_EQ(engine->poly.soloString, c.soloString < 0 ? 4 : c.soloString) << c.note;
        EXPECT_TRUE(activeVoices().empty()) << c.note;
    }
}

TEST_F(KeyswitchDispatcher, PositionModeKeys) {
    engine->poly.soloString = 4;
    press(63);
    EXPECT_TRUE(state.positionMode);
    EXPECT_EQ(engine->poly.soloString, 4);
    // A fret other than the usual 5 proves that leaving position mode copies state.fret to the
    // hands rather than a constant.
    state.fret = 7;
    engine->poly.handPosition[0] = 1;
    press(59);
    EXPECT_FALSE(state.positionMode);
    EXPECT_EQ(engine->poly.soloString, 0);
    EXPECT_EQ(engine->poly.handPosition[0], 7);
    EXPECT_EQ(engine->poly.handPosition[1], 7);
    EXPECT_TRUE(activeVoices().empty());
}

TEST_F(KeyswitchDispatcher, AKeyswitchPutsTheMovedHandBack) {
    state.positionMode = true;
    engine->poly.handPosition[0] = 8;
    engine->poly.handPosition[1] = 8;
    press(64); // fingering moves the hand to 0
    ASSERT_EQ(engine->poly.handPosition[0], 0);
    press(21);
    EXPECT_EQ(engine->poly.handPosition[0], 5);
    EXPECT_EQ(engine->poly.handPosition[1], 5);
}

TEST_F(KeyswitchDispatcher, Routing) {
    struct Case {
        int note;
        int articulation;
        std::size_t voices;
    };
    // An articulation of 6 or -1 silences a chord key, while articulation 2 gives key 43 two
    // voices where key 24 gets three with 0.
    const Case cases[] = {
        {0, 0, 0},  {11, 0, 0}, {24, 0, 3}, {43, 2, 2},  {47, 0, 0},  {30, 6, 0},  {30, -1, 0},
        {62, 0, 0}, {63, 0, 0}, {64, 0, 1}, {103, 0, 1}, {104, 0, 0}, {127, 0, 0}, {19, 0, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        state.articulation = c.articulation;
        press(c.note);
        EXPECT_EQ(activeVoices().size(), c.voices) << c.note;
        EXPECT_EQ(state.fret, 5);
        EXPECT_EQ(engine->poly.handPosition[0], 5);
    }
    // The engine here is the one from the last row, key 19, so the lock can come only from this
    // press.
    press(62);
    EXPECT_EQ(engine->poly.stringLocked, 1);
}

TEST_F(KeyswitchDispatcher, SwitchesReachOnlyTheirNotes) {
    // Thirds reach chords only, Hammer only single notes.
    engine->add(30, 100, 0, 0, 1, 1, 0.0f);
    engine->add(33, 100, 0, 1, 0, 0, 0.0f);
    EXPECT_EQ(activeVoices().size(), 4u);
    engine->add(70, 100, 0, 0, 0, 0, 0.0f);
    // Both switches are on and the hammer wins. Notes 70 and 72 follow the four chord voices, as
    // voices 4 and 5.
    engine->add(72, 100, 0, 1, 1, 0, 0.0f);
    EXPECT_EQ(voice(5).state, kVoiceHandover);
}

} // namespace
