#include "plugin/SkarvoldeGuitar.h"

void SkarvoldeGuitar::processMIDI(int32_t sampleIndex) {
    // Hook: the hand-over of due queued note events to the engine's add and remove lands here.
}

void SkarvoldeGuitar::lowerQueueOffsets(int32_t sampleFrames) {
    if (pendingCount <= 0) {
        return;
    }
    for (int32_t slot = 0; slot < queueCapacity; ++slot) {
        if (eventQueue[slot].offset != kFreeSlot) {
            eventQueue[slot].offset -= sampleFrames;
        }
    }
}
