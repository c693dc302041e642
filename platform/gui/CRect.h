#pragma once

#include <cstdint>

namespace VSTGUI {

using CCoord = int32_t;

// A position in window pixels: h to the right, v down.
struct CPoint {
    CCoord h = 0;
    CCoord v = 0;
};

// A rectangle in window pixels; right and bottom lie just outside it.
struct CRect {
    CCoord left = 0;
    CCoord top = 0;
    CCoord right = 0;
    CCoord bottom = 0;

    CCoord width() const { return right - left; }
    CCoord height() const { return bottom - top; }
    bool pointInside(const CPoint& where) const {
        return where.h >= left && where.h < right && where.v >= top && where.v < bottom;
    }
    CRect& offset(CCoord dh, CCoord dv) {
        left += dh;
        right += dh;
        top += dv;
        bottom += dv;
        return *this;
    }
    bool operator==(const CRect&) const = default;
};

// A colour; GDI draws it opaque whatever its alpha.
struct CColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;
    bool operator==(const CColor&) const = default;
};

// The colour of the bitmap pixels that are not drawn: the bitmaps are 24-bit, without alpha.
constexpr CColor kTransparentKey{255, 0, 255, 255};

} // namespace VSTGUI
