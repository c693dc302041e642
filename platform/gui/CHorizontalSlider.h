#pragma once

#include "platform/gui/CControl.h"

namespace VSTGUI {

// Slider styles: kLeft puts the value 0 at the left end; the slider adds kHorizontal itself.
constexpr int32_t kHorizontal = 1 << 0;
constexpr int32_t kLeft = 1 << 3;

// A handle bitmap that moves along a line: its left edge goes from the lowest to the highest
// position (window pixels) as the value goes from 0 to 1. A click puts the handle's centre under
// the mouse, and dragging moves it.
class CHorizontalSlider : public CControl {
public:
    CHorizontalSlider(const CRect& size, CControlListener* listener, int32_t tag, CCoord lowestPosition,
                      CCoord highestPosition, CBitmap* handle, CBitmap* background, const CPoint& offset = {},
                      int32_t style = kLeft);
    CHorizontalSlider(const CHorizontalSlider& other);
    ~CHorizontalSlider() override;

    void draw(CDrawContext* context) override;
    int32_t onMouseDown(CPoint& where, const long& buttons) override;
    int32_t onMouseUp(CPoint& where, const long& buttons) override;
    int32_t onMouseMoved(CPoint& where, const long& buttons) override;

    // The handle's left edge for a value, in window pixels.
    CCoord handleLeft(float forValue) const;
    // The value whose handle centre lies under the point.
    float valueAt(const CPoint& where) const;
    int32_t getStyle() const { return style; }
    CBitmap* getHandleBitmap() const { return handle; }

    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CHorizontalSlider(*this); }

private:
    CCoord lowestPosition;
    CCoord highestPosition;
    CBitmap* handle;
    CPoint offset;
    int32_t style;
};

} // namespace VSTGUI
