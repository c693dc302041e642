/*
 * Maps a value to the handle's left edge and a mouse position back to a value. Drawing uses
 * handleLeft, while press and drag use valueAt and pass the result to changeValue, which clamps
 * it. The handle bitmap is shared by reference count, one reference for each slider.
 */
#include "platform/gui/CHorizontalSlider.h"

#include "platform/gui/CBitmap.h"

#include <cmath>
#include <cstring>

namespace VSTGUI {

CHorizontalSlider::CHorizontalSlider(const CRect& size, CControlListener* listener, int32_t tag,
                                     CCoord lowestPosition, CCoord highestPosition, CBitmap* handle,
                                     CBitmap* background, const CPoint& offset, int32_t style)
    : CControl(size, listener, tag, background), lowestPosition(lowestPosition),
      highestPosition(highestPosition), handle(handle), offset(offset), style(style | kHorizontal) {
    if (handle != nullptr) {
        handle->remember();
    }
}

CHorizontalSlider::CHorizontalSlider(const CHorizontalSlider& other)
    : CControl(other), lowestPosition(other.lowestPosition), highestPosition(other.highestPosition),
      handle(other.handle), offset(other.offset), style(other.style) {
    // The copy shares the bitmap, so it needs a reference of its own for its destructor to drop.
    if (handle != nullptr) {
        handle->remember();
    }
}

CHorizontalSlider::~CHorizontalSlider() {
    if (handle != nullptr) {
        handle->forget();
    }
}

CCoord CHorizontalSlider::handleLeft(float forValue) const {
    const double travel = highestPosition - lowestPosition;
    // Adding 0.5 before floor rounds to the nearest pixel: with positions 10 and 100, the value
    // 0.25 gives 22.5, rounded to 23, so the left edge is 33.
    return lowestPosition + static_cast<CCoord>(std::floor(static_cast<double>(forValue) * travel + 0.5));
}

float CHorizontalSlider::valueAt(const CPoint& where) const {
    const CCoord handleWidth = handle != nullptr ? handle->getWidth() : 0;
    const CCoord travel = highestPosition - lowestPosition;
    // Equal or reversed positions leave no travel to divide by, so the value is 0.
    if (travel <= 0) {
        return 0.0f;
    }
    // Half the handle's width is taken off to centre it on the mouse: with positions 10 to 110 and
    // a handle 20 wide, a click at 70 gives left 60 and the value 0.5. Clicks beyond the ends give
    // results outside 0 to 1.
    const double left = where.h - handleWidth / 2.0;
    return static_cast<float>((left - lowestPosition) / travel);
}

void CHorizontalSlider::draw(CDrawContext* context) {
    if (background != nullptr) {
        background->draw(context, size, offset);
    }
    if (handle != nullptr) {
        const CCoord left = handleLeft(getValue());
        // The handle stands on the view's bottom edge, whatever its height.
        const CCoord top = size.bottom - handle->getHeight();
        handle->draw(context, CRect{left, top, left + handle->getWidth(), size.bottom});
    }
}

int32_t CHorizontalSlider::onMouseDown(CPoint& where, const long& buttons) {
    const int32_t result = startGesture(buttons);
    if (result == kMouseEventHandled) {
        changeValue(valueAt(where));
    }
    return result;
}

int32_t CHorizontalSlider::onMouseMoved(CPoint& where, const long& buttons) {
    if (!inGesture()) {
        return kMouseEventNotHandled;
    }
    changeValue(valueAt(where));
    return kMouseEventHandled;
}

int32_t CHorizontalSlider::onMouseUp(CPoint& where, const long& buttons) {
    return endGesture();
}

bool CHorizontalSlider::isTypeOf(const char* name) const {
    return std::strcmp(name, "CHorizontalSlider") == 0 || CControl::isTypeOf(name);
}

} // namespace VSTGUI
