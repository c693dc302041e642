#pragma once

#include "editor/COwnedTextDisplay.h"

namespace VSTGUI {

// A text view that opens the maker's web page when clicked with the left button.
class CCustomTextLabel2 : public COwnedTextDisplay {
public:
    static constexpr char kMakerWebPage[] = "https://vantmoor.example/skarvolde";

    using COwnedTextDisplay::COwnedTextDisplay;

    int32_t onMouseDown(CPoint& where, const long& buttons) override;
    int32_t onMouseUp(CPoint& where, const long& buttons) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CCustomTextLabel2(*this); }

    // Opens a web page in the system's browser (nothing on Linux); a test may put its own in place.
    static void (*openWebPage)(const char* address);
};

} // namespace VSTGUI
