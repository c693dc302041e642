#pragma once

#include "platform/gui/CParamDisplay.h"

#include <atomic>

namespace VSTGUI {

// The pattern list: a view under the native list window that shows the pattern folder.
class CListView : public CParamDisplay {
public:
    static constexpr int32_t kCommandSize = 2112;
    static constexpr int32_t kTextSize = 256;

    CListView(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background, int32_t style);
    CListView(const CListView& other);
    ~CListView() override;

    // Takes the text (allocated with new[], kCommandSize bytes) and frees the one before.
    void setCommand(char* newCommand);
    const char* getCommand() const { return command; }

    void draw(CDrawContext* context) override {} // the list window shows the list
    // Makes the list window once (the pattern-list work lands here).
    void takeFocus() override {}
    void setText(const char* newText);
    void getText(char* buffer) const;
    const char* getText() const { return text; }

    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CListView(*this); }

    char* command = nullptr;
    // Category filters: 0 hides the category. The editor may set them from the audio thread.
    std::atomic<int32_t> showRock{1};
    std::atomic<int32_t> showMetal{1};
    std::atomic<int32_t> showPop{1};
    std::atomic<int32_t> showMelody{1};
    void* listWindow = nullptr;
    void* listFont = nullptr;
    char text[kTextSize] = {};
};

} // namespace VSTGUI
