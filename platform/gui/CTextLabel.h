#pragma once

#include "platform/gui/CParamDisplay.h"

namespace VSTGUI {

// A display of a text of its own. setText may come from any thread: it copies the text under a
// short spin lock, held only for the copy, and marks the label for redrawing when it changed.
class CTextLabel : public CParamDisplay {
public:
    static constexpr int32_t kTextCapacity = 256; // longer texts are cut

    CTextLabel(const CRect& size, const char* text = nullptr, CBitmap* background = nullptr,
               int32_t style = 0);
    CTextLabel(const CTextLabel& other);

    void setText(const char* newText);
    // Copies the text into the buffer of the given size.
    void getText(char* buffer, int32_t bufferSize) const;

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CTextLabel(*this); }

private:
    void lock() const;
    void unlock() const { textLock.clear(std::memory_order_release); }

    mutable std::atomic_flag textLock = ATOMIC_FLAG_INIT;
    char text[kTextCapacity] = {};
};

} // namespace VSTGUI
