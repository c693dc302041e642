#pragma once

#include "tools/vsthost/MidiFile.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct AEffect;

namespace host {

struct RenderOptions {
    float sampleRate = 44100.0f;
    int32_t blockSize = 512;
    double tailSeconds = 2.0;     // stop after this much silence once the last event has passed
    double maxTailSeconds = 30.0; // or this long after the last event, whichever comes first
    std::vector<std::pair<int32_t, float>> parameters; // set once the instance is resumed
};

struct Rendering {
    std::vector<float> left;
    std::vector<float> right;
    double seconds = 0.0;     // length of the audio
    double wallSeconds = 0.0; // time the rendering took
    float peak = 0.0f;
};

// Sets the rate and block size, resumes the instance, sets the parameters and plays the messages through
// effProcessEvents block by block, each at its own sample offset.
Rendering renderMessages(AEffect* effect, const std::vector<TimedMessage>& messages,
                         const RenderOptions& options);

// The steps of a rendering, for a host that drives the blocks itself: the rate, the block size,
// resume and the parameters; one block appended to the audio; suspend.
void startProcessing(AEffect* effect, const RenderOptions& options);
void renderBlock(AEffect* effect, int32_t frames, Rendering& audio);
void stopProcessing(AEffect* effect);

// Stereo RIFF WAVE: 32-bit float with an 18-byte format chunk and a fact chunk, or with pcm16 plain
// 16-bit PCM.
bool writeWav(const std::string& path, const Rendering& audio, float sampleRate, bool pcm16);

} // namespace host
