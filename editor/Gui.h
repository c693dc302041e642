#pragma once

#include "platform/vst/AEffEditor.h"

#include <cstdint>

struct StateClass;

// The editor object of an instrument. It exists from the instrument's construction to its
// destruction; the shell talks to it through the operations and plain members below.
class Gui : public AEffEditor {
public:
    // Attaches itself to the instrument, which deletes it.
    explicit Gui(AudioEffect* effect);

    // Instrument to editor: moves a parameter control or writes a status text.
    virtual void setParameter(int index, float value);
    float getParameter(int index);
    void setStateObject(StateClass* record);
    const char* getSelectedMIDIFileNameFromList();
    char* getDragFile();
    void setDragFile(const char* path);

    char* loadedPatternName = nullptr; // the pattern the riff player loaded last
    int32_t patternPlaying = 0;
    bool statesPushed = false;
    bool soundActive = true;

private:
    StateClass* state = nullptr;
};
