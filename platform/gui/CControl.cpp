/*
 * Turns mouse presses into edit gestures and value changes. A derived control calls startGesture
 * on a press, changeValue while the gesture runs and endGesture on release; the listener and the
 * frame hear of the start and the end.
 */
#include "platform/gui/CControl.h"

#include "platform/gui/CFrame.h"

#include <cstring>

namespace VSTGUI {

CControl::CControl(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background)
    : CView(size), listener(listener), tag(tag) {
    setBackground(background);
}

// The copy shares listener and tag but starts outside a gesture.
CControl::CControl(const CControl& other)
    : CView(other), listener(other.listener), tag(other.tag), value(other.getValue()) {}

void CControl::setValue(float newValue) {
    // The negated test also catches NaN, which fails every ordered comparison.
    if (!(newValue >= 0.0f)) {
        newValue = 0.0f;
    } else if (newValue > 1.0f) {
        newValue = 1.0f;
    }
    // The exchange yields the old value in the same atomic step, so an equal value causes no
    // redraw.
    if (value.exchange(newValue, std::memory_order_relaxed) != newValue) {
        setDirty(true);
    }
}

void CControl::beginEdit() {
    if (listener != nullptr) {
        listener->controlBeginEdit(this);
    }
    if (CFrame* frame = getFrame()) {
        frame->setFocusView(this);
        frame->beginEdit(tag);
    }
}

void CControl::endEdit() {
    if (CFrame* frame = getFrame()) {
        frame->endEdit(tag);
    }
    if (listener != nullptr) {
        listener->controlEndEdit(this);
    }
}

int32_t CControl::startGesture(const long& buttons) {
    if ((buttons & kLButton) == 0) {
        return kMouseEventNotHandled;
    }
    if ((buttons & (kShift | kControl | kAlt)) != 0 && listener != nullptr &&
        listener->controlModifierClicked(this, buttons) != 0) {
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    beginEdit();
    gestureRunning = true;
    return kMouseEventHandled;
}

int32_t CControl::endGesture() {
    if (!gestureRunning) {
        return kMouseEventNotHandled;
    }
    // Cleared before endEdit, so a listener calling back finds no gesture running.
    gestureRunning = false;
    endEdit();
    return kMouseEventHandled;
}

void CControl::changeValue(float newValue) {
    const float before = getValue();
    setValue(newValue);
    // Compares after clamping: going from 1 to 1.3 stays at 1 and tells the listener nothing.
    if (getValue() != before && listener != nullptr) {
        listener->valueChanged(this);
    }
}

bool CControl::isTypeOf(const char* name) const {
    return std::strcmp(name, "CControl") == 0 || CView::isTypeOf(name);
}

} // namespace VSTGUI
