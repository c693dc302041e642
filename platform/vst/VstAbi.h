/*
 * Fixes the binary contract between a host and the plug-in. The host calls through the function
 * pointers in AEffect, with a PluginOpcode for the dispatcher; the plug-in calls back through
 * audioMasterCallback with a HostOpcode. What index, value, ptr and opt carry depends on the
 * opcode. Hosts are built separately against the same layout and numbers, so fields must keep
 * their order and width and constants their values.
 */
#pragma once

// The binary records and opcodes of the VST 2.4 plug-in interface, as hosts lay them out.

#include <cstdint>

// Declared ahead because the function types take a pointer to the record, while the record in turn
// holds those function types.
struct AEffect;

using audioMasterCallback = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                         void* ptr, float opt);
using AEffectDispatcher = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                       void* ptr, float opt);
using AEffectProcess = void (*)(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames);
using AEffectProcessDouble = void (*)(AEffect* effect, double** inputs, double** outputs,
                                      int32_t sampleFrames);
using AEffectSetParameter = void (*)(AEffect* effect, int32_t index, float value);
using AEffectGetParameter = float (*)(AEffect* effect, int32_t index);

#if defined(_WIN32)
#pragma pack(push, 8)
#endif

struct AEffect {
    int32_t magic;
    AEffectDispatcher dispatcher;
    AEffectProcess process;
    AEffectSetParameter setParameter;
    AEffectGetParameter getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags;
    intptr_t resvd1;
    intptr_t resvd2;
    int32_t initialDelay;
    int32_t realQualities;
    int32_t offQualities;
    float ioRatio;
    // The way back from the C record to the C++ object: the AudioEffect constructor stores its own
    // address here and AudioEffect::of reads it.
    void* object;
    void* user;
    int32_t uniqueID;
    int32_t version;
    AEffectProcess processReplacing;
    AEffectProcessDouble processDoubleReplacing;
    // Reserved space that brings the record to its fixed size; the constructor leaves it zero.
    char future[56];
};

// The general form of an event. Its first four fields match those of VstMidiEvent and both take 32
// bytes, so type has to be checked before a pointer is cast to the specific record.
struct VstEvent {
    int32_t type;
    int32_t byteSize;
    // Position of the event in sample frames, counted from the start of the block.
    int32_t deltaFrames;
    int32_t flags;
    char data[16];
};

