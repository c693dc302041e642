#pragma once

#include "platform/gui/CBaseObject.h"
#include "platform/gui/CRect.h"

namespace VSTGUI {

class CBitmap;

// Draws on a device of the system (a GDI device context on Windows; none on Linux, where drawing
// does nothing). A context made for a window gives the window's device back when it goes.
class CDrawContext : public CBaseObject {
public:
    CDrawContext(void* device, void* window = nullptr, CPoint offset = {});
    ~CDrawContext() override;

    // Where the context's origin lies in the frame.
    const CPoint& getOffset() const { return offset; }
    void* getSystemContext() const { return device; }

    void fillRect(const CRect& rect, const CColor& color);
    void frameRect(const CRect& rect, const CColor& color);
    // One line, centred in the rectangle.
    void drawString(const char* text, const CRect& rect, const CColor& color, CCoord fontSize);
    // The bitmap's part from source, of the rectangle's size, without the key-coloured pixels.
    void drawBitmap(CBitmap* bitmap, const CRect& rect, const CPoint& source);

private:
    void* device;
    void* window;
    CPoint offset;
    void* bitmapDevice = nullptr; // made on first use
    void* font = nullptr;
    CCoord fontSize = 0;
};

} // namespace VSTGUI
