#pragma once

#include "platform/gui/CBaseObject.h"
#include "platform/gui/CRect.h"

#include <atomic>

namespace VSTGUI {

class CBitmap;
class CDrawContext;
class CFrame;

// Answers of the mouse handlers.
constexpr int32_t kMouseEventHandled = 1;
constexpr int32_t kMouseEventNotHandled = 2;
constexpr int32_t kMouseDownEventHandledButDontNeedMovedOrUpEvents = 3;

// Mouse button and modifier flags.
constexpr long kLButton = 1 << 1;
constexpr long kRButton = 1 << 2;
constexpr long kMButton = 1 << 3;
constexpr long kShift = 1 << 4;
constexpr long kControl = 1 << 5;
constexpr long kAlt = 1 << 6;

// Answers of notify.
constexpr long kMessageUnknown = 0;
constexpr long kMessageNotified = 1;

// Messages: is the receiver a view container; a view below the receiver lost its focus.
extern const char* const kMsgCheckIfViewContainer;
extern const char* const kMsgLooseFocus;

// A rectangle of the editor window that draws itself and may take mouse input. The dirty flag
// may be set from any thread; drawing happens on the GUI thread at the frame's idle.
class CView : public CBaseObject {
public:
    explicit CView(const CRect& size);
    CView(const CView& other);
    ~CView() override;

    // Draws the background bitmap, if any.
    virtual void draw(CDrawContext* context);
    virtual int32_t onMouseDown(CPoint& where, const long& buttons);
    virtual int32_t onMouseUp(CPoint& where, const long& buttons);
    virtual int32_t onMouseMoved(CPoint& where, const long& buttons);

    virtual void setDirty(bool state = true) { dirty.store(state, std::memory_order_release); }
    virtual bool isDirty() const { return dirty.load(std::memory_order_acquire); }
    // Asks for a redraw at the next idle of the frame.
    virtual void invalid() { setDirty(true); }

    virtual void setViewSize(CRect& rect, bool invalidate = true);
    virtual CRect& getViewSize(CRect& rect) const;
    const CRect& getViewSize() const { return size; }
    virtual void parentSizeChanged() {}

    virtual long notify(CView* sender, const char* message) { return kMessageUnknown; }
    virtual void looseFocus() {}
    virtual void takeFocus() {}
    bool wantsFocus() const { return focusWanted; }
    void setWantsFocus(bool state) { focusWanted = state; }

    // Holds a reference to the bitmap while it is the background.
    virtual void setBackground(CBitmap* bitmap);
    CBitmap* getBackground() const { return background; }
    virtual void setTransparency(bool state) { transparent = state; }
    bool getTransparency() const { return transparent; }

    CView* getParentView() const { return parentView; }
    CFrame* getFrame() const { return parentFrame; }
    // Set by the container that holds the view.
    void attached(CView* parent, CFrame* frame);

    virtual bool isTypeOf(const char* name) const;
    virtual CView* newCopy() const { return new CView(*this); }

protected:
    CRect size;
    CView* parentView = nullptr;
    CFrame* parentFrame = nullptr;
    CBitmap* background = nullptr;
    bool transparent = false;
    bool focusWanted = false;

private:
    std::atomic<bool> dirty{true};
};

} // namespace VSTGUI
