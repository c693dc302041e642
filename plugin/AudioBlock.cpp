/*
 * Renders one host block of audio; both process entry points ignore their inputs and end in
 * processBlock. That takes the engine gate, takes over new values and internal MIDI, then either
 * writes silence (no engine, long idle, suspended) or has renderBlock fill the channels.
 * renderBlock splits the block at queued events, and its refresh of lastActivityTick on nonzero
 * engine output feeds the idle test of later blocks.
 */
#include "common/Relaxed.h"
#include "editor/Gui.h"
#include "engine/SampleLibrary.h"
#include "engine/SkarvoldeMaster.h"
#include "platform/os/Clock.h"
#include "plugin/OutputChain.h"
#include "plugin/SkarvoldeGuitar.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

constexpr uint32_t kIdleSilenceMs = 30000;
constexpr uint32_t kIdlePurgeMs = 45000;
// 2^-15 brings the engine's 16-bit sample scale to the host's floats: 16384 becomes 0.5.
constexpr double kOutputScale = 0x1p-15;
// Samples rendered at a time between queued events; the switches, Dynamics and Room are read
// per run, the engine's values per block.
constexpr int32_t kRunLength = 256;

void writeSilence(float* left, float* right, int32_t sampleFrames) {
    const std::size_t bytes = sizeof(float) * static_cast<std::size_t>(sampleFrames);
    if (left != nullptr) {
        std::memset(left, 0, bytes);
    }
    if (right != nullptr) {
        std::memset(right, 0, bytes);
    }
}

} // namespace

void SkarvoldeGuitar::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
    processBlock(outputs, sampleFrames);
}

void SkarvoldeGuitar::process(float** inputs, float** outputs, int32_t sampleFrames) {
    processBlock(outputs, sampleFrames);
}

void SkarvoldeGuitar::processBlock(float** outputs, int32_t sampleFrames) {
    // A negative count is an empty block; a missing channel is not written.
    const int32_t n = sampleFrames > 0 ? sampleFrames : 0;
    float* left = outputs != nullptr ? outputs[0] : nullptr;
    float* right = outputs != nullptr ? outputs[1] : nullptr;
    GateUse use(engineGate);
    if (!use || master == nullptr) {
        writeSilence(left, right, n);
        return;
    }
    takeNewValues();
    processInternalMIDI(n);
    // Unsigned subtraction survives the counter's wrap: from 0xFFFFFFF0 to 0x00000010 gives 32 ms.
    const uint32_t idle = os::tickCount() - lastActivityTick;
    // renderBlock is not reached while idle, so its refresh of the tick cannot end the silence;
    // the tick must be moved elsewhere first.
    if (idle > kIdleSilenceMs) {
        writeSilence(left, right, n);
        if (gui != nullptr && relaxedLoad(gui->soundActive)) {
            relaxedStore(gui->soundActive, false);
            updateGUI(true);
        }
        // Nested in the 30-second branch, so purging happens only after 45 seconds without sound,
        // in a block that is silent anyway, and only while the count is exactly 1.
        if (idle > kIdlePurgeMs && mMasterCount.load() == 1) {
            master->purgePastBuffers();
        }
        updateGUI(false);
        return;
    }
    if (relaxedLoad(suspended)) {
        writeSilence(left, right, n);
        updateGUI(false);
        return;
    }
    renderBlock(left, right, n);
    // The block is rendered first and overwritten afterwards, so the queued events are still
    // played and the engine keeps moving while the output is silent.
    if (rateRefused.load(std::memory_order_relaxed)) {
        writeSilence(left, right, n);
    }
    lowerQueueOffsets(n);
    updateGUI(false);
    if (gui != nullptr && !relaxedLoad(gui->soundActive)) {
        relaxedStore(gui->soundActive, true);
    }
    updateGUI(false);
}

// With 600 frames and one event at 300 the runs are 0-256, 256-300, 300-556 and 556-600. The loop
// advances only if processMIDI(first) leaves no event at or before first in the queue; otherwise
// count would not be positive. The engine runs even when both channels are null.
void SkarvoldeGuitar::renderBlock(float* left, float* right, int32_t sampleFrames) {
    SkarvoldeMaster& engine = *master;
    Equalizer& equalizer = *engine.equalizer;
    double mix[kRunLength];
    for (int32_t first = 0; first < sampleFrames;) {
        processMIDI(first);
        // Nothing reaches the engine from outside until the next queued event is due.
        const int32_t count = std::min(nextEventIndex(sampleFrames), first + kRunLength) - first;
        engine.renderRun(mix, first, count, soundSwitch(kHammer), soundSwitch(kPortamentoSwitch),
                         soundValue(kDynamics));
        // Only the engine's own sound counts as activity, not the room's echo of it.
        if (std::any_of(mix, mix + count, [](double x) { return x != 0.0; })) {
            lastActivityTick = os::tickCount();
        }
        applyOutputChain(equalizer, relaxedLoad(engine.gain), roomDelay, soundValue(kRoom), mix, count);
        for (int32_t k = 0; k < count; ++k) {
            const float out = static_cast<float>(mix[k] * kOutputScale);
            if (left != nullptr) {
                left[first + k] = out;
            }
            if (right != nullptr) {
                right[first + k] = out;
            }
        }
        first += count;
    }
}

// Relies on the front of the queue being the earliest event. An event at 700 in a 512-frame block
// answers 512, so it does not split this block.
int32_t SkarvoldeGuitar::nextEventIndex(int32_t sampleFrames) const {
    return noteQueue.empty() ? sampleFrames : std::min(noteQueue.front().offset, sampleFrames);
}
