#pragma once

#include "editor/COwnedTextDisplay.h"

#include <atomic>
#include <cstddef>

namespace VSTGUI {

// The drag box: a text view from which the loaded pattern file is dragged to the host as a shell
// file list. The riff player hands it the path on the audio thread while a drag on the GUI thread
// may read it, so both copy the path under a short spin lock held only for the copy.
class CCustomTextLabel : public COwnedTextDisplay {
public:
    static constexpr int32_t kDragFileSize = 2112;

    using COwnedTextDisplay::COwnedTextDisplay;
    CCustomTextLabel(const CCustomTextLabel& other) : COwnedTextDisplay(other) {} // the path stays behind

    // A left press drags the file (Windows), then starts and ends the box's edit gesture; other
    // buttons are not handled.
    int32_t onMouseDown(CPoint& where, const long& buttons) override;
    int32_t onMouseUp(CPoint& where, const long& buttons) override;

    // Copies at most kDragFileSize - 1 characters of the path.
    void setDragFile(const char* path);
    // Copies the path into the buffer and answers its length.
    std::size_t copyDragFile(char (&path)[kDragFileSize]) const;

    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CCustomTextLabel(*this); }

    // Written through setDragFile only; read in place only on the thread that writes it.
    char dragFile[kDragFileSize] = {};

private:
    // Offers the path to a drop target and returns when the drag ends (the system's part).
    void dragOut();
    // Gives up the mouse capture that the frame's window took for the press.
    static void releaseMouse();
    void lockPath() const;
    void unlockPath() const { pathLock.clear(std::memory_order_release); }

    mutable std::atomic_flag pathLock = ATOMIC_FLAG_INIT;
};

} // namespace VSTGUI
