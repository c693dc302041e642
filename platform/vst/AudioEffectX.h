/*
 * Extends the base effect with hooks that the dispatcher calls for the matching host opcodes.
 * Their defaults are neutral, so a plug-in overrides just what it supports. Time and edit requests
 * run the other way, from the plug-in to the host.
 */
#pragma once

#include "platform/vst/AudioEffect.h"

// The VST 2.x extensions: events, names, capabilities and the host's time information.
class AudioEffectX : public AudioEffect {
public:
    AudioEffectX(audioMasterCallback host, int32_t programCount, int32_t parameterCount)
        : AudioEffect(host, programCount, parameterCount) {}

    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;

    virtual int32_t processEvents(VstEvents* events) { return 0; }
    virtual bool getProgramNameIndexed(int32_t category, int32_t index, char* text) { return false; }
    virtual int32_t startProcess() { return 0; }
    virtual int32_t stopProcess() { return 0; }
    virtual bool getEffectName(char* name) { return false; }
    virtual bool getVendorString(char* text) { return false; }
    virtual bool getProductString(char* text) { return false; }
    virtual int32_t getVendorVersion() { return 0; }
    // In the VST interface 1 means yes, -1 no and 0 "don't know".
    virtual int32_t canDo(char* text) { return 0; }
    virtual int32_t getVstVersion() { return vst::kVstVersion; }
    virtual int32_t getPlugCategory();

    // The host's time information with the requested fields, or none.
    VstTimeInfo* getTimeInfo(int32_t filter);
    // Opens a parameter gesture: beginEdit, then setParameterAutomated for each change, then
    // endEdit with the same index.
    bool beginEdit(int32_t index);
    bool endEdit(int32_t index);
};
