/*
 * Checks which strings, frets, pitches and delays engine->addChord gives to a key. Each test sets
 * the articulation, root string, chord variant or alternation in the state, plays a chord through
 * play() and reads the voices that were added. The state carries over between chords, which is how
 * strokes alternate, and so do the sounding voices, which is how a later key can join as a third.
 * Where a test needs a fresh chord it therefore clears the voices first.
 */
#include "tests/engine/EngineFixture.h"

#include <algorithm>

namespace {

class ChordVoicing : public EngineTest {
protected:
    // The chord's voices in start order, with the spread that the chord drew.
    struct Chord {
        std::vector<int> voices;
        double spread;
    };
    Chord play(int key, int velocity = 100, int thirds = 0, float human = 0.0f) {
        const std::vector<int> before = activeVoices();
        // Repeats the chord's own draw, which gives 0.0, 0.1, 0.2, 0.3 or 0.4, so that tests can
        // work out the exact velocities of the later strings.
        const double spread = (drawNow() % 5) / 10.0;
        engine->addChord(key, velocity, 0, thirds, human);
        Chord chord{{}, spread};
        for (int i : activeVoices()) {
            // A voice that was already active belongs to an earlier chord. What remains is the new
            // chord, or a single voice if the key was added as a third.
            if (std::find(before.begin(), before.end(), i) == before.end()) {
                chord.voices.push_back(i);
            }
        }
        return chord;
    }
    std::vector<Place> places(const Chord& chord) {
        std::vector<Place> found;
        for (int i : chord.voices) {
            found.push_back(placeOf(voice(i)));
        }
        return found;
    }
    std::vector<double> delays(const Chord& chord) {
        std::vector<double> found;
        for (int i : chord.voices) {
            found.push_back(voice(i).startDelay);
        }
        return found;
    }
    std::vector<double> ratios(const Chord& chord) {
        std::vector<double> found;
        for (int i : chord.voices) {
            found.push_back(voice(i).pitchRatio);
        }
        return found;
    }
    // Frees every voice, as the renderer would once the chord has faded.
    void fadeAll() {
        // Resets whole voices and not just their active flag, because a voice with leftover level,
        // age or state is not taken as free.
        for (GuitarVoice& v : engine->poly.voices) {
            v = GuitarVoice{};
        }
    }
};

TEST_F(ChordVoicing, OpenKey33StrumsDownThenUpWithTheStrumDelays) {
    const Chord down = play(33, 100);
    ASSERT_EQ(down.voices.size(), 3u);
    EXPECT_EQ(places(down), (std::vector<Place>{{0, 0, 5}, {0, 1, 7}, {0, 2, 7}}));
    // The delays follow a table of strum steps and not a multiple of one step: the third string
    // waits 1201, not 2 x 601 = 1202.
    EXPECT_EQ(delays(down), (std::vector<double>{0.0, 601.0, 1201.0}));
    EXPECT_DOUBLE_EQ(voice(down.voices[0]).velocity, 100.0);
    // The first string keeps the key's velocity and the others are scaled. With a spread of 0.2
    // they get 105 and 98, so a later string can be louder than the first.
    EXPECT_DOUBLE_EQ(voice(down.voices[1]).velocity, (0.85 + down.spread) * 100.0);
    EXPECT_DOUBLE_EQ(voice(down.voices[2]).velocity, (0.78 + down.spread) * 100.0);
    for (int i : down.voices) {
        EXPECT_EQ(voice(i).note, 33);
        EXPECT_EQ(voice(i).mode, 0);
        EXPECT_EQ(voice(i).type, kVoiceChordNote);
        EXPECT_EQ(voice(i).link, -1);
        EXPECT_EQ(voice(i).state, kVoicePlaying);
    }
    EXPECT_EQ(ratios(down), (std::vector<double>{semitones(1), semitones(1), semitones(1)}));
    EXPECT_EQ(state.alternation, 1);

    fadeAll();
    // Variant 1 strums up: the same strings and frets, but the delays run the other way, so the
    // string that came last now starts at once.
    state.chordVariant = 1;
    const Chord up = play(33, 100);
    EXPECT_EQ(places(up), (std::vector<Place>{{0, 0, 5}, {0, 1, 7}, {0, 2, 7}}));
    EXPECT_EQ(delays(up), (std::vector<double>{1201.0, 601.0, 0.0}));
    EXPECT_EQ(state.alternation, 1);
}

TEST_F(ChordVoicing, VariantTwoAlternatesAndOtherVariantsResetIt) {
    state.chordVariant = 2;
    const std::vector<double> downDelays{0.0, 601.0, 1201.0};
    const std::vector<double> upDelays{1201.0, 601.0, 0.0};
    // Values after each chord. The first chord strums down and leaves -1, which makes the next one
    // strum up and leave 1 again.
    const int expectedAlternation[] = {-1, 1, -1, 1};
    for (int chord = 0; chord < 4; ++chord) {
        fadeAll();
        EXPECT_EQ(delays(play(30)), chord % 2 == 0 ? downDelays : upDelays) << chord;
        EXPECT_EQ(state.alternation, expectedAlternation[chord]) << chord;
    }
    // After an up stroke variant 0 strums down; after a down stroke variant 1 strums up.
    fadeAll();
    // Leaves the alternation at -1, which would make the next alternating chord an up stroke.
    // Variant 0 must strum down regardless and set it back to 1.
    play(30);
    ASSERT_EQ(state.alternation, -1);
    state.chordVariant = 0;
    fadeAll();
    EXPECT_EQ(delays(play(30)), downDelays);
    EXPECT_EQ(state.alternation, 1);
    state.chordVariant = 1;
    fadeAll();
    EXPECT_EQ(delays(play(30)), upDelays);
    EXPECT_EQ(state.alternation, 1);
}

TEST_F(ChordVoicing, UnknownVariantOrAlternationPlaysNothing) {
    state.chordVariant = 3;
    EXPECT_TRUE(play(30).voices.empty());
    state.chordVariant = 2;
    // Variant 2 knows only 1 and -1. With 0 there is no stroke to choose, so nothing sounds and
    // the value stays 0 instead of flipping.
    state.alternation = 0;
    EXPECT_TRUE(play(30).voices.empty());
    EXPECT_EQ(state.alternation, 0);
}

TEST_F(ChordVoicing, RefusedLowKeyIsTransposedOnTheOpenShape) {
    for (int root = 0; root < 2; ++root) {
        fadeAll();
        state.rootString = root;
        state.articulation = 5;
        const Chord chord = play(25);
        // The three strings start at the root string with frets 0, 0 and 2. The shape stays in
        // place for the low key, and the pitch ratio alone brings it down by 25 - 28 = -3
        // semitones.
        EXPECT_EQ(places(chord), (std::vector<Place>{{1, root, 0}, {1, root + 1, 0}, {1, root + 2, 2}}))
            << root;
        for (double ratio : ratios(chord)) {
            EXPECT_DOUBLE_EQ(ratio, semitones(-3));
        }
        EXPECT_EQ(voice(chord.voices[0]).mode, 5);
    }
}

TEST_F(ChordVoicing, KeysAboveTheChordRangePlayNothingWithoutAThird) {
    for (int mode = 0; mode < 6; ++mode) {
        state.articulation = mode;
        // Set to -1 with the alternating variant, so that a key that plays nothing can be seen to
        // leave the stroke order untouched.
        state.alternation = -1;
        state.chordVariant = 2;
        EXPECT_TRUE(play(44).voices.empty()) << mode;
        EXPECT_EQ(state.alternation, -1);
    }
}

TEST_F(ChordVoicing, OctaveHighKeyUsesFretFifteenDownAndTheUnisonUp) {
    state.articulation = 2;
    const Chord down = play(42);
    // This mode sounds two strings and leaves out the middle one. The outer string still keeps its
    // delay of 1201 and does not move up to 601.
    EXPECT_EQ(places(down), (std::vector<Place>{{0, 0, 14}, {0, 2, 15}}));
    EXPECT_EQ(delays(down), (std::vector<double>{0.0, 1201.0}));
    EXPECT_EQ(ratios(down), (std::vector<double>{1.0, semitones(2)}));

    fadeAll();
    state.chordVariant = 1;
    const Chord up = play(42);
    // The up stroke takes the second note at fret 2 instead of 15, but its ratio is the same as in
    // the down stroke.
    EXPECT_EQ(places(up), (std::vector<Place>{{0, 0, 14}, {0, 2, 2}}));
    EXPECT_EQ(delays(up), (std::vector<double>{1201.0, 0.0}));
    EXPECT_EQ(ratios(up), (std::vector<double>{1.0, semitones(2)}));
}

TEST_F(ChordVoicing, RowGroupsOfEveryFamily) {
    struct Case {
        int mode;
        int key;
        int variant;
        std::vector<Place> places;
        std::vector<double> ratios;
    };
    // Key 26 is two semitones below 28 and plays the open shape lowered by that amount; key 24 in
    // the table follows the same rule with -4.
    const double low = semitones(-2);
    // Pairs of rows with the same mode and key show whether the variant changes the shape. For
    // mode 4 and key 43 it does: the last note moves from fret 15 on string 2 to fret 2 on string
    // 3, with the same ratio.
    const std::vector<Case> cases = {
        {3, 26, 0, {{1, 0, 0}, {1, 2, 2}}, {low, low}},
        {3, 26, 1, {{1, 0, 0}, {1, 2, 2}}, {low, low}},
        {2, 35, 0, {{0, 0, 7}, {0, 2, 9}}, {semitones(1), semitones(1)}},
        {2, 35, 1, {{0, 0, 7}, {0, 2, 9}}, {semitones(1), semitones(1)}},
        {4, 41, 0, {{0, 0, 13}, {0, 1, 13}, {0, 2, 15}}, {semitones(1), semitones(1), semitones(1)}},
        {4, 43, 0, {{0, 0, 15}, {0, 1, 13}, {0, 2, 15}}, {semitones(1), semitones(1), semitones(3)}},
        {4, 43, 1, {{0, 0, 15}, {0, 1, 13}, {0, 3, 2}}, {semitones(1), semitones(1), semitones(3)}},
        {0, 24, 0, {{0, 0, 0}, {0, 1, 2}, {0, 2, 2}}, {semitones(-4), semitones(-4), semitones(-4)}},
        {1, 43, 0, {{1, 0, 15}, {1, 1, 15}, {1, 2, 15}}, {semitones(1), semitones(3), semitones(3)}},
        {1, 43, 1, {{1, 0, 15}, {1, 1, 15}, {1, 2, 15}}, {semitones(1), semitones(3), semitones(3)}},
    };
    for (const Case& c : cases) {
        fadeAll();
        state.articulation = c.mode;
        state.chordVariant = c.variant;
        const Chord chord = play(c.key);
        EXPECT_EQ(places(chord), c.places)
            << "mode " << c.mode << " key " << c.key << " variant " << c.variant;
        // The sizes must agree before the loop reads both lists by the same index.
        ASSERT_EQ(chord.voices.size(), c.ratios.size());
        for (std::size_t s = 0; s < c.ratios.size(); ++s) {
            EXPECT_DOUBLE_EQ(ratios(chord)[s], c.ratios[s])
                << "mode " << c.mode << " key " << c.key << " string " << s;
        }
    }
}

TEST_F(ChordVoicing, AddedThirdsJoinTheSoundingChord) {
    play(30);
    // Set after the chord has played, so the last check can show that adding thirds does not count
    // as a stroke.
    state.alternation = -1;
    const Chord minor = play(33, 90, 1);
    ASSERT_EQ(minor.voices.size(), 1u);
    // The third is stored under the chord's key 30 and not under the key that was pressed. 33 lies
    // three semitones above it and is minor at fret 2; 34 lies four above it and is major at fret
    // 3.
    EXPECT_EQ(voice(minor.voices[0]).note, 30);
    EXPECT_EQ(placeOf(voice(minor.voices[0])), (Place{0, 3, 2}));
    EXPECT_DOUBLE_EQ(voice(minor.voices[0]).velocity, 90.0);
    EXPECT_EQ(voice(minor.voices[0]).startDelay, 0.0);
    const Chord major = play(34, 90, 1);
    ASSERT_EQ(major.voices.size(), 1u);
    EXPECT_EQ(voice(major.voices[0]).note, 30);
    EXPECT_EQ(placeOf(voice(major.voices[0])), (Place{0, 3, 3}));
    EXPECT_EQ(state.alternation, -1);
}

TEST_F(ChordVoicing, AddedThirdsOfTheLowAndHighKeys) {
    struct Case {
        int chordKey;
        int key;
        int root;
        Place place;
        double ratio;
    };
    // The pitch of a third on a low chord follows the chord's key: -2 for 26 and -4 for 24. Keys
    // 45 and 46 lie above the range in which a key plays a chord of its own, yet they sound here
    // as thirds of 42.
    const std::vector<Case> cases = {
        {26, 29, 0, {0, 3, 0}, semitones(-2)}, // in place
        {24, 27, 1, {0, 4, 0}, semitones(-4)}, // base-note rule on the chord's key
        {42, 45, 1, {0, 3, 15}, semitones(5)}, // minor on the root's string set
        {42, 46, 1, {0, 2, 15}, semitones(6)}, // major from string index 2 whatever the root
    };
    for (const Case& c : cases) {
        for (GuitarVoice& v : engine->poly.voices) {
            v = GuitarVoice{};
        }
        state.rootString = c.root;
        // The chord has to sound first, because the key played next looks for a held chord to
        // join.
        play(c.chordKey);
        const Chord third = play(c.key, 100, 1);
        ASSERT_EQ(third.voices.size(), 1u) << c.key;
        EXPECT_EQ(voice(third.voices[0]).note, c.chordKey);
        EXPECT_EQ(placeOf(voice(third.voices[0])), c.place) << c.key;
        EXPECT_DOUBLE_EQ(voice(third.voices[0]).pitchRatio, c.ratio) << c.key;
    }
}

TEST_F(ChordVoicing, CasesThatPlayAChordInsteadOfAThird) {
    // Octave and Refused modes never add thirds.
    state.articulation = 2;
    play(30);
    // The number of new voices tells the outcomes apart: one would be an added third, two is this
    // mode's own chord, and three is the full chord in the cases below.
    EXPECT_EQ(play(33, 100, 1).voices.size(), 2u);
    fadeAll();
    // The key's own chord is skipped.
    state.articulation = 0;
    play(33);
    EXPECT_EQ(play(33, 100, 1).voices.size(), 3u);
    fadeAll();
    // Thirds off.
    play(30);
    EXPECT_EQ(play(33, 100, 0).voices.size(), 3u);
    fadeAll();
    // A released chord adds nothing.
    play(30);
    engine->remove(30);
    EXPECT_EQ(play(33, 100, 1).voices.size(), 3u);
}

TEST_F(ChordVoicing, TheLowerVoiceDecidesBetweenMinorAndMajor) {
    // Chord on 30 in the lower voices, chord on 31 above: key 34 is a minor third over 31 and a
    // major one over 30; voice 0 (key 30) decides.
    play(30);
    play(31);
    const Chord third = play(34, 100, 1);
    ASSERT_EQ(third.voices.size(), 1u);
    EXPECT_EQ(voice(third.voices[0]).note, 30);
}

TEST_F(ChordVoicing, OnlyTwoFreeVoicesLeaveTheTopStringOut) {
    occupyVoices(2);
    state.chordVariant = 2;
    const Chord chord = play(33);
    // The third string finds no free voice and is dropped, while the first two play as usual. The
    // chord still counts as a stroke, so the alternation turns to -1.
    EXPECT_EQ(places(chord), (std::vector<Place>{{0, 0, 5}, {0, 1, 7}}));
    EXPECT_EQ(state.alternation, -1);
}

} // namespace
