#include "editor/CListView.h"

#include <cstring>

namespace VSTGUI {

CListView::CListView(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                     int32_t style)
    : CParamDisplay(size, background, style) {
    setListener(listener);
    setTag(tag);
    setWantsFocus(true);
}

CListView::CListView(const CListView& other) : CParamDisplay(other) {}

CListView::~CListView() {
    delete[] command;
}

void CListView::setCommand(char* newCommand) {
    delete[] command;
    command = newCommand;
}

void CListView::setText(const char* newText) {
    if (newText == nullptr) {
        newText = "";
    }
    if (std::strncmp(text, newText, kTextSize - 1) == 0) {
        return;
    }
    std::strncpy(text, newText, kTextSize - 1);
    text[kTextSize - 1] = 0;
    setDirty(true);
}

void CListView::getText(char* buffer) const {
    if (buffer != nullptr) {
        std::strcpy(buffer, text);
    }
}

bool CListView::isTypeOf(const char* name) const {
    return std::strcmp(name, "CListView") == 0 || CParamDisplay::isTypeOf(name);
}

} // namespace VSTGUI
