#pragma once

struct GuitarSample;

// One fretboard position: the recording it plays and how far it is transposed.
struct GuitarNote {
    double semitones = 0.0; // a voice plays it at 2^(semitones / 12) times the recorded speed
    int stringIndex = -1;   // 0 (string 6, the lowest) to 5 (string 1); -1 for an empty entry
    GuitarSample* samples[3] = {nullptr, nullptr, nullptr}; // take 1, take 2, palm-noise record
};
