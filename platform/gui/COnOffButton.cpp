/*
 * Flips the value inside the mouse press itself, with the edit gesture opened and closed around
 * the change, so no release is awaited.
 */
#include "platform/gui/COnOffButton.h"

#include "platform/gui/CBitmap.h"

#include <cstring>

namespace VSTGUI {

COnOffButton::COnOffButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                           int32_t style)
    : CControl(size, listener, tag, background), style(style) {}

void COnOffButton::draw(CDrawContext* context) {
    if (background != nullptr) {
        // With a bitmap 40 high, the source starts at row 20 while on and at row 0 while off.
        background->draw(context, size, CPoint{0, isOn() ? background->getHeight() / 2 : 0});
    }
}

int32_t COnOffButton::onMouseDown(CPoint& where, const long& buttons) {
    const int32_t result = startGesture(buttons);
    if (result == kMouseEventNotHandled) {
        return result;
    }
    if (result == kMouseEventHandled) {
        changeValue(isOn() ? 0.0f : 1.0f);
        endGesture();
    }
    // Also reached when the listener took a modifier click, which leaves the value unchanged.
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool COnOffButton::isTypeOf(const char* name) const {
    return std::strcmp(name, "COnOffButton") == 0 || CControl::isTypeOf(name);
}

} // namespace VSTGUI
