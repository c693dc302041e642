#pragma once

#include "platform/gui/CParamDisplay.h"

#include <atomic>

namespace VSTGUI {

// The pattern list: a view under a native list window (Windows) that shows the patterns of the
// pattern folder, hides the categories that are switched off and keeps the name last clicked or
// reached with the keys as the window's "TestProp" property.
//
// A refill is armed while the window's user data holds the view and the command ends in "init";
// the window's next paint then reads the folder. The stored names are never freed while the
// plug-in is loaded: the riff player holds on to the last one it was given.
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
    // Arms a refill after the command was renewed: the window repaints and reads the folder.
    void armRefill();

    void draw(CDrawContext* context) override;
    int32_t onMouseDown(CPoint& where, const long& buttons) override;
    void setViewSize(CRect& rect, bool invalidate = true) override;
    void parentSizeChanged() override {}
    void looseFocus() override {} // the window stays when another view takes the frame's focus
    // Makes the list window once.
    void takeFocus() override;
    // The list's edit gesture, which the editor starts when it makes the window.
    void beginEdit() override;
    void endEdit() override;
    void setText(const char* newText);
    void getText(char* buffer) const;
    const char* getText() const { return text; }

    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CListView(*this); }

    // Where the list window goes in the frame's window: the view's rectangle moved by its
    // containers and by the frame's drawing offset.
    CRect listWindowRect();
    // Ends the edit gesture and destroys the window, while the frame can still pass the end on to
    // the host; at close, before the frame's window goes with the list window in it.
    void closeListWindow();
    // The name stored at the last click or key press, or none (the audio thread asks).
    const char* chosenName() const;
    // While a refill is armed: empties the list, fills it from the pattern folder of the command
    // and disarms.
    void refill();

    char* command = nullptr;
    // Category filters: 0 hides the category. The editor may set them from the audio thread.
    std::atomic<int32_t> showRock{1};
    std::atomic<int32_t> showMetal{1};
    std::atomic<int32_t> showPop{1};
    std::atomic<int32_t> showMelody{1};
    std::atomic<void*> listWindow{nullptr}; // the audio thread reads its property
    void* listFont = nullptr;
    char text[kTextSize] = {};

private:
    // The system's side of the window.
    void destroyWindow();
    void deleteFont();

    bool editing = false;
};

} // namespace VSTGUI
