#pragma once

#include "engine/Equalizer.h"
#include "plugin/cwaveguide.h"

// The output chain of the per-sample loop: equaliser, distortion and room delay, in this order,
// on values of the 16-bit sample scale. The equaliser and distortion state belongs to the engine,
// the room delay line to the instrument.

constexpr float kDistortionThreshold = 0.001f;
constexpr double kRoomTapSpan = 2800.0;
constexpr float kRoomFeedback = 0.32f;

// Three-band split at 1000 Hz and 2600 Hz; with all gains 1 the input of three samples ago.
double equalize(Equalizer& equalizer, double x);

// Drive recursion, arctangent saturation and a folded sine, mixed in by gain; off for a gain of
// kDistortionThreshold or below and for silence.
double distort(Equalizer& equalizer, float gain, double x);

// A room echo tapped r * kRoomTapSpan samples behind the write position; off for r of 0 or below.
double addRoom(cwaveguide& room, float r, double x);

// The three stages on one value.
double applyOutputChain(Equalizer& equalizer, float gain, cwaveguide& room, float r, double x);
