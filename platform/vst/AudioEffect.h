#pragma once

#include "platform/vst/VstAbi.h"

class AEffEditor;

// The plug-in side of the VST 2.4 interface: owns the AEffect record that the host holds and
// turns the host's dispatcher calls into the virtual operations below.
class AudioEffect {
public:
    AudioEffect(audioMasterCallback host, int32_t programCount, int32_t parameterCount);
    virtual ~AudioEffect(); // deletes the attached editor

    AEffect* getAeffect() { return &effect; }
    static AudioEffect* of(AEffect* record) { return static_cast<AudioEffect*>(record->object); }

    void setEditor(AEffEditor* attached) { editor = attached; }
    AEffEditor* getEditor() const { return editor; }

    virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(int32_t size) { blockSize = size; }
    virtual void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) = 0;
    virtual void setParameter(int32_t index, float value) {}
    virtual float getParameter(int32_t index) { return 0.0f; }
    // Sets the value through setParameter, then reports it to the host as automation.
    virtual void setParameterAutomated(int32_t index, float value);
    virtual int32_t getProgram() { return curProgram; }
    virtual void setProgram(int32_t program) { curProgram = program; }
    virtual void setProgramName(char* name) {}
    virtual void getProgramName(char* name) { name[0] = 0; }
    virtual void getParameterLabel(int32_t index, char* label) { label[0] = 0; }
    virtual void getParameterDisplay(int32_t index, char* text) { text[0] = 0; }
    virtual void getParameterName(int32_t index, char* text) { text[0] = 0; }

    float getSampleRate() const { return sampleRate; }
    int32_t getBlockSize() const { return blockSize; }
    int32_t getMasterVersion();

    void setUniqueID(int32_t id) { effect.uniqueID = id; }
    void setNumInputs(int32_t inputs) { effect.numInputs = inputs; }
    void setNumOutputs(int32_t outputs) { effect.numOutputs = outputs; }
    void canProcessReplacing(bool state) { setFlag(vst::kFlagCanReplacing, state); }
    void isSynth(bool state) { setFlag(vst::kFlagIsSynth, state); }
    void hasEditor(bool state) { setFlag(vst::kFlagHasEditor, state); }

    // Decimal texts of at most maxLength characters.
    static void float2string(float value, char* text, int32_t maxLength);
    // Nothing for 0, "-" before a negative value, "Huge!" above 99999999.
    static void int2string(float value, char* text, int32_t maxLength);

protected:
    intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);
    void setFlag(int32_t flag, bool state);

    audioMasterCallback host;
    AEffEditor* editor = nullptr;
    float sampleRate = 44100.0f;
    int32_t blockSize = 1024;
    int32_t numPrograms;
    int32_t numParams;
    int32_t curProgram = 0;
    AEffect effect;
};

// The plug-in's own factory, called by the exported entry.
AudioEffect* createEffectInstance(audioMasterCallback host);
