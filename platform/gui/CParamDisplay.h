#pragma once

#include "platform/gui/CControl.h"

namespace VSTGUI {

// A control that shows a text: its back colour (or background bitmap), a frame line in the frame
// colour and the text in the font colour.
class CParamDisplay : public CControl {
public:
    CParamDisplay(const CRect& size, CBitmap* background = nullptr, int32_t style = 0);
    CParamDisplay(const CParamDisplay& other);

    // Shows the value with two decimals.
    void draw(CDrawContext* context) override;
    void setBackColor(const CColor& color);
    void setFrameColor(const CColor& color);
    void setFontColor(const CColor& color);
    const CColor& getBackColor() const { return backColor; }
    const CColor& getFrameColor() const { return frameColor; }
    const CColor& getFontColor() const { return fontColor; }
    CCoord getFontSize() const { return fontSize; }
    int32_t getStyle() const { return style; }

    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CParamDisplay(*this); }

protected:
    // The back (the bitmap given, else the view's own background, else the back colour), the
    // frame line and the text.
    void drawText(CDrawContext* context, const char* text, CBitmap* newBack = nullptr);

    int32_t style;
    CColor backColor{0, 0, 0, 255};
    CColor frameColor{0, 0, 0, 255};
    CColor fontColor{255, 255, 255, 255};
    CCoord fontSize = 12;
};

} // namespace VSTGUI
