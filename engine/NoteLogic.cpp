/*
 * Shared steps that put a voice into its next state. Each sets the voice's state and then its
 * shaper, whose last argument decides whether the low-pass starts afresh. The start delay is
 * worked out apart from the voices, from the time since the previous note start.
 */
#include "engine/NoteLogic.h"

#include "engine/GuitarVoice.h"
#include "engine/PolyPhonyMaster.h"
#include "platform/os/Clock.h"
#include "platform/os/Random.h"

#include <cmath>
#include <cstdint>

namespace {
constexpr uint32_t kHumaniseWindowMs = 500;
} // namespace

int drawAfterReseed() {
    os::seedRandom(os::tickCount());
    return os::nextRandom();
}

double humanisedDelay(PolyPhonyMaster& poly, float human) {
    const uint32_t now = os::tickCount();
    // Unsigned subtraction keeps the difference right when the millisecond tick wraps.
    const uint32_t elapsed = now - static_cast<uint32_t>(poly.lastNoteTick);
    // The base grows the closer this start follows the last one; single precision is the sound.
    float base = 0.0f;
    if (poly.lastNoteTick >= 0 && elapsed <= kHumaniseWindowMs) {
        base = std::trunc(static_cast<float>(kHumaniseWindowMs - elapsed) * human);
    }
    os::seedRandom(os::tickCount());
    const double h = human;
    double spread = 0.0;
    if (h > 0.7) {
        spread = 100.0;
    } else if (h > 0.4) {
        spread = 200.0;
    } else if (h > 0.1) {
        spread = 100.0;
    }
    double delay = 0.0;
    if (spread > 0.0) {
        // With human at 0.5 and 100 ms elapsed, base is 200 and the divisor (200 + 200) * 0.5 =
        // 200, so the delay is 200 plus a remainder below 200. The divisor cannot reach 0: a
        // spread needs human above 0.1, which gives at least 10.
        const int divisor = static_cast<int>((base + spread) * h);
        delay = base + os::nextRandom() % divisor;
    }
    poly.lastNoteTick = static_cast<int>(os::tickCount());
    return delay;
}

void startVoice(GuitarVoice& voice, const VoiceStart& start, float sampleRate) {
    voice.note = start.note;
    voice.startTime = start.startTime;
    voice.guitarNote = start.guitarNote;
    voice.take = start.take;
    voice.state = kVoicePlaying;
    voice.position = 0.0;
    voice.link = start.link;
    voice.pitchRatio = start.pitchRatio;
    voice.velocity = start.velocity;
    voice.type = start.type;
    voice.mode = start.mode;
    voice.shaper.initNoteShaper(sampleRate, 0.0, 0.0, true);
    voice.active = 1;
}

void setUpRelease(GuitarVoice& voice, int state, float sampleRate) {
    voice.state = state;
    // The filter memory is kept, so the fade carries on from the sound already running.
    voice.shaper.initNoteShaper(sampleRate, voice.position, 0.0, false);
}

void setUpHandover(GuitarVoice& voice, float sampleRate) {
    voice.position = kHandoverPosition;
    voice.state = kVoiceHandover;
    voice.shaper.initNoteShaper(sampleRate, kHandoverPosition, 0.0, true);
}

void leaveGlide(GuitarVoice& voice) {
    if (voice.link != 1) {
        return;
    }
    voice.link = -1;
    if (voice.active == 0) {
        // This also drops guitarNote and active, so callers must test active again afterwards.
        voice.clear();
    }
}
