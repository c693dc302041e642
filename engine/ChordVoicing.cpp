/*
 * Turns one key into up to three voices that sound as a strummed chord. addChord picks the rows
 * from kChordTable by articulation and key range, takes the stroke direction from chordVariant and
 * alternation, and starts a voice for each row that the stroke plays. In the two Open
 * articulations, a key three or four semitones above a sounding chord voice adds a single voice
 * instead. state->alternation carries the direction from one chord to the next.
 */
#include "common/Relaxed.h"
#include "common/StateClass.h"
#include "engine/NoteLogic.h"
#include "engine/SkarvoldeMaster.h"
#include "platform/os/Random.h"

#include <cmath>

namespace {

enum class Scale { Key, A, B };              // the key's velocity, vA x v, vB x v
enum class Strum { Unplayed, None, D4, D8 }; // a string's delay in one stroke
constexpr int kInPlace = 0;                  // the voicing fills the voice itself
constexpr int kEntryPitch = 0;               // in place at the entry's own ratio

// One string of a voicing: where it lies, how loud and late it sounds in each stroke, how it is
// started and whether its pitch ratio is overwritten afterwards.
struct ChordString {
    int stringOffset; // above the root string
    int fret;         // above the root's fret when fromRoot, else absolute
    bool fromRoot;
    Scale scale;
    Strum down;
    Strum up;
    // addNote transposes keys under this note down and gives the others the entry's own ratio. So
    // 28 transposes the low keys 24 to 27, while 24 and 42 leave middle and high keys at the
    // entry's ratio.
    int downBase; // base note of the start, or kInPlace
    int upBase;
    int inPlacePitch; // in place: 2^((n - this) / 12), or kEntryPitch
    int overwrite;    // 0, or the pitch ratio becomes 2^((n - this) / 12) once started
};

struct RowGroup {
    const ChordString* strings;
    int count;
};

// clang-format off
constexpr ChordString kOctaveLow[] = {
    {0, 0, false, Scale::Key, Strum::None, Strum::D8,   kInPlace, kInPlace, 28, 0},
    {2, 2, false, Scale::A,   Strum::D8,   Strum::None, 28,       kInPlace, 28, 0},
};
constexpr ChordString kOctaveMiddle[] = {
    {0, 0, true, Scale::Key, Strum::None, Strum::D8,   kInPlace, 24, kEntryPitch, 0},
    {2, 2, true, Scale::A,   Strum::D8,   Strum::None, kInPlace, 24, kEntryPitch, 0},
};
// The last two rows are alternatives on one string: a down stroke takes fret 15, an up stroke fret
// 2, and Unplayed drops the other, so two strings sound either way.
constexpr ChordString kOctaveHigh[] = {
    {0, 0,  true,  Scale::Key, Strum::None,     Strum::D8,       24, 24, kEntryPitch, 0},
    {2, 15, false, Scale::A,   Strum::D8,       Strum::Unplayed, 42, 42, kEntryPitch, 40},
    {2, 2,  false, Scale::A,   Strum::Unplayed, Strum::None,     42, 42, kEntryPitch, 40},
};
constexpr ChordString kRefusedLow[] = {
    {0, 0, false, Scale::Key, Strum::None, Strum::D8,   28, 28, kEntryPitch, 0},
    {1, 0, false, Scale::A,   Strum::D4,   Strum::D4,   28, 28, kEntryPitch, 0},
    {2, 2, false, Scale::B,   Strum::D8,   Strum::None, 28, 28, kEntryPitch, 0},
};
constexpr ChordString kRefusedMiddle[] = {
    {0, 0, true, Scale::Key, Strum::None, Strum::D8,   kInPlace, 24, kEntryPitch, 0},
    {1, 0, true, Scale::A,   Strum::D4,   Strum::D4,   kInPlace, 24, kEntryPitch, 0},
    {2, 2, true, Scale::B,   Strum::D8,   Strum::None, kInPlace, 24, kEntryPitch, 0},
};
constexpr ChordString kRefusedHigh[] = {
    {0, 0,  true,  Scale::Key, Strum::None,     Strum::D8,       24, 24, kEntryPitch, 0},
    {1, 13, false, Scale::A,   Strum::D4,       Strum::D4,       42, 42, kEntryPitch, 42},
    {2, 15, false, Scale::B,   Strum::D8,       Strum::Unplayed, 42, 42, kEntryPitch, 40},
    {3, 2,  false, Scale::B,   Strum::Unplayed, Strum::None,     42, 42, kEntryPitch, 40},
};
constexpr ChordString kOpenLow[] = {
    {0, 0, false, Scale::Key, Strum::None, Strum::D8,   28, 28, kEntryPitch, 0},
    {1, 2, false, Scale::A,   Strum::D4,   Strum::D4,   28, 28, kEntryPitch, 0},
    {2, 2, false, Scale::B,   Strum::D8,   Strum::None, 28, 28, kEntryPitch, 0},
};
constexpr ChordString kOpenMiddle[] = {
    {0, 0, true, Scale::Key, Strum::None, Strum::D8,   24, 24, kEntryPitch, 0},
    {1, 2, true, Scale::A,   Strum::D4,   Strum::D4,   24, 24, kEntryPitch, 0},
    {2, 2, true, Scale::B,   Strum::D8,   Strum::None, 24, 24, kEntryPitch, 0},
};
// The last row reaches the same ratio in both strokes: in place or overwritten, key 42 gives
// 2^(2/12), about 1.12.
constexpr ChordString kOpenHigh[] = {
    {0, 0,  true,  Scale::Key, Strum::None, Strum::D8,   24,       24, kEntryPitch, 0},
    {1, 15, false, Scale::A,   Strum::D4,   Strum::D4,   42,       42, kEntryPitch, 40},
    {2, 15, false, Scale::B,   Strum::D8,   Strum::None, kInPlace, 42, 40,          40},
};
// clang-format on

template <int N> constexpr RowGroup group(const ChordString (&strings)[N]) {
    return RowGroup{strings, N};
}

// [family][low, middle, high keys]; families Open, Octave, Refused by articulation / 2.
constexpr RowGroup kChordTable[3][3] = {
    {group(kOpenLow), group(kOpenMiddle), group(kOpenHigh)},
    {group(kOctaveLow), group(kOctaveMiddle), group(kOctaveHigh)},
    {group(kRefusedLow), group(kRefusedMiddle), group(kRefusedHigh)},
};

// The ranges are 24 to 27 low, 28 to 41 middle, 42 and 43 high. Key 41 has root fret 13, and the
// middle rows add up to 2, which gives 15, a string's last position. At key 42 a middle row would
// reach fret 16, which is the next string's first entry.
constexpr int kChordKeyLow = 24;
constexpr int kMiddleKeys = 28;
constexpr int kHighKeys = 42;
constexpr int kLastChordKey = 43;

double semitoneRatio(int semitones) {
    return std::pow(2.0, semitones / 12.0);
}

double entryRatio(const GuitarNote& entry) {
    return std::pow(2.0, entry.semitones / 12.0);
}

// The sounding chord voice that a key three (minor) or four (major) semitones above joins, or -1.
int thirdInterval(const PolyPhonyMaster& poly, int key) {
    for (const GuitarVoice& voice : poly.voices) {
        // The first match in voice order decides: with chord voices on both key - 4 and key - 3,
        // the one with the lower index gives the interval.
        if (voice.mode != -1 && voice.state == kVoicePlaying && voice.active != 0 && voice.note != key) {
            if (voice.note == key - 4) {
                return 4;
            }
            if (voice.note == key - 3) {
                return 3;
            }
        }
    }
    return -1;
}

} // namespace

