/*
 * Keeps a text in a fixed buffer that setText, getText and the copy constructor reach under one
 * spin lock. Drawing works on a local copy, so the lock is not held while it draws.
 */
#include "platform/gui/CTextLabel.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace VSTGUI {

CTextLabel::CTextLabel(const CRect& size, const char* text, CBitmap* background, int32_t style)
    : CParamDisplay(size, background, style) {
    setText(text);
}

CTextLabel::CTextLabel(const CTextLabel& other) : CParamDisplay(other) {
    // Goes through getText so that the other label's lock guards the read.
    char copy[kTextCapacity];
    other.getText(copy, kTextCapacity);
    setText(copy);
}

void CTextLabel::lock() const {
    while (textLock.test_and_set(std::memory_order_acquire)) {
        std::this_thread::yield();
    }
}

void CTextLabel::setText(const char* newText) {
    if (newText == nullptr) {
        newText = "";
    }
    const std::size_t length = std::min(std::strlen(newText), static_cast<std::size_t>(kTextCapacity - 1));
    lock();
    // Equal over length characters is not enough: from "Gain" to "Gai" the first 3 match, but
    // text[3] is 'n', so the text changed.
    const bool changed = std::strncmp(text, newText, length) != 0 || text[length] != 0;
    if (changed) {
        std::memcpy(text, newText, length);
        text[length] = 0;
    }
    unlock();
    if (changed) {
        setDirty(true);
    }
}

void CTextLabel::getText(char* buffer, int32_t bufferSize) const {
    if (buffer == nullptr || bufferSize <= 0) {
        return;
    }
    lock();
    // One byte is kept for the final zero: size 4 turns "Gain" into "Gai".
    const std::size_t length = std::min(std::strlen(text), static_cast<std::size_t>(bufferSize - 1));
    std::memcpy(buffer, text, length);
    unlock();
    buffer[length] = 0;
}

void CTextLabel::draw(CDrawContext* context) {
    char shown[kTextCapacity];
    getText(shown, kTextCapacity);
    drawText(context, shown);
}

bool CTextLabel::isTypeOf(const char* name) const {
    return std::strcmp(name, "CTextLabel") == 0 || CParamDisplay::isTypeOf(name);
}

} // namespace VSTGUI
