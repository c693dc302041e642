#pragma once

#include "platform/gui/CParamDisplay.h"

namespace VSTGUI {

// The drag box: a text view from which the loaded pattern file is dragged to the host.
class CCustomTextLabel : public CParamDisplay {
public:
    static constexpr int32_t kDragFileSize = 2112;

    CCustomTextLabel(const CRect& size, const char* text, CBitmap* background, int32_t style);
    CCustomTextLabel(const CCustomTextLabel& other);
    ~CCustomTextLabel() override;

    // The drag of the file from onMouseDown lands with the drag-box work.
    void draw(CDrawContext* context) override;
    void setText(const char* newText);
    const char* getText() const { return text; }
    void freeText();

    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CCustomTextLabel(*this); }

    char dragFile[kDragFileSize] = {};
    char* text = nullptr;
};

} // namespace VSTGUI