struct VstMidiEvent {
    int32_t type;
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    int32_t noteLength;
    int32_t noteOffset;
    // Raw MIDI bytes. Where char is signed, the status byte 0x90 reads as -112, so mask with 0xFF
    // before comparing.
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

// Loop up to numEvents, not to the declared array length, which says nothing about how many
// entries follow.
struct VstEvents {
    int32_t numEvents;
    intptr_t reserved;
    VstEvent* events[2]; // hosts allocate numEvents entries
};

// Some fields mean something only when their bit is set in flags, as kTimeTempoValid is for tempo.
struct VstTimeInfo {
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    int32_t smpteOffset;
    int32_t smpteFrameRate;
    int32_t samplesToNextClock;
    int32_t flags;
};

// The order is top, left, bottom, right, unlike the Win32 RECT, which starts with left. Width is
// right - left.
struct ERect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

#if defined(_WIN32)
#pragma pack(pop)
#endif

// With 8-byte pointers the fields end at 8, 40, 64 (after padding), 80, 96, 112, 120 and 136, and
// the 56 spare bytes make 192. Other pointer sizes pass unchecked.
static_assert(sizeof(void*) != 8 || sizeof(AEffect) == 192, "AEffect must match the host's layout");
static_assert(sizeof(VstMidiEvent) == 32, "VstMidiEvent must match the host's layout");
// Eight doubles and six int32_t: 64 + 24 = 88, with no padding.
static_assert(sizeof(VstTimeInfo) == 88, "VstTimeInfo must match the host's layout");

namespace vst {

constexpr int32_t kEffectMagic = 0x56737450; // 'VstP'
// The version written as digits: 2400 stands for 2.4.
constexpr int32_t kVstVersion = 2400;

constexpr int32_t kMidiEventType = 1;
constexpr int32_t kSysExEventType = 6;
constexpr int32_t kRealtimeEventFlag = 1;

// AEffect::flags
constexpr int32_t kFlagHasEditor = 1 << 0;
// Flags combine as bits: an editor, replacing output and a synth give 1 + 16 + 256 = 273.
constexpr int32_t kFlagCanReplacing = 1 << 4;
constexpr int32_t kFlagProgramChunks = 1 << 5;
constexpr int32_t kFlagIsSynth = 1 << 8;
constexpr int32_t kFlagNoSoundInStop = 1 << 9;
constexpr int32_t kFlagCanDoubleReplacing = 1 << 12;

// VstTimeInfo flags and request bits
constexpr int32_t kTimeTransportPlaying = 1 << 1;
// Used twice: in the filter of getTimeInfo to ask for a field, and in the returned flags to see
// whether the host supplied it. Asking for position and tempo gives 512 + 1024 = 1536.
constexpr int32_t kTimePpqPosValid = 1 << 9;
constexpr int32_t kTimeTempoValid = 1 << 10;

constexpr int32_t kPlugCategorySynth = 2;

// Text limits, each plus the terminating zero.
constexpr int kMaxProgramNameLength = 24;
constexpr int kMaxParameterTextLength = 8;
constexpr int kMaxEffectNameLength = 32;
constexpr int kMaxVendorStringLength = 64;
constexpr int kMaxProductStringLength = 64;

// Plug-in dispatcher opcodes.
enum PluginOpcode : int32_t {
    // Values are spelled out because the numbering has gaps, such as the one between 8 and 10.
    kPlugOpen = 0,
    // The last call for an instance: dispatchEffect deletes the object once it has been handled.
    kPlugClose = 1,
    kPlugSetProgram = 2,
    kPlugGetProgram = 3,
    kPlugSetProgramName = 4,
    kPlugGetProgramName = 5,
    kPlugGetParamLabel = 6,
    kPlugGetParamDisplay = 7,
    kPlugGetParamName = 8,
    kPlugSetSampleRate = 10,
    kPlugSetBlockSize = 11,
    // A nonzero value resumes the plug-in, zero suspends it.
    kPlugMainsChanged = 12,
    kPlugEditGetRect = 13,
    kPlugEditOpen = 14,
    kPlugEditClose = 15,
    kPlugEditIdle = 19,
    kPlugGetChunk = 23,
    kPlugSetChunk = 24,
    kPlugProcessEvents = 25,
    kPlugCanBeAutomated = 26,
    kPlugString2Parameter = 27,
    kPlugGetProgramNameIndexed = 29,
    kPlugGetInputProperties = 33,
    kPlugGetOutputProperties = 34,
    kPlugGetPlugCategory = 35,
    kPlugSetBypass = 44,
    kPlugGetEffectName = 45,
    kPlugGetVendorString = 47,
    kPlugGetProductString = 48,
    kPlugGetVendorVersion = 49,
    kPlugVendorSpecific = 50,
    kPlugCanDo = 51,
    kPlugGetTailSize = 52,
    kPlugIdle = 53,
    kPlugGetParameterProperties = 56,
    kPlugGetVstVersion = 58,
    kPlugEditKeyDown = 59,
    kPlugEditKeyUp = 60,
    kPlugSetEditKnobMode = 61,
    kPlugGetMidiProgramName = 62,
    kPlugGetCurrentMidiProgram = 63,
    kPlugGetMidiProgramCategory = 64,
    kPlugHasMidiProgramsChanged = 65,
    kPlugGetMidiKeyName = 66,
    kPlugBeginSetProgram = 67,
    kPlugEndSetProgram = 68,
    kPlugGetSpeakerArrangement = 69,
    kPlugStartProcess = 71,
    kPlugStopProcess = 72,
    kPlugSetTotalSampleToProcess = 73,
    kPlugSetProcessPrecision = 77,
    kPlugGetNumMidiInputChannels = 78,
    kPlugGetNumMidiOutputChannels = 79,
};

// Host callback opcodes.
enum HostOpcode : int32_t {
    // These numbers overlap those of PluginOpcode: 1 closes a plug-in but asks a host for its
    // version, so the two sets must not be mixed.
    kHostAutomate = 0,
    // Also sent with a null effect before any instance exists; createForHost takes an answer of 0
    // as a reason to create none.
    kHostVersion = 1,
    kHostCurrentId = 2,
    kHostIdle = 3,
    kHostGetTime = 7,
    kHostProcessEvents = 8,
    kHostIOChanged = 13,
    kHostSizeWindow = 15,
    kHostGetSampleRate = 16,
    kHostGetBlockSize = 17,
    kHostGetCurrentProcessLevel = 23,
    kHostGetVendorString = 32,
    kHostGetProductString = 33,
    kHostGetVendorVersion = 34,
    kHostCanDo = 37,
    kHostUpdateDisplay = 42,
    kHostBeginEdit = 43,
    kHostEndEdit = 44,
};

} // namespace vst
