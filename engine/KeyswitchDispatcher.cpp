/*
 * Sorts each incoming note: keyswitches store playing settings in the shared state and put both
 * hand positions at the stored fret, while chord keys go on to addChord and single notes to
 * addNote. The settings stay in the state, so a keyswitch acts on later notes. Other keys do
 * nothing.
 */
#include "common/StateClass.h"
#include "engine/NoteLogic.h"
#include "engine/SkarvoldeMaster.h"

namespace {

constexpr int kFirstChordKey = 24;
constexpr int kFirstSingleNote = 64;
constexpr int kFirstFretKey = 48;
constexpr int kLastFretKey = 58;
constexpr double kRootStringSplit = 63.5; // soft: string 5, hard: string 6

} // namespace

void SkarvoldeMaster::placeHandAtFret() {
    poly.handPosition[0] = state->fret;
    poly.handPosition[1] = state->fret;
}

void SkarvoldeMaster::add(int note, int velocity, int startTime, int thirds, int hammer, int portamento,
                          float human) {
    bool keyswitch = true;
    bool stringReset = false;
    if (note >= 12 && note <= 17) {
        state->articulation = note - 12;
    } else if (note == 18) {
        state->rootString = velocity <= kRootStringSplit ? 1 : 0;
    } else if (note >= 21 && note <= 23) {
        state->chordVariant = note - 21;
    } else if (note >= kFirstFretKey && note <= kLastFretKey) {
        // Key 48 stores fret 0, key 58 fret 10.
        state->fret = note - kFirstFretKey;
        stringReset = true;
    } else if (note == 59) {
        state->positionMode = false;
        stringReset = true;
    } else if (note == 60 || note == 61) {
        state->soloMode = note - 60;
    } else if (note == 63) {
        state->positionMode = true;
    } else {
        keyswitch = false;
    }
    if (keyswitch) {
        // Runs for every keyswitch, but only keys 48 to 59 also reset the solo string.
        placeHandAtFret();
        if (stringReset) {
            poly.soloString = 0;
        }
    }

    // The cast makes a negative articulation huge, so one comparison rejects both ends; the chord
    // key then stays silent, as the branch below excludes 24 to 47.
    if (note >= kFirstChordKey && note <= kLastChordRangeKey &&
        static_cast<unsigned>(state->articulation) <= 5) {
        addChord(note, velocity, startTime, thirds, human);
    } else if (note == kPalmDownNote || note == kPalmUpNote || note == kStringLockNote ||
               note >= kFirstSingleNote) {
        addNote(note, velocity, startTime, hammer, portamento, human);
    }
}
