#include "plugin/SkarvoldeGuitar.h"

void SkarvoldeGuitar::processInternalMIDI(int32_t blockSize) {
    // Hook: the riff-pattern player's step (pattern loading, timing and its events) lands here.
}
