#pragma once

#include <cstdint>

constexpr int32_t kFreeSlot = -99;

// One slot of the note queue: a note event waiting for its sample offset.
struct PendingEvent {
    int32_t offset = kFreeSlot;
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};
