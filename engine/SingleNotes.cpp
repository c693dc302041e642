/*
 * Starts one single note and answers its voice index, or -1 when no playable voice results. Palm
 * noises, the string lock and harmonics are dealt with first and return early. Other notes get a
 * string and fret, either from the fingering search around the hand position or from the note's
 * distance above the hand, and that pair picks the fretboard entry to play. The string chosen is
 * kept in poly.soloString, which a later string lock holds on to. Hammer-on, portamento and the
 * humanised delay are applied last, to a voice that has already been started.
 */
#include "common/StateClass.h"
#include "engine/NoteLogic.h"
#include "engine/SkarvoldeMaster.h"

#include <cmath>
#include <cstdlib>

namespace {

// Marks a missing second candidate. It lies so far from any hand position that it loses to the
// real fret, which comes first in each pair.
constexpr int kNoFret = 999999;
constexpr int kLowestSingleNote = 64; // the open lowest string
// In position mode the notes 64 to 75 are fingered as pitch classes 0 to 11, and harmonics begin
// right above them.
constexpr int kFirstHarmonicNote = 76;
// Fret 15 of the highest string: 64 + 24 + 15.
constexpr int kLastStringNote = 103;
constexpr int kLastHarmonicNote = 107;
constexpr int kFretsPerString = 16;

// Semitones of each open string above the lowest one.
constexpr int openStringOffsets[6] = {0, 5, 10, 15, 19, 24};

// The string for a note by its distance above the hand position.
// clang-format off
constexpr int noteStringTable[62] = {
    0, 0, 0, 0,
    1, 1, 1, 1, 1,
    2, 2, 2, 2, 2,
    3, 3, 3, 3,
    4, 4, 4, 4, 4,
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,
};
// clang-format on

// [string][pitch class][candidate]: the fret of the pitch class, and that fret + 12 while on the board.
// clang-format off
constexpr int soloFingering[6][12][2] = {
    {{0, 12}, {1, 13}, {2, 14}, {3, 15}, {4, 16}, {5, kNoFret}, {6, kNoFret}, {7, kNoFret}, {8, kNoFret},
     {9, kNoFret}, {10, kNoFret}, {11, kNoFret}},
    {{7, kNoFret}, {8, kNoFret}, {9, kNoFret}, {10, kNoFret}, {11, kNoFret}, {0, 12}, {1, 13}, {2, 14}, {3, 15},
     {4, 16}, {5, kNoFret}, {6, kNoFret}},
    {{2, 14}, {3, 15}, {4, 16}, {5, kNoFret}, {6, kNoFret}, {7, kNoFret}, {8, kNoFret}, {9, kNoFret}, {10, kNoFret},
     {11, kNoFret}, {0, 12}, {1, 13}},
    {{9, kNoFret}, {10, kNoFret}, {11, kNoFret}, {0, 12}, {1, 13}, {2, 14}, {3, 15}, {4, 16}, {5, kNoFret},
     {6, kNoFret}, {7, kNoFret}, {8, kNoFret}},
    {{5, kNoFret}, {6, kNoFret}, {7, kNoFret}, {8, kNoFret}, {9, kNoFret}, {10, kNoFret}, {11, kNoFret}, {0, 12},
     {1, 13}, {2, 14}, {3, 15}, {4, 16}},
    {{0, 12}, {1, 13}, {2, 14}, {3, 15}, {4, 16}, {5, kNoFret}, {6, kNoFret}, {7, kNoFret}, {8, kNoFret},
     {9, kNoFret}, {10, kNoFret}, {11, kNoFret}},
};
// clang-format on

// A single note's start: also its start velocity, no start delay and no pull-off to come.
void startSingleVoice(GuitarVoice& voice, int note, int startTime, GuitarNote* guitarNote, int take,
                      double pitchRatio, int type, int velocity, float sampleRate) {
    // Set before startVoice; the caller may replace the delay afterwards.
    voice.startVelocity = velocity;
    voice.startDelay = 0.0;
    voice.pullOffReturn = 0;
    startVoice(voice,
               {note, static_cast<double>(startTime), guitarNote, take, pitchRatio,
                static_cast<double>(velocity), type, -1, -1},
               sampleRate);
}

} // namespace

