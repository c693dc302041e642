/*
 * Draws through GDI on a device context handed in by the caller. Rectangles come in frame
 * coordinates and are shifted by the offset first. The font and the memory device for bitmaps are
 * made on first use, kept for later calls and freed in the destructor; without a device the
 * drawing calls do nothing.
 */
#include "platform/gui/CDrawContext.h"

#include "platform/gui/CBitmap.h"

#include <windows.h>

#include <algorithm>

namespace VSTGUI {

namespace {

COLORREF colorOf(const CColor& color) {
    return RGB(color.red, color.green, color.blue);
}

// The offset is subtracted: a left edge of 110 with offset.h 100 lands at x 10.
RECT rectOf(const CRect& rect, const CPoint& offset) {
    return RECT{rect.left - offset.h, rect.top - offset.v, rect.right - offset.h, rect.bottom - offset.v};
}

} // namespace

CDrawContext::CDrawContext(void* device, void* window, CPoint offset)
    : device(device), window(window), offset(offset) {}

CDrawContext::~CDrawContext() {
    if (bitmapDevice != nullptr) {
        DeleteDC(static_cast<HDC>(bitmapDevice));
    }
    if (font != nullptr) {
        DeleteObject(static_cast<HFONT>(font));
    }
    // The device is released just when a window came with it; otherwise it stays the caller's.
    if (window != nullptr && device != nullptr) {
        ReleaseDC(static_cast<HWND>(window), static_cast<HDC>(device));
    }
}

namespace {

// Paints the rectangle with a brush of the colour, made for the call.
template <typename Paint>
void withBrush(void* device, const CRect& rect, const CPoint& offset, const CColor& color, Paint paint) {
    if (device == nullptr) {
        return;
    }
    const RECT area = rectOf(rect, offset);
    HBRUSH brush = CreateSolidBrush(colorOf(color));
    paint(static_cast<HDC>(device), &area, brush);
    DeleteObject(brush);
}

} // namespace

void CDrawContext::fillRect(const CRect& rect, const CColor& color) {
    withBrush(device, rect, offset, color, FillRect);
}

void CDrawContext::frameRect(const CRect& rect, const CColor& color) {
    withBrush(device, rect, offset, color, FrameRect);
}

void CDrawContext::drawString(const char* text, const CRect& rect, const CColor& color, CCoord size) {
    if (device == nullptr || text == nullptr) {
        return;
    }
    HDC dc = static_cast<HDC>(device);
    // The font is made anew when the size differs from the last call's, so texts of one size share
    // it.
    if (font == nullptr || fontSize != size) {
        if (font != nullptr) {
            DeleteObject(static_cast<HFONT>(font));
        }
        // A negative height asks GDI for the character height, without the internal leading.
        font = CreateFontA(-size, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH | FF_SWISS, nullptr);
        fontSize = size;
    }
    HGDIOBJ previousFont = SelectObject(dc, static_cast<HFONT>(font));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colorOf(color));
    RECT area = rectOf(rect, offset);
    DrawTextA(dc, text, -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    // Puts the old font back, because a font must not be deleted while it is selected into a
    // device.
    SelectObject(dc, previousFont);
}

void CDrawContext::drawBitmap(CBitmap* bitmap, const CRect& rect, const CPoint& source) {
    if (device == nullptr || bitmap == nullptr || bitmap->getHandle() == nullptr) {
        return;
    }
    HDC dc = static_cast<HDC>(device);
    if (bitmapDevice == nullptr) {
        bitmapDevice = CreateCompatibleDC(dc);
    }
    HDC from = static_cast<HDC>(bitmapDevice);
    // Limits the copy to what the bitmap has right of the source point: 100 wide with source.h 30
    // leaves 70, even for a rectangle of 80. A source point past the edge gives zero or less and
    // draws nothing.
    const int width = std::min(rect.width(), bitmap->getWidth() - source.h);
    const int height = std::min(rect.height(), bitmap->getHeight() - source.v);
    if (width <= 0 || height <= 0) {
        return;
    }
    HGDIOBJ previous = SelectObject(from, static_cast<HBITMAP>(bitmap->getHandle()));
    // Source and target sizes are equal, so nothing is stretched; pixels of the key colour are
    // skipped.
    TransparentBlt(dc, rect.left - offset.h, rect.top - offset.v, width, height, from, source.h, source.v,
                   width, height, colorOf(kTransparentKey));
    // Deselected at once, since a bitmap can be selected into one device at a time.
    SelectObject(from, previous);
}

} // namespace VSTGUI
