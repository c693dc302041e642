#pragma once

#include "platform/gui/CView.h"

namespace VSTGUI {

class CControl;

// Told of a control's changes by the user, and of its edit gestures.
class CControlListener {
public:
    virtual ~CControlListener() = default;
    virtual void valueChanged(CControl* control) = 0;
    // A click with modifier keys: a non-zero answer takes the click away from the control.
    virtual long controlModifierClicked(CControl* control, long buttons) = 0;
    virtual void controlBeginEdit(CControl* control) = 0;
    virtual void controlEndEdit(CControl* control) = 0;
};

// A view with a value from 0 to 1, a tag and a listener. The value may be set and read from any
// thread; a change marks the control for redrawing.
class CControl : public CView {
public:
    CControl(const CRect& size, CControlListener* listener = nullptr, int32_t tag = 0,
             CBitmap* background = nullptr);
    CControl(const CControl& other);

    // Kept within 0 to 1; a value that is no number counts as 0.
    virtual void setValue(float value);
    virtual float getValue() const { return value.load(std::memory_order_relaxed); }
    int32_t getTag() const { return tag; }
    void setTag(int32_t newTag) { tag = newTag; }
    CControlListener* getListener() const { return listener; }
    void setListener(CControlListener* newListener) { listener = newListener; }

    // The start of a gesture: the listener hears of it, the control takes the focus and the tag
    // goes through the frame to the editor. endEdit is the reverse.
    virtual void beginEdit();
    virtual void endEdit();

    bool isTypeOf(const char* name) const override;

protected:
    // A left press that the listener does not take for itself (a click with modifier keys) starts an
    // edit gesture and answers kMouseEventHandled; other presses start none.
    int32_t startGesture(const long& buttons);
    // Ends the running gesture; not handled when none runs.
    int32_t endGesture();
    bool inGesture() const { return gestureRunning; }
    // Sets the value and tells the listener when it changed.
    void changeValue(float newValue);

    CControlListener* listener;
    int32_t tag;

private:
    std::atomic<float> value{0.0f};
    bool gestureRunning = false;
};

} // namespace VSTGUI
