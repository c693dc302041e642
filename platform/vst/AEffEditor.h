#pragma once

#include "platform/vst/VstAbi.h"

class AudioEffect;

// The editor side of a plug-in: the host asks for its rectangle, opens it in a parent window of
// its own, lets it idle and closes it. The effect deletes its attached editor when it goes.
class AEffEditor {
public:
    explicit AEffEditor(AudioEffect* effect) : effect(effect) {}
    virtual ~AEffEditor() = default;

    virtual AudioEffect* getEffect() { return effect; }
    virtual bool getRect(ERect** rect) {
        *rect = nullptr;
        return false;
    }
    virtual bool open(void* parentWindow) {
        systemWindow = parentWindow;
        return false;
    }
    virtual void close() { systemWindow = nullptr; }
    virtual bool isOpen() { return systemWindow != nullptr; }
    virtual void idle() {}
    virtual bool onKeyDown(int32_t character, int32_t virtualKey, int32_t modifiers) { return false; }
    virtual bool onKeyUp(int32_t character, int32_t virtualKey, int32_t modifiers) { return false; }
    virtual bool onWheel(float distance) { return false; }
    virtual bool setKnobMode(int32_t mode) { return false; }

protected:
    AudioEffect* effect;
    void* systemWindow = nullptr;
};
