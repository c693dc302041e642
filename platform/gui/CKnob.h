#pragma once

#include "platform/gui/CControl.h"

namespace VSTGUI {

// A round control: its handle bitmap sits on a circle inside the view, 135 degrees left of the top
// at 0 and 135 degrees right of it at 1. Dragging up or to the right turns it up.
class CKnob : public CControl {
public:
    static constexpr CCoord kDragRange = 150; // pixels of drag from 0 to 1
    static constexpr CCoord kHandleInset = 3; // pixels between the handle and the view's edge

    CKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background, CBitmap* handle,
          const CPoint& offset = {});
    CKnob(const CKnob& other);
    ~CKnob() override;

    void draw(CDrawContext* context) override;
    int32_t onMouseDown(CPoint& where, const long& buttons) override;
    int32_t onMouseUp(CPoint& where, const long& buttons) override;
    int32_t onMouseMoved(CPoint& where, const long& buttons) override;

    // The top left corner of the handle bitmap for a value, in window pixels.
    CPoint handlePosition(float forValue) const;
    // Colours of a handle drawn without a bitmap.
    void setColorHandle(const CColor& color) { colorHandle = color; }
    void setColorShadowHandle(const CColor& color) { colorShadowHandle = color; }
    const CColor& getColorHandle() const { return colorHandle; }
    const CColor& getColorShadowHandle() const { return colorShadowHandle; }
    CBitmap* getHandleBitmap() const { return handle; }

    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CKnob(*this); }

private:
    CBitmap* handle;
    CPoint offset;
    CColor colorHandle{255, 255, 255, 255};
    CColor colorShadowHandle{64, 64, 64, 255};
    CPoint dragStart;
    float dragStartValue = 0.0f;
};

} // namespace VSTGUI
