#pragma once

#include <string>

// A synthetic sample library with the instrument's file names and layout, for tests and the demo.
namespace samplegen {

constexpr int kSampleRate = 44100;

// MIDI note of the string recording `sample` (mFiles order): the open strings 6 to 1 are notes
// 40, 45, 50, 55, 59 and 64 (E2 A2 D3 G3 B3 E4), and recording k of a string is fret 2k, two
// semitones a step: note = open + 2k. Its frequency is 440 * 2^((note - 69) / 12) Hz.
int stringNote(int sample);
double stringFrequency(int sample);

// Frames of a string recording; the two highest of string 1 are too short to have a tail.
int stringFileFrames(int take, int sample);

// Writes <folder>/so_samp: the 96 string recordings and palm_down.wav, palm_up.wav, as 16-bit
// mono 44.1 kHz RIFF WAVE files with an 18-byte format chunk, so that the data begins at byte 46.
// The same folder gets the same bytes every time. False when a file cannot be written.
bool writeLibrary(const std::string& folder);

} // namespace samplegen
