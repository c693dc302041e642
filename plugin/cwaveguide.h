#pragma once

#include <cstdint>

constexpr int kRoomLength = 10000;

// The room delay line of the output chain; part of the instrument, so it survives engine rebuilds.
class cwaveguide {
public:
    virtual ~cwaveguide() = default;

    float buffer[kRoomLength] = {};
    int32_t writeIndex = 0;
};
