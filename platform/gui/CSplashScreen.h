#pragma once

#include "platform/gui/CControl.h"

namespace VSTGUI {

// A hot spot that draws nothing: a left click on it shows the bitmap over the display area, from
// the bitmap's offset, until the next left click on the bitmap.
class CSplashScreen : public CControl {
public:
    CSplashScreen(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                  const CRect& toDisplay, const CPoint& offset = {});
    CSplashScreen(const CSplashScreen& other) = default;

    bool isShown() const { return getValue() >= 1.0f; }
    void draw(CDrawContext* context) override;
    int32_t onMouseDown(CPoint& where, const long& buttons) override;
    const CRect& getDisplayArea() const { return toDisplay; }

    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CSplashScreen(*this); }

private:
    void show(bool state);

    CRect hotSpot;
    CRect toDisplay;
    CPoint offset;
};

} // namespace VSTGUI
