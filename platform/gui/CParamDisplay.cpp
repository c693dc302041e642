/*
 * Draws the value as text over a bitmap or a plain colour. draw formats the number and passes it
 * to drawText, which can also be given other text and another background. The colour setters mark
 * the view dirty, so the new colour shows at the next redraw.
 */
#include "platform/gui/CParamDisplay.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"

#include <cstdio>
#include <cstring>

namespace VSTGUI {

CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, int32_t style)
    : CControl(size, nullptr, 0, background), style(style) {}

CParamDisplay::CParamDisplay(const CParamDisplay& other)
    : CControl(other), style(other.style), backColor(other.backColor), frameColor(other.frameColor),
      fontColor(other.fontColor), fontSize(other.fontSize) {}

void CParamDisplay::draw(CDrawContext* context) {
    char text[32];
    // Two decimals, so 0.756 shows as 0.76; snprintf never writes past the buffer.
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(getValue()));
    drawText(context, text);
}

void CParamDisplay::drawText(CDrawContext* context, const char* text, CBitmap* newBack) {
    // newBack replaces the view's own background for this call only.
    CBitmap* back = newBack != nullptr ? newBack : background;
    if (back != nullptr) {
        back->draw(context, size);
    } else {
        context->fillRect(size, backColor);
    }
    context->frameRect(size, frameColor);
    // Null or empty text leaves just the background and the frame.
    if (text != nullptr && text[0] != 0) {
        context->drawString(text, size, fontColor, fontSize);
    }
}

void CParamDisplay::setBackColor(const CColor& color) {
    backColor = color;
    setDirty(true);
}

void CParamDisplay::setFrameColor(const CColor& color) {
    frameColor = color;
    setDirty(true);
}

void CParamDisplay::setFontColor(const CColor& color) {
    fontColor = color;
    setDirty(true);
}

bool CParamDisplay::isTypeOf(const char* name) const {
    return std::strcmp(name, "CParamDisplay") == 0 || CControl::isTypeOf(name);
}

} // namespace VSTGUI
