#include "editor/CCustomTextLabel.h"

#include <cstdlib>
#include <cstring>

namespace VSTGUI {

CCustomTextLabel::CCustomTextLabel(const CRect& size, const char* text, CBitmap* background, int32_t style)
    : CParamDisplay(size, background, style) {
    setText(text);
}

CCustomTextLabel::CCustomTextLabel(const CCustomTextLabel& other) : CParamDisplay(other) {
    setText(other.getText());
}

CCustomTextLabel::~CCustomTextLabel() {
    freeText();
}

void CCustomTextLabel::draw(CDrawContext* context) {
    drawText(context, text);
    setDirty(false);
}

void CCustomTextLabel::setText(const char* newText) {
    if (newText == nullptr) {
        if (text != nullptr) {
            freeText();
            setDirty(true);
        }
        return;
    }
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

void CCustomTextLabel::freeText() {
    std::free(text);
    text = nullptr;
}

bool CCustomTextLabel::isTypeOf(const char* name) const {
    return std::strcmp(name, "CCustomTextLabel") == 0 || CParamDisplay::isTypeOf(name);
}

} // namespace VSTGUI
