#pragma once

#include "platform/gui/CParamDisplay.h"

namespace VSTGUI {

// A text display that keeps a copy of its text of its own (made with malloc) and draws it on the
// display's background in its font and colours. The base of the editor's two text labels.
class COwnedTextDisplay : public CParamDisplay {
public:
    COwnedTextDisplay(const CRect& size, const char* text, CBitmap* background, int32_t style);
    COwnedTextDisplay(const COwnedTextDisplay& other);
    ~COwnedTextDisplay() override;

    void draw(CDrawContext* context) override;
    // No text frees the copy; a different text replaces it. Either marks the view for redrawing.
    void setText(const char* newText);
    const char* getText() const { return text; }
    // Frees the copy without marking the view.
    void freeText();

    char* text = nullptr;
};

} // namespace VSTGUI
