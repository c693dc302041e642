/*
 * Lets a left click on a text view take the focus and open a web page through a replaceable
 * function pointer.
 */
#include "editor/CCustomTextLabel2.h"

#include <cstring>

namespace VSTGUI {

int32_t CCustomTextLabel2::onMouseDown(CPoint& where, const long& buttons) {
    if ((buttons & kLButton) == 0) {
        return kMouseEventNotHandled;
    }
    takeFocus();
    openWebPage(kMakerWebPage);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

// The press has done the work, so a release is only marked as handled.
int32_t CCustomTextLabel2::onMouseUp(CPoint& where, const long& buttons) {
    return kMouseEventHandled;
}

bool CCustomTextLabel2::isTypeOf(const char* name) const {
    return std::strcmp(name, "CCustomTextLabel2") == 0 || CParamDisplay::isTypeOf(name);
}

} // namespace VSTGUI
