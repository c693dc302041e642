/*
 * Pins down what remove() does to the voices for each kind of key. Chord keys release their whole
 * chord, a single note-off ends one playing voice, switch keys change no voice, and the target key
 * of a glide ends every voice linked to it. kAllNotes goes over all of them at once but keeps the
 * string lock. Several tests write voice fields by hand between add and remove to reach states
 * that would otherwise need the renderer.
 */
#include "tests/engine/EngineFixture.h"

namespace {

class NoteRelease : public EngineTest {
protected:
    int single(int note, int velocity = 100, int hammer = 0) {
        return engine->addNote(note, velocity, 0, hammer, 0, 0.0f);
    }
    // A snapshot of what a release may change.
    struct Snapshot {
        int state;
        int link;
        uint8_t active;
        uint8_t pullOffReturn;
        bool operator==(const Snapshot&) const = default;
    };
    // Taken over all voices and compared as a whole, so a change to a voice that the test did not
    // expect is caught as well.
    std::vector<Snapshot> snapshot() {
        std::vector<Snapshot> all;
        for (const GuitarVoice& v : engine->poly.voices) {
            all.push_back({v.state, v.link, v.active, v.pullOffReturn});
        }
        return all;
    }
};

TEST_F(NoteRelease, NotesWithoutANoteOff) {
    engine->addChord(30, 100, 0, 0, 0.0f);
    single(70);
    engine->addNote(19, 100, 0, 0, 0, 0.0f);
    engine->addNote(62, 100, 0, 0, 0, 0.0f);
    const auto before = snapshot();
    // Key 19 started a voice above, yet its release does not stop it. Key 62 is missing from the
    // list because its release does have an effect: it clears the string lock, which is checked
    // separately below.
    for (int note : {12, 18, 19, 20, 21, 23, 48, 55, 61, 63}) {
        engine->remove(note);
        EXPECT_EQ(snapshot(), before) << note;
    }
    EXPECT_EQ(engine->poly.stringLocked, 1);
    engine->remove(62);
    EXPECT_EQ(engine->poly.stringLocked, 0);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(NoteRelease, AChordKeyReleasesEveryVoiceOfItsChord) {
    // The chords take three voices each, 0 to 2 and 3 to 5, which is why the checks below can go
    // by index.
    engine->addChord(30, 100, 0, 0, 0.0f);
    engine->addChord(35, 100, 0, 0, 0.0f);
    voice(1).state = kVoiceHandover; // a voice in hand-over is left alone
    engine->remove(30);
    EXPECT_EQ(voice(0).state, kVoiceRelease);
    EXPECT_EQ(voice(1).state, kVoiceHandover);
    EXPECT_EQ(voice(2).state, kVoiceRelease);
    for (int i = 3; i < 6; ++i) {
        EXPECT_EQ(voice(i).state, kVoicePlaying) << i;
    }
    // The release measures from where the voice is.
    voice(3).position = 1234.5;
    engine->remove(35);
    EXPECT_EQ(voice(3).shaper.startLevel, 1234.5);
}

// Two strikes of one key need two note-offs. The first voice is no longer playing after the first
// one, so the second moves on to the next voice.
TEST_F(NoteRelease, ASingleNoteOffReleasesOnlyTheFirstPlayingVoice) {
    const int first = single(70);
    const int second = single(70);
    engine->remove(70);
    EXPECT_EQ(voice(first).state, kVoiceRelease);
    EXPECT_EQ(voice(second).state, kVoicePlaying);
    engine->remove(70);
    EXPECT_EQ(voice(second).state, kVoiceRelease);
}

TEST_F(NoteRelease, AFastReleasingVoiceOfTheNoteMovesOnToTheNextOne) {
    const int cut = single(70);
    // The state of a note cut by a hammer-on is set by hand. The start level of 99 would be
    // overwritten if the release were set up anew.
    voice(cut).state = kVoiceFastRelease;
    voice(cut).pullOffReturn = 1;
    voice(cut).shaper.startLevel = 99.0;
    const int playing = single(70);
    engine->remove(70);
    EXPECT_EQ(voice(cut).state, kVoiceRelease);
    EXPECT_EQ(voice(cut).pullOffReturn, 0);
    EXPECT_EQ(voice(cut).shaper.startLevel, 99.0); // no new set-up
    // The cut voice does not use up the note-off: the search goes on and releases the playing
    // voice too.
    EXPECT_EQ(voice(playing).state, kVoiceRelease);
}

TEST_F(NoteRelease, HarmonicVoicesReleaseFromThePhaseThePitchHasReached) {
    state.positionMode = true;
    const int own = single(80);
    const int all = single(82);
    voice(own).position = 10.0;
    voice(all).position = 20.0;
    // With the bend, a note-off takes (0.125 + pitchRatio) * 10 as the start level. kAllNotes
    // below stores the plain position, 20, without bend or ratio.
    engine->pitchBend = 0.125f;
    engine->remove(80);
    EXPECT_EQ(voice(own).state, kVoiceRelease);
    EXPECT_DOUBLE_EQ(voice(own).shaper.startLevel, (0.125 + voice(own).pitchRatio) * 10.0);
    engine->remove(kAllNotes);
    EXPECT_EQ(voice(all).state, kVoiceRelease);
    EXPECT_DOUBLE_EQ(voice(all).shaper.startLevel, 20.0);
}

TEST_F(NoteRelease, AllNotesDuringAHammerOn) {
    const int a = single(70, 90);
    const int b = single(72, 100, 1);
    engine->addNote(62, 100, 0, 0, 0, 0.0f);
    engine->remove(kAllNotes);
    EXPECT_EQ(voice(b).state, kVoiceRelease);
    // Releasing everything must not count as a pull-off, so 70 stays in its fast release although
    // its return flag is set.
    EXPECT_EQ(voice(a).state, kVoiceFastRelease);
    EXPECT_EQ(voice(a).pullOffReturn, 1);
    EXPECT_EQ(engine->poly.stringLocked, 1);
}

TEST_F(NoteRelease, TheTargetKeyEndsTheWholeGlide) {
    single(64);
    const int control = engine->addNote(67, 100, 0, 0, 1, 0.0f);
    const int step = single(65);
    // The voice plays 65, not 67, so only the link can tie it to the release of the target key.
    voice(step).link = 1; // a step voice of the glide
    const int unrelated = single(90);
    engine->remove(67);
    EXPECT_EQ(voice(control).link, -1);
    EXPECT_EQ(voice(control).active, 0);
    EXPECT_EQ(voice(control).note, -1); // cleared: free for the next start
    EXPECT_EQ(voice(step).link, -1);
    EXPECT_EQ(voice(step).state, kVoiceRelease);
    EXPECT_EQ(voice(unrelated).state, kVoicePlaying);
    // The cleared controller is the first free voice again. Had its note or link remained, the
    // slot could not be relied on for the next start.
    EXPECT_EQ(engine->poly.findFreeVoice(), control);
}

TEST_F(NoteRelease, AllNotesEndsAGlide) {
    single(64);
    const int control = engine->addNote(67, 100, 0, 0, 1, 0.0f);
    const int step = single(65);
    voice(step).link = 1; // a step voice of the glide
    engine->remove(kAllNotes);
    // The controller had not stepped yet: it never sounded and is free again.
    EXPECT_EQ(voice(control).link, -1);
    EXPECT_EQ(voice(control).note, -1);
    EXPECT_EQ(engine->poly.findFreeVoice(), control);
    EXPECT_EQ(voice(step).link, -1);
    EXPECT_EQ(voice(step).state, kVoiceRelease);
}

} // namespace
