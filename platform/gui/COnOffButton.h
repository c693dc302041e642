#pragma once

#include "platform/gui/CControl.h"

namespace VSTGUI {

// A switch: a click flips its value between 0 and 1. It is on at 1 only, and shows the upper half
// of its bitmap while off, the lower half while on.
class COnOffButton : public CControl {
public:
    COnOffButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                 int32_t style = 0);
    COnOffButton(const COnOffButton& other) = default;

    bool isOn() const { return getValue() >= 1.0f; }
    void draw(CDrawContext* context) override;
    int32_t onMouseDown(CPoint& where, const long& buttons) override;
    int32_t getStyle() const { return style; }

    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new COnOffButton(*this); }

private:
    int32_t style;
};

} // namespace VSTGUI
