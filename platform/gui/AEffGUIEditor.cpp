/*
 * Registers the editor with its effect, records the host's window on open and close, and hands
 * idle time and edit gestures on. The window pointer itself is plain; the atomic flag written
 * beside it is what other threads may read.
 */
#include "platform/gui/AEffGUIEditor.h"

#include "platform/gui/CFrame.h"
#include "platform/gui/SystemServices.h"
#include "platform/vst/AudioEffectX.h"

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect), oleStarted(VSTGUI::startOle()) {
    if (effect != nullptr) {
        effect->setEditor(this);
    }
}

AEffGUIEditor::~AEffGUIEditor() {
    // Balances the startOle of the constructor, and only when that reported success.
    if (oleStarted) {
        VSTGUI::stopOle();
    }
}

bool AEffGUIEditor::getRect(ERect** rectangle) {
    if (rectangle == nullptr) {
        return false;
    }
    *rectangle = &rect;
    return true;
}

bool AEffGUIEditor::open(void* parentWindow) {
    systemWindow = parentWindow;
    windowStored.store(parentWindow != nullptr, std::memory_order_release);
    return true;
}

void AEffGUIEditor::close() {
    windowStored.store(false, std::memory_order_release);
    systemWindow = nullptr;
}

void AEffGUIEditor::idle() {
    // A call that arrives while frame->idle() still runs returns at once instead of nesting.
    if (inIdle || frame == nullptr) {
        return;
    }
    inIdle = true;
    frame->idle();
    inIdle = false;
}

void AEffGUIEditor::beginEdit(int32_t tag) {
    // The cast gives null for a null effect or another effect type, and the gesture is dropped.
    if (auto* extended = dynamic_cast<AudioEffectX*>(effect)) {
        extended->beginEdit(tag);
    }
}

void AEffGUIEditor::endEdit(int32_t tag) {
    if (auto* extended = dynamic_cast<AudioEffectX*>(effect)) {
        extended->endEdit(tag);
    }
}
