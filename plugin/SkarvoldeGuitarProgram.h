#pragma once

#include <cstdint>

constexpr int kParameterCount = 16;
constexpr int kProgramCount = 128;

// A parameter slot: Thirds, Hammer and Portamento Switch hold whole numbers, the rest floats.
union ParameterValue {
    float real;
    int32_t whole;
};

// Parameter indices as the host, the editor and the shell know them.
enum ParameterIndex : int {
    kRelease = 0,
    kLow,
    kMid,
    kHigh,
    kAttack,
    kLoFq,
    kHiFq,
    kGain,
    kStrum,
    kPortamentoTime,
    kThirds,
    kHammer,
    kPortamentoSwitch,
    kHuman,
    kRoom,
    kDynamics,
};

// What the host sees of each parameter, by index.
struct ParameterInfo {
    const char* name;
    const char* label;
    int slot; // position in the values of the instrument and of a program
    float defaultValue;
    bool whole;
};

extern const ParameterInfo kParameters[kParameterCount];

// One program record: the sixteen values in slot order and a name.
struct SkarvoldeGuitarProgram {
    SkarvoldeGuitarProgram();

    ParameterValue values[kParameterCount];
    char name[25];
};
