/*
 * Takes the VST 2.x opcodes first and leaves the rest to AudioEffect::dispatcher. Text queries
 * answer 1 only when the host gave a buffer and the virtual method returned true. The other
 * methods are requests to the host, sent through callHost.
 */
#include "platform/vst/AudioEffectX.h"

intptr_t AudioEffectX::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
    case vst::kPlugProcessEvents:
        return ptr != nullptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
    case vst::kPlugGetProgramNameIndexed:
        // The arguments change places: value carries the category and goes first, index the
        // program within it.
        return text != nullptr && getProgramNameIndexed(static_cast<int32_t>(value), index, text) ? 1 : 0;
    case vst::kPlugGetPlugCategory:
        return getPlugCategory();
    case vst::kPlugGetEffectName:
        return text != nullptr && getEffectName(text) ? 1 : 0;
    case vst::kPlugGetVendorString:
        return text != nullptr && getVendorString(text) ? 1 : 0;
    case vst::kPlugGetProductString:
        return text != nullptr && getProductString(text) ? 1 : 0;
    case vst::kPlugGetVendorVersion:
        return getVendorVersion();
    case vst::kPlugCanDo:
        return text != nullptr ? canDo(text) : 0;
    case vst::kPlugGetVstVersion:
        return getVstVersion();
    case vst::kPlugStartProcess:
        return startProcess();
    case vst::kPlugStopProcess:
        return stopProcess();
    default:
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

int32_t AudioEffectX::getPlugCategory() {
    // Read from the current flags, so a plug-in counts as a synth only after isSynth(true).
    return (effect.flags & vst::kFlagIsSynth) != 0 ? vst::kPlugCategorySynth : 0;
}

VstTimeInfo* AudioEffectX::getTimeInfo(int32_t filter) {
    // The filter travels in value. The host returns an address as an integer; 0, also the answer
    // without a host callback, becomes a null pointer that callers must check for.
    return reinterpret_cast<VstTimeInfo*>(callHost(vst::kHostGetTime, 0, filter));
}

bool AudioEffectX::beginEdit(int32_t index) {
    return callHost(vst::kHostBeginEdit, index) != 0;
}

bool AudioEffectX::endEdit(int32_t index) {
    return callHost(vst::kHostEndEdit, index) != 0;
}
