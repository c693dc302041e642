#include "common/Relaxed.h"
#include "engine/NoteLogic.h"
#include "engine/SkarvoldeMaster.h"
#include "platform/os/Clock.h"
#include "plugin/SkarvoldeGuitar.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kControlChange = 0xB0;
constexpr uint8_t kPitchBend = 0xE0;
// Both release every note (all notes off; mono mode on ends them too).
constexpr int kAllNotesOff = 123;
constexpr int kMonoModeOn = 126;
constexpr int kModWheel = 1;
constexpr int kStrumController = 2;
constexpr int kPortamentoController = 5;
constexpr int kUnlowered = 5; // velocities up to this reach the engine unchanged

} // namespace

float kCcCurve(int value) {
    // Single-precision steps, double-precision power and division: the curve as it sounds.
    const float x = static_cast<float>(value) * 0.007874f;
    const float exponent = x + 2.0f;
    const float linear = (1.0f - x) * 100.0f;
    return static_cast<float>((std::pow(10.0, static_cast<double>(exponent)) - linear) / 1000.0);
}

int32_t SkarvoldeGuitar::processEvents(VstEvents* events) {
    GateUse use(engineGate);
    if (!use || master == nullptr || events == nullptr || relaxedLoad(suspended)) {
        return 1;
    }
    for (int32_t e = 0; e < events->numEvents; ++e) {
        const VstEvent* event = events->events[e];
        if (event == nullptr || event->type != vst::kMidiEventType) {
            continue;
        }
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        const auto status = static_cast<uint8_t>(midi->midiData[0]);
        const auto data1 = static_cast<uint8_t>(midi->midiData[1]);
        const auto data2 = static_cast<uint8_t>(midi->midiData[2]);
        const uint8_t kind = status & 0xF0;
        if (kind == kNoteOff || kind == kNoteOn) {
            lastActivityTick = os::tickCount();
            queueEvent(status, data1, data2, midi->deltaFrames);
        } else if (kind == kControlChange) {
            const float curved = kCcCurve(data2 & 0x7F);
            switch (data1) {
            case kAllNotesOff:
            case kMonoModeOn:
                master->remove(kAllNotes);
                noteQueue.clear(); // nor may a queued note start after it
                lastActivityTick = os::tickCount();
                break;
            case kModWheel:
                master->modWheel = curved;
                setParameter(kAttack, curved);
                break;
            case kStrumController:
                relaxedStore(master->strum, static_cast<double>(curved));
                setParameter(kStrum, curved);
                break;
            case kPortamentoController:
                relaxedStore(master->portamento, static_cast<double>(curved));
                setParameter(kPortamentoTime, curved);
                break;
            default:
                break;
            }
        } else if (kind == kPitchBend) {
            const int bend = (data1 & 0x7F) + ((data2 & 0x7F) << 7);
            master->pitchBend = static_cast<float>(bend) * (1.0f / 32768.0f) - 0.25f;
            lastActivityTick = os::tickCount();
        }
    }
    return 1;
}

int32_t SkarvoldeGuitar::longestQueueWait() const {
    // One second of audio at the engine's rate; a rate below one sample a second waits for nothing.
    constexpr float kMostSamples = 1 << 24;
    const float rate = master->sampleRate;
    return rate >= 1.0f ? static_cast<int32_t>(std::min(rate, kMostSamples)) : 0;
}

void SkarvoldeGuitar::queueEvent(uint8_t status, uint8_t data1, uint8_t data2, int32_t deltaFrames) {
    // A late event is due at once. Any other offset is kept as it is, so that none inside a long
    // block moves; only what is left of it after a rendered block is bounded.
    const PendingEvent event{std::max(deltaFrames, 0), status, data1, data2};
    if (noteQueue.full()) {
        // The event due first of them all comes early rather than never, so that the order holds
        // and no note-off is lost.
        if (noteQueue.front().offset > event.offset) {
            handOver(event);
            return;
        }
        handOver(noteQueue.takeFront());
    }
    noteQueue.insert(event);
}

void SkarvoldeGuitar::processMIDI(int32_t sampleIndex) {
    while (!noteQueue.empty() && noteQueue.front().offset <= sampleIndex) {
        handOver(noteQueue.takeFront());
    }
}

void SkarvoldeGuitar::handOver(const PendingEvent& event) {
    const int note = event.data1 & 0x7F;
    const uint8_t kind = event.status & 0xF0;
    int velocity = event.data2 & 0x7F;
    if (kind == kNoteOff || (kind == kNoteOn && velocity == 0)) {
        master->remove(note);
        lastActivityTick = os::tickCount();
    } else if (kind == kNoteOn) {
        // Lowered by a random 0 to 4 so that repeated notes do not sound alike.
        if (velocity > kUnlowered) {
            velocity -= drawAfterReseed() % 5;
        }
        master->add(note, velocity, 0, soundSwitch(kThirds), soundSwitch(kHammer),
                    soundSwitch(kPortamentoSwitch), soundValue(kHuman));
        lastActivityTick = os::tickCount();
    }
}

void SkarvoldeGuitar::lowerQueueOffsets(int32_t sampleFrames) {
    // An engine rebuilt at a lower rate meanwhile shortens the bound in samples as well.
    if (!noteQueue.empty()) {
        noteQueue.lowerOffsets(sampleFrames, longestQueueWait());
    }
}
