/*
 * Gives the drawing calls empty bodies, so views run their draw code without producing pixels. The
 * constructor stores its arguments and the destructor releases nothing.
 */
#include "platform/gui/CDrawContext.h"

namespace VSTGUI {

// Linux frames have no window: their drawing goes nowhere.
CDrawContext::CDrawContext(void* device, void* window, CPoint offset)
    : device(device), window(window), offset(offset) {}

CDrawContext::~CDrawContext() = default;

void CDrawContext::fillRect(const CRect& rect, const CColor& color) {}

void CDrawContext::frameRect(const CRect& rect, const CColor& color) {}

void CDrawContext::drawString(const char* text, const CRect& rect, const CColor& color, CCoord size) {}

void CDrawContext::drawBitmap(CBitmap* bitmap, const CRect& rect, const CPoint& source) {}

} // namespace VSTGUI
