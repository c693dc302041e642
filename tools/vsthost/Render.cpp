/*
 * Runs a VST effect offline over a list of timed messages and stores the resulting stereo audio as
 * a WAV file. Rendering starts the effect, then for each block hands over the events that fall in
 * it before asking for the audio, and stops once the tail has gone quiet or a time limit is
 * reached. Messages must come in time order, because a single cursor walks them and the last one
 * decides where the tail begins.
 */
#include "tools/vsthost/Render.h"

#include "platform/vst/VstAbi.h"
#include "tools/vsthost/EventList.h"
#include "tools/vsthost/VstHost.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace host {

namespace {

constexpr float kSilence = 1.0e-5f; // -100 dBFS

// Least significant byte first: 44100 in four bytes becomes 44 AC 00 00.
void putLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

} // namespace

void startProcessing(AEffect* effect, const RenderOptions& options) {
    // Sample rate and block size are set before the effect is switched on, so it can prepare its
    // buffers for them. Parameters follow once processing has started.
    dispatch(effect, vst::kPlugSetSampleRate, 0, 0, nullptr, options.sampleRate);
    dispatch(effect, vst::kPlugSetBlockSize, 0, std::max<int32_t>(1, options.blockSize));
    dispatch(effect, vst::kPlugMainsChanged, 0, 1);
    dispatch(effect, vst::kPlugStartProcess);
    for (const auto& [index, value] : options.parameters) {
        effect->setParameter(effect, index, value);
    }
}

void renderBlock(AEffect* effect, int32_t frames, Rendering& audio) {
    const std::size_t start = audio.left.size();
    audio.left.resize(start + frames);
    audio.right.resize(start + frames);
    // Taken after both resizes, since growing a vector may move its samples.
    float* outputs[2] = {audio.left.data() + start, audio.right.data() + start};
    effect->processReplacing(effect, nullptr, outputs, frames);
    for (std::size_t i = start; i < audio.left.size(); ++i) {
        audio.peak = std::max({audio.peak, std::fabs(audio.left[i]), std::fabs(audio.right[i])});
    }
}

// Undoes startProcessing in reverse order: processing ends before the effect is switched off.
void stopProcessing(AEffect* effect) {
    dispatch(effect, vst::kPlugStopProcess);
    dispatch(effect, vst::kPlugMainsChanged, 0, 0);
}

Rendering renderMessages(AEffect* effect, const std::vector<TimedMessage>& messages,
                         const RenderOptions& options) {
    const int32_t block = std::max<int32_t>(1, options.blockSize);
    startProcessing(effect, options);

    std::vector<int64_t> positions;
    for (const TimedMessage& message : messages) {
        // Rounds to the nearest frame: 0.5 s at 44100 Hz is frame 22050.
        positions.push_back(static_cast<int64_t>(std::llround(message.seconds * options.sampleRate)));
    }
    const int64_t lastEvent = positions.empty() ? 0 : positions.back();
    const int64_t quietNeeded = static_cast<int64_t>(options.tailSeconds * options.sampleRate);
    // Upper limit for an effect that does not fall silent, counted from the last event.
    const int64_t hardEnd = lastEvent + static_cast<int64_t>(options.maxTailSeconds * options.sampleRate);

    Rendering audio;
    EventList events;
    std::size_t next = 0;
    int64_t quiet = 0;
    const auto started = std::chrono::steady_clock::now();
    for (int64_t start = 0;; start += block) {
        // Requiring start > lastEvent makes sure the block holding the last event has been
        // rendered. With no messages lastEvent is 0, so one block is still rendered.
        if (start > lastEvent && (quiet >= quietNeeded || start >= hardEnd)) {
            break;
        }
        events.clear();
        // Takes the events before the end of this block and gives their offset within it: with
        // blocks of 512, frame 1000 goes into the block at 512 with offset 488.
        while (next < messages.size() && positions[next] < start + block) {
            const uint8_t* bytes = messages[next].bytes;
            events.add(bytes[0], bytes[1], bytes[2],
                       static_cast<int32_t>(std::max<int64_t>(0, positions[next] - start)));
            ++next;
        }
        if (!events.empty()) {
            // The list points into `events`, which stays unchanged until the next pass, so the
            // pointers hold through renderBlock too.
            dispatch(effect, vst::kPlugProcessEvents, 0, 0, events.list());
        }
        renderBlock(effect, block, audio);
        for (std::size_t i = audio.left.size() - block; i < audio.left.size(); ++i) {
            const float level = std::max(std::fabs(audio.left[i]), std::fabs(audio.right[i]));
            // Counts consecutive quiet frames across blocks; one louder frame in either channel
            // starts the count again.
            quiet = level < kSilence ? quiet + 1 : 0;
        }
    }
    // Covers the block loop only, without starting and stopping the effect.
    audio.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    audio.seconds = audio.left.size() / static_cast<double>(options.sampleRate);
    stopProcessing(effect);
    return audio;
}

bool writeWav(const std::string& path, const Rendering& audio, float sampleRate, bool pcm16) {
    const uint32_t frames = static_cast<uint32_t>(audio.left.size());
    const uint32_t bytesPerSample = pcm16 ? 2 : 4;
    const uint32_t dataBytes = frames * 2 * bytesPerSample;
    // Readers expect a format chunk with its extension size, and a fact chunk, for any format
    // but plain PCM.
    const uint32_t formatBytes = pcm16 ? 16 : 18;
    const uint32_t factBytes = pcm16 ? 0 : 12;
    // 12 bytes for RIFF and WAVE plus 8 for the format tag and size, then the chunk bodies, then 8
    // for the data tag and size: 44 for PCM, 58 for float.
    const uint32_t headerBytes = 20 + formatBytes + factBytes + 8;
    std::vector<uint8_t> out;
    out.reserve(headerBytes + dataBytes);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    putLe(out, headerBytes - 8 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLe(out, formatBytes, 4);
    putLe(out, pcm16 ? 1 : 3, 2); // PCM or IEEE float
    putLe(out, 2, 2);
    const uint32_t rate = static_cast<uint32_t>(std::lround(sampleRate));
    putLe(out, rate, 4);
    putLe(out, rate * 2 * bytesPerSample, 4);
    putLe(out, 2 * bytesPerSample, 2);
    putLe(out, bytesPerSample * 8, 2);
    if (!pcm16) {
        putLe(out, 0, 2); // no extension
        out.insert(out.end(), {'f', 'a', 'c', 't'});
        putLe(out, 4, 4);
        putLe(out, frames, 4);
    }
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    putLe(out, dataBytes, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        for (float sample : {audio.left[i], audio.right[i]}) {
            if (pcm16) {
                // Clamping comes before scaling, since a sample above full scale would not fit 16
                // bits; 1.0 becomes 32767 and -1.0 becomes -32767.
                const float clamped = std::clamp(sample, -1.0f, 1.0f);
                putLe(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(clamped * 32767.0f))), 2);
            } else {
                uint32_t bits;
                // Copies the float's bit pattern unchanged, so samples beyond full scale survive:
                // 1.0 is stored as 0x3F800000.
                std::memcpy(&bits, &sample, 4);
                putLe(out, bits, 4);
            }
        }
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // fclose runs first so that the file is closed even after a short write, and its result counts
    // because buffered bytes may fail only then.
    return std::fclose(file) == 0 && written;
}

} // namespace host
