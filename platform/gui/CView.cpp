/*
 * Holds the state shared by all views: rectangle, background bitmap, parent links and dirty flag.
 * The mouse handlers here decline each event, so a view that wants input overrides them.
 */
#include "platform/gui/CView.h"

#include "platform/gui/CBitmap.h"

#include <cstring>

namespace VSTGUI {

const char* const kMsgCheckIfViewContainer = "kMsgCheckIfViewContainer";
const char* const kMsgLooseFocus = "kMsgLooseFocus";

CView::CView(const CRect& size) : size(size) {}

// Parent and frame are not copied: the new view belongs to no container until attached is called,
// and it starts dirty.
CView::CView(const CView& other)
    : CBaseObject(other), size(other.size), transparent(other.transparent), focusWanted(other.focusWanted) {
    // The copy's background is still null here, so this takes a reference of its own.
    setBackground(other.background);
}

CView::~CView() {
    setBackground(nullptr);
}

void CView::draw(CDrawContext* context) {
    if (background != nullptr) {
        background->draw(context, size);
    }
}

int32_t CView::onMouseDown(CPoint& where, const long& buttons) {
    return kMouseEventNotHandled;
}

int32_t CView::onMouseUp(CPoint& where, const long& buttons) {
    return kMouseEventNotHandled;
}

int32_t CView::onMouseMoved(CPoint& where, const long& buttons) {
    return kMouseEventNotHandled;
}

void CView::setViewSize(CRect& rect, bool invalidate) {
    size = rect;
    if (invalidate) {
        invalid();
    }
}

CRect& CView::getViewSize(CRect& rect) const {
    rect = size;
    return rect;
}

void CView::setBackground(CBitmap* bitmap) {
    // Setting the same bitmap again leaves its reference count and the dirty flag alone.
    if (bitmap == background) {
        return;
    }
    if (bitmap != nullptr) {
        bitmap->remember();
    }
    if (background != nullptr) {
        background->forget();
    }
    background = bitmap;
    setDirty(true);
}

void CView::attached(CView* parent, CFrame* frame) {
    parentView = parent;
    parentFrame = frame;
}

bool CView::isTypeOf(const char* name) const {
    return std::strcmp(name, "CView") == 0;
}

} // namespace VSTGUI
