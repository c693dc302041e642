/*
 * Places a handle bitmap on a circle according to the value and turns drags into value changes. A
 * press only records where the drag began and the value then; each move computes the new value
 * from that record, so rounding and clamping do not add up over a drag.
 */
#include "platform/gui/CKnob.h"

#include "platform/gui/CBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VSTGUI {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kStartAngle = -0.75 * kPi; // from the top, clockwise
constexpr double kAngleRange = 1.5 * kPi;

} // namespace

CKnob::CKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background, CBitmap* handle,
             const CPoint& offset)
    : CControl(size, listener, tag, background), handle(handle), offset(offset) {
    if (handle != nullptr) {
        handle->remember();
    }
}

CKnob::CKnob(const CKnob& other)
    : CControl(other), handle(other.handle), offset(other.offset), colorHandle(other.colorHandle),
      colorShadowHandle(other.colorShadowHandle) {
    // The copy holds its own reference to the shared bitmap, matching the forget in the
    // destructor.
    if (handle != nullptr) {
        handle->remember();
    }
}

CKnob::~CKnob() {
    if (handle != nullptr) {
        handle->forget();
    }
}

CPoint CKnob::handlePosition(float forValue) const {
    const CCoord handleWidth = handle != nullptr ? handle->getWidth() : 0;
    const CCoord handleHeight = handle != nullptr ? handle->getHeight() : 0;
    // Keeps the whole handle inside the view: a 40 by 40 view with a 6 by 6 handle gives 20 - 3 -
    // 3 = 14.
    const double radius = std::min(size.width(), size.height()) / 2.0 -
                          std::max(handleWidth, handleHeight) / 2.0 - kHandleInset;
    const double angle = kStartAngle + static_cast<double>(forValue) * kAngleRange;
    // The angle counts from the top, so sine moves sideways and cosine is subtracted because v
    // grows downwards. In that 40 by 40 view at 0, 0, the value 0.5 gives angle 0, centre 20, 6
    // and corner 17, 3.
    const double centreH = size.left + size.width() / 2.0 + radius * std::sin(angle);
    const double centreV = size.top + size.height() / 2.0 - radius * std::cos(angle);
    return CPoint{static_cast<CCoord>(std::floor(centreH - handleWidth / 2.0 + 0.5)),
                  static_cast<CCoord>(std::floor(centreV - handleHeight / 2.0 + 0.5))};
}

void CKnob::draw(CDrawContext* context) {
    if (background != nullptr) {
        background->draw(context, size, offset);
    }
    if (handle != nullptr) {
        const CPoint at = handlePosition(getValue());
        handle->draw(context, CRect{at.h, at.v, at.h + handle->getWidth(), at.v + handle->getHeight()});
    }
}

int32_t CKnob::onMouseDown(CPoint& where, const long& buttons) {
    const int32_t result = startGesture(buttons);
    if (result == kMouseEventHandled) {
        dragStart = where;
        dragStartValue = getValue();
    }
    return result;
}

int32_t CKnob::onMouseMoved(CPoint& where, const long& buttons) {
    if (!inGesture()) {
        return kMouseEventNotHandled;
    }
    // Upward and rightward pixels add up: from 0.2, a drag of 30 up and 15 right is 45 / 150 =
    // 0.3, giving 0.5. After overshooting an end, the mouse must come back by the excess before
    // the value moves again.
    const CCoord distance = (dragStart.v - where.v) + (where.h - dragStart.h);
    changeValue(dragStartValue + static_cast<float>(distance) / static_cast<float>(kDragRange));
    return kMouseEventHandled;
}

int32_t CKnob::onMouseUp(CPoint& where, const long& buttons) {
    return endGesture();
}

bool CKnob::isTypeOf(const char* name) const {
    return std::strcmp(name, "CKnob") == 0 || CControl::isTypeOf(name);
}

} // namespace VSTGUI
