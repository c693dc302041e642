#include "engine/NoteShaper.h"

#include "common/Relaxed.h"

#include <cmath>
#include <numbers>

void NoteShaper::initNoteShaper(float sampleRate, double level, double, bool filter) {
    startLevel = level;
    if (!filter) {
        return;
    }
    cutoff = static_cast<double>(10000.0f * relaxedLoad(tone)) + 2000.0;
    in1 = 0.0f;
    in2 = 0.0f;
    out1 = 0.0f;
    out2 = 0.0f;
    computeCoefficients(sampleRate);
}
