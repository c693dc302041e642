/*
 * Keeps the text, command and edit state of a control whose visible list is a separate window
 * lying over it. The editing flag follows beginEdit and endEdit, so that closeListWindow can
 * finish a gesture still open when the window goes. Closing also gives up the focus and tells the
 * parents, and the destructor runs it with the listener already cleared.
 */
#include "editor/CListView.h"

#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"

#include <cstring>

namespace VSTGUI {

CListView::CListView(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                     int32_t style)
    : CParamDisplay(size, background, style) {
    setListener(listener);
    setTag(tag);
    setWantsFocus(true);
}

// Copies the CParamDisplay part alone; sharing the command would make both destructors delete it.
CListView::CListView(const CListView& other) : CParamDisplay(other) {}

CListView::~CListView() {
    setListener(nullptr); // nothing below reaches the editor
    closeListWindow();
    deleteFont();
    delete[] command;
}

// Takes ownership of an array made with new[], or null. The old one is freed first, so the pointer
// already held must not be passed again.
void CListView::setCommand(char* newCommand) {
    delete[] command;
    command = newCommand;
}

void CListView::draw(CDrawContext* context) {
    if (listWindow.load(std::memory_order_relaxed) != nullptr) {
        setDirty(false);
    }
}

// The list window lies over the view and takes the clicks that matter.
int32_t CListView::onMouseDown(CPoint& where, const long& buttons) {
    return (buttons & kLButton) != 0 ? kMouseDownEventHandledButDontNeedMovedOrUpEvents
                                     : kMouseEventNotHandled;
}

// The list window keeps its place and size.
void CListView::setViewSize(CRect& rect, bool invalidate) {
    CView::setViewSize(rect, invalidate);
}

void CListView::beginEdit() {
    editing = true;
    CParamDisplay::beginEdit();
}

void CListView::endEdit() {
    // Cleared before the base call, so a closeListWindow reached from there does not end the
    // gesture twice.
    editing = false;
    CParamDisplay::endEdit();
}

void CListView::setText(const char* newText) {
    if (newText == nullptr) {
        newText = "";
    }
    // Compares only what the buffer can keep, so a text that differs beyond the cut causes no
    // redraw.
    if (std::strncmp(text, newText, kTextSize - 1) == 0) {
        return;
    }
    std::strncpy(text, newText, kTextSize - 1);
    text[kTextSize - 1] = 0;
    setDirty(true);
}

// The buffer must have room for kTextSize characters, as no length is passed.
void CListView::getText(char* buffer) const {
    if (buffer != nullptr) {
        std::strcpy(buffer, text);
    }
}

bool CListView::isTypeOf(const char* name) const {
    return std::strcmp(name, "CListView") == 0 || CParamDisplay::isTypeOf(name);
}

CRect CListView::listWindowRect() {
    CRect place = size;
    for (CView* parent = getParentView(); parent != nullptr; parent = parent->getParentView()) {
        // Only parents that answer as containers shift the place: a view at left 10 in a container
        // at left 100, with a context offset of 5, ends at 115.
        if (parent->notify(this, kMsgCheckIfViewContainer) == kMessageNotified) {
            const CRect& outer = parent->getViewSize();
            place.left += outer.left;
            place.right += outer.left;
            place.top += outer.top;
            place.bottom += outer.top;
        }
    }
    if (CFrame* frame = getFrame()) {
        CDrawContext* context = frame->createDrawContext();
        place.left += context->getOffset().h;
        place.right += context->getOffset().h;
        place.top += context->getOffset().v;
        place.bottom += context->getOffset().v;
        context->forget();
    }
    return place;
}

void CListView::closeListWindow() {
    const bool hadWindow = listWindow.load(std::memory_order_relaxed) != nullptr;
    if (!hadWindow && !editing) {
        return;
    }
    CFrame* frame = getFrame();
    if (frame != nullptr && frame->getFocusView() == this) {
        frame->setFocusView(nullptr);
    }
    if (editing) {
        endEdit();
    }
    // A gesture without a window ends above, and no parent is told.
    if (!hadWindow) {
        return;
    }
    destroyWindow();
    CView* parent = getParentView() != nullptr ? getParentView() : frame;
    for (; parent != nullptr; parent = parent->getParentView()) {
        if (parent->notify(this, kMsgLooseFocus) == kMessageNotified) {
            break;
        }
    }
}

} // namespace VSTGUI
