/*
 * Keeps a private heap copy of a display's text and draws it. The constructors and later changes
 * go through setText, the one place that allocates, and freeText releases the copy there and at
 * destruction.
 */
#include "editor/COwnedTextDisplay.h"

#include <cstdlib>
#include <cstring>

namespace VSTGUI {

COwnedTextDisplay::COwnedTextDisplay(const CRect& size, const char* text, CBitmap* background, int32_t style)
    : CParamDisplay(size, background, style) {
    setText(text);
}

COwnedTextDisplay::COwnedTextDisplay(const COwnedTextDisplay& other) : CParamDisplay(other) {
    setText(other.getText());
}

COwnedTextDisplay::~COwnedTextDisplay() {
    freeText();
}

void COwnedTextDisplay::draw(CDrawContext* context) {
    drawText(context, text);
    setDirty(false);
}

void COwnedTextDisplay::setText(const char* newText) {
    if (newText == nullptr) {
        if (text != nullptr) {
            freeText();
            setDirty(true);
        }
        return;
    }
    // An equal text returns before anything is freed, so passing the display's own getText() keeps
    // the copy and causes no redraw.
    if (text != nullptr && std::strcmp(text, newText) == 0) {
        return;
    }
    freeText();
    const std::size_t length = std::strlen(newText);
    text = static_cast<char*>(std::malloc(length + 1));
    if (text != nullptr) {
        std::memcpy(text, newText, length + 1);
    }
    setDirty(true);
}

void COwnedTextDisplay::freeText() {
    std::free(text);
    text = nullptr;
}

} // namespace VSTGUI