// The third is looked for before the key range is tested, as keys above 43 may still add one. It
// returns before the stroke is chosen and so leaves the alternation alone. When no voice is free,
// a string is left out without any report.
void SkarvoldeMaster::addChord(int note, int velocity, int startTime, int thirds, float human) {
    const int mode = state->articulation;
    // As unsigned, a negative articulation becomes huge, so the one test against 5 refuses it
    // before it can index a table.
    const unsigned unsignedMode = static_cast<unsigned>(mode);
    const int interval = (thirds == 1 && unsignedMode <= 1) ? thirdInterval(poly, note) : -1;
    if (unsignedMode > 5) {
        return;
    }
    const int block = mode % 2;
    const int root = state->rootString;
    const double v = velocity;
    // A remainder of 3 gives a spread of 0.3, so vA is 1.15 and vB 1.08: the other strings may be
    // louder than the root, which keeps the key's velocity.
    const double spread = (drawAfterReseed() % 5) / 10.0;
    const double vA = 0.85 + spread;
    const double vB = 0.78 + spread;
    // Each string has 16 positions in a block: string 2, fret 15 is index 47.
    auto entry = [this, block](int string, int fret) { return &guitarNotes[block][string * 16 + fret]; };

    if (interval > 0) {
        // One voice, joining the chord on the key below by its note.
        const int chordKey = note - interval;
        if (note < kMiddleKeys) {
            poly.addNote(chordKey, entry(root + 3, 0), v, startTime, -1, 0.0, sampleRate, -1, mode, 28,
                         human);
        } else if (note <= 30) {
            // Keys 28 to 30 would need frets -3 to -1, so fret 0 is pitched down instead: key 29
            // gives 2^(-2/12), about 0.89.
            startChordNote(poly, chordKey, entry(root + 3, 0), v, startTime, -1, 0.0, sampleRate, -1, mode,
                           semitoneRatio(note - 31), human);
        } else if (note < kHighKeys) {
            poly.addNote(chordKey, entry(root + 3, note - 31), v, startTime, -1, 0.0, sampleRate, -1, mode,
                         24, human);
        } else {
            // The major third of the high keys lies on string index 2 whatever the root string.
            GuitarNote* third = interval == 3 ? entry(root + 2, 15) : entry(2, 15);
            const int voice =
                poly.addNote(chordKey, third, v, startTime, -1, 0.0, sampleRate, -1, mode, 42, human);
            if (voice >= 0) {
                // chordKey can lie under base 42, and addNote then transposes down. This replaces
                // that ratio with one taken from the pressed key: 2^(2/12) for key 42.
                poly.voices[voice].pitchRatio = semitoneRatio(note - 40);
            }
        }
        return;
    }

    if (note < kChordKeyLow || note > kLastChordKey) {
        return; // keys 44 to 47 only add thirds
    }
    const RowGroup& rows = kChordTable[mode / 2][note < kMiddleKeys ? 0 : note < kHighKeys ? 1 : 2];

    // Variant 0 strokes down and variant 1 up, whatever the alternation. Variant 2 goes down at
    // alternation 1 and up at -1; at other values it plays nothing, and the early return leaves
    // the alternation as it was.
    const int variant = state->chordVariant;
    const int alternation = state->alternation;
    bool down;
    if (variant == 0) {
        down = true;
    } else if (alternation == 1) {
        if (variant != 1 && variant != 2) {
            return;
        }
        down = variant == 2;
    } else if (variant == 1 || (alternation == -1 && variant == 2)) {
        down = false;
    } else {
        return;
    }

    // Strum is pushed from the host's thread.
    const float strumNow = static_cast<float>(relaxedLoad(strum));
    // A strum of 0.5 gives 4001 for D8 and 2001 for D4, so before humanising a three-string down
    // stroke starts at 0, 2001 and 4001, and an up stroke runs the other way.
    const float strumD8 = strumNow * 8000.0f + 1.0f;
    const float strumD4 = strumNow * 4000.0f + 1.0f;
    // Negative for the low keys, whose rows all use absolute frets and so do not add it.
    const int rootFret = note - 28;
    for (int s = 0; s < rows.count; ++s) {
        const ChordString& string = rows.strings[s];
        const Strum strumOf = down ? string.down : string.up;
        if (strumOf == Strum::Unplayed) {
            continue;
        }
        const double delay = strumOf == Strum::D8 ? strumD8 : strumOf == Strum::D4 ? strumD4 : 0.0;
        const double scale = string.scale == Scale::A ? vA : string.scale == Scale::B ? vB : 1.0;
        GuitarNote* position =
            entry(root + string.stringOffset, string.fret + (string.fromRoot ? rootFret : 0));
        const int base = down ? string.downBase : string.upBase;
        int voice;
        if (base == kInPlace) {
            const double ratio = string.inPlacePitch == kEntryPitch
                                     ? entryRatio(*position)
                                     : semitoneRatio(note - string.inPlacePitch);
            voice = startChordNote(poly, note, position, scale * v, startTime, -1, delay, sampleRate, -1,
                                   mode, ratio, human);
        } else {
            voice = poly.addNote(note, position, scale * v, startTime, -1, delay, sampleRate, -1, mode, base,
                                 human);
        }
        if (voice >= 0 && string.overwrite != 0) {
            poly.voices[voice].pitchRatio = semitoneRatio(note - string.overwrite);
        }
    }
    // Only a down stroke of variant 2 leaves -1, so the next variant 2 chord goes up and sets 1
    // again. Variants 0 and 1 also leave 1, so a variant 2 chord after them begins with a down
    // stroke.
    state->alternation = (down && alternation == 1 && variant == 2) ? -1 : 1;
}
