/*
 * There are two ways to silence a voice: clear frees it completely, while park keeps its note,
 * state, startVelocity and active flag, so that a pull-off can still find it and bring it back.
 */
#include "engine/GuitarVoice.h"

void GuitarVoice::clear() {
    note = -1;
    link = -1;
    glideFrom = -1;
    glideNote = -1;
    glideTarget = -1;
    type = -1;
    mode = -1;
    state = kVoicePlaying;
    level = 0.0;
    age = 0.0;
    dynamicsPos = 0.0;
    attackPos = 0.0;
    releasePos = 0.0;
    fastReleasePos = 0.0;
    startTime = 0.0;
    position = 0.0;
    shaper.startLevel = 0.0;
    pitchRatio = 0.0;
    startDelay = 0.0;
    startVelocity = 0.0;
    velocity = 0.0;
    guitarNote = nullptr;
    legato = 0;
    pullOffReturn = 0;
    active = 0;
}

void GuitarVoice::park() {
    attackPos = 0.0;
    dynamicsPos = 0.0;
    releasePos = 0.0;
    level = 0.0;
    velocity = 0.0;
}
