#pragma once

#include <cstdint>

// Keyswitch and display state shared by the engine, the shell and the editor. The engine writes
// the keyswitch fields on the audio thread, the editor the four filters; each field is written
// whole and no reader needs two fields to agree.
struct StateClass {
    int32_t rootString = 0;   // 0: chord roots on string 6, 1: on string 5
    int32_t soloMode = 0;     // 0 "C4 Solo", 1 "C#4 Solo A."
    int32_t articulation = 0; // articulation mode 0 to 5
    int32_t chordVariant = 0; // 0 down, 1 up, 2 alternating strokes
    int32_t fret = 5;         // fret position 0 to 10 of the hand
    int32_t alternation = 1;  // 1 or -1: next stroke of variant 2
    int32_t rockFilter = 1;   // pattern-list category filters: 0 hides the category
    int32_t metalFilter = 1;
    int32_t popFilter = 1;
    int32_t melodyFilter = 1;
    bool positionMode = false; // single notes fingered near the hand position, harmonics above
};
