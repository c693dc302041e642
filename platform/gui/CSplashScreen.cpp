/*
 * Shows or hides a bitmap by left click, with the control's value as the state. A click flips it
 * through show, which also switches the view rectangle between hot spot and display area, then
 * tells the listener.
 */
#include "platform/gui/CSplashScreen.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CFrame.h"

#include <cstring>

namespace VSTGUI {

CSplashScreen::CSplashScreen(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                             const CRect& toDisplay, const CPoint& offset)
    : CControl(size, listener, tag, background), hotSpot(size), toDisplay(toDisplay), offset(offset) {}

void CSplashScreen::draw(CDrawContext* context) {
    if (isShown() && background != nullptr) {
        // The display area gives the top left corner; the extent is the bitmap's full size.
        background->draw(context,
                         CRect{toDisplay.left, toDisplay.top, toDisplay.left + background->getWidth(),
                               toDisplay.top + background->getHeight()},
                         offset);
    }
}

int32_t CSplashScreen::onMouseDown(CPoint& where, const long& buttons) {
    if ((buttons & kLButton) == 0) {
        return kMouseEventNotHandled;
    }
    show(!isShown());
    if (listener != nullptr) {
        listener->valueChanged(this);
    }
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CSplashScreen::show(bool state) {
    setValue(state ? 1.0f : 0.0f);
    // A local copy, since setViewSize takes a non-const reference. The view size also decides
    // which clicks a container passes on.
    CRect shownSize = state ? toDisplay : hotSpot;
    setViewSize(shownSize);
    if (CFrame* frame = getFrame()) {
        frame->setModalView(state ? this : nullptr);
    }
}

bool CSplashScreen::isTypeOf(const char* name) const {
    return std::strcmp(name, "CSplashScreen") == 0 || CControl::isTypeOf(name);
}

} // namespace VSTGUI