int SkarvoldeMaster::addNote(int note, int velocity, int startTime, int hammer, int portamento, float human) {
    if (note == kPalmDownNote || note == kPalmUpNote) {
        // A palm noise releases everything that sounds and ends every glide, then takes the first
        // inactive voice.
        int free = -1;
        // Runs over all voices even after a free one is found, since the later ones must be
        // released as well. Voices already in release are left alone, so their fade does not start
        // again.
        for (int i = 0; i < kVoiceCount; ++i) {
            GuitarVoice& voice = poly.voices[i];
            leaveGlide(voice);
            if (voice.active != 0 && voice.state != kVoiceRelease) {
                setUpRelease(voice, kVoiceRelease, sampleRate);
            }
            if (voice.active == 0 && free < 0) {
                free = i;
            }
        }
        if (free >= 0) {
            GuitarNote* palm = &palmNotes[note == kPalmDownNote ? 0 : 1];
            startSingleVoice(poly.voices[free], note, startTime, palm, 0,
                             std::pow(2.0, palm->semitones / 12.0), kVoiceNoise, velocity, sampleRate);
        }
        // Answers -1 even when the noise has started, so the caller gets no voice index to work
        // on.
        return -1;
    }
    if (note == kStringLockNote) {
        // Makes no sound; the notes that follow stay on the string last stored in soloString.
        poly.stringLocked = 1;
        return -1;
    }
    const bool fingered = state->positionMode;
    if (note < kLowestSingleNote || note > (fingered ? kLastHarmonicNote : kLastStringNote)) {
        return -1;
    }

    // Harmonics use no string, fret or recording, so they leave before the fingering and without
    // using up a random draw.
    if (fingered && note >= kFirstHarmonicNote) {
        const int i = poly.findFreeVoice();
        if (i < 0) {
            return -1;
        }
        GuitarVoice& voice = poly.voices[i];
        // Note 76 gives 2^(36 / 12) = 8. The ratio is rounded to float before it is stored.
        const double ratio = static_cast<float>(std::pow(2.0, (note - 40) / 12.0));
        startSingleVoice(voice, note, startTime, nullptr, -1, ratio, kVoiceHarmonic, velocity, sampleRate);
        for (double& partial : voice.partials) {
            partial = 1.0;
        }
        return i;
    }

    int string;
    int fret;
    if (fingered) {
        const int pitchClass = note - kLowestSingleNote;
        // Weighs the moving hand position three to one against the keyswitch one; adding 2 before
        // the quarter rounds to the nearest fret. Positions 7 and 5 give 28 / 4 = 7.
        const int average = static_cast<int>((3 * poly.handPosition[0] + poly.handPosition[1] + 2) * 0.25);
        if (poly.stringLocked != 0) {
            string = poly.soloString;
            const int* candidates = soloFingering[string][pitchClass];
            // The string is fixed here, so only the octave is open; a tie keeps the lower fret.
            const bool higher = std::abs(candidates[1] - average) < std::abs(candidates[0] - average);
            fret = candidates[higher ? 1 : 0];
        } else {
            // Ties keep the lower string and the plain fret; the hand follows a higher fret at once.
            int best = kNoFret;
            string = 0;
            fret = 0;
            // Note 64 with an average of 5 meets fret 0 on string 0 (distance 5), fret 7 on string
            // 1 (distance 2) and fret 5 on string 4 (distance 0), which wins. Only the pitch class
            // is kept, so the octave that sounds may differ from the key's.
            for (int s = 0; s < 6; ++s) {
                for (int k = 0; k < 2; ++k) {
                    const int candidate = soloFingering[s][pitchClass][k];
                    const int distance = std::abs(candidate - average);
                    if (distance < best) {
                        best = distance;
                        string = s;
                        fret = candidate;
                        poly.soloString = s;
                        if (k == 1) {
                            // The average was worked out before the search, so this affects later
                            // notes and not the strings still to be tried.
                            poly.handPosition[0] = pitchClass;
                        }
                    }
                }
            }
        }
    } else {
        if (poly.stringLocked != 0) {
            string = poly.soloString;
        } else {
            const int distance = note - kLowestSingleNote - (poly.handPosition[1] + 1);
            // With the hand at 5, note 84 has distance 14 and goes to string 3, fret 20 - 15 = 5.
            // Notes at or below the hand position give a negative distance, which must not index
            // the table, and take string 0.
            string = distance < 0 ? 0 : noteStringTable[distance];
            poly.soloString = string;
        }
        fret = note - kLowestSingleNote - openStringOffsets[string];
        // A locked string plays only what lies on its own frets.
        if (fret < 0 || fret >= kFretsPerString) {
            return -1;
        }
    }

    // Drawn before the voice search, so a note that finds no free voice still uses up a draw.
    const int drawn = drawAfterReseed();
    const int n = poly.findFreeVoice();
    if (n < 0) {
        return -1;
    }
    const int take = drawn % 2;
    GuitarNote* position = &guitarNotes[state->soloMode][kFretsPerString * string + fret];
    GuitarVoice& voice = poly.voices[n];
    startSingleVoice(voice, note, startTime, position, take, std::pow(2.0, position->semitones / 12.0),
                     state->soloMode, velocity, sampleRate);
    // Asked for once the voice has been set up; the note does not wait for the load.
    poly.requestPastBuffer(take, position->samples[take], n);

    if (hammer == 1 && velocity >= kHammerOnVelocity) {
        handOverHammerOn(*this, n);
        // Leaves before portamento and humanising, so a hammered note keeps the start delay of 0.
        return n;
    }
    if (portamento == 1) {
        handOverPortamento(*this, n);
    }
    // Has to follow startSingleVoice, which sets the delay to 0.
    voice.startDelay = humanisedDelay(poly, human);
    return n;
}
