#pragma once

#include "platform/gui/VSTGUIEditorInterface.h"
#include "platform/vst/AEffEditor.h"

#include <atomic>

namespace VSTGUI {
class CFrame;
}

// The editor binding of the kit: attaches itself to the effect, holds the editor rectangle, the
// frame and the host's window, lets the frame redraw at idle and passes edit gestures on to the
// effect. OLE is initialised on the thread that makes it, for the drag and drop of the editor.
class AEffGUIEditor : public AEffEditor, public VSTGUI::VSTGUIEditorInterface {
public:
    explicit AEffGUIEditor(AudioEffect* effect);
    ~AEffGUIEditor() override;

    bool getRect(ERect** rect) override;
    // Stores the host's window; from here on isOpen is true.
    bool open(void* parentWindow) override;
    // Clears the stored window.
    void close() override;
    // May be asked from any thread.
    bool isOpen() override { return windowStored.load(std::memory_order_acquire); }
    // Lets the frame redraw its dirty views, unless an idle pass runs already or there is no frame.
    void idle() override;
    // Values from the effect to the editor; the editor decides what they move.
    virtual void setParameter(int32_t index, float value) {}

    void beginEdit(int32_t tag) override;
    void endEdit(int32_t tag) override;

    VSTGUI::CFrame* getFrame() const { return frame; }

protected:
    ERect rect{};
    VSTGUI::CFrame* frame = nullptr;

private:
    bool oleStarted;
    bool inIdle = false;
    std::atomic<bool> windowStored{false};
};
