#include "editor/Gui.h"

#include "platform/vst/AudioEffect.h"

Gui::Gui(AudioEffect* effect) : AEffEditor(effect) {
    effect->setEditor(this);
}

// Without a window there is no control to move or read.
void Gui::setParameter(int index, float value) {}

float Gui::getParameter(int index) {
    return 0.0f;
}

void Gui::setStateObject(StateClass* record) {
    state = record;
}

const char* Gui::getSelectedMIDIFileNameFromList() {
    return "";
}

char* Gui::getDragFile() {
    return nullptr;
}

void Gui::setDragFile(const char* path) {}
