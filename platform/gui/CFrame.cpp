/*
 * Routes the mouse, the focus and redrawing for the whole window. Presses go to the modal view
 * when one is set, otherwise through the container, and the view that handled the press is kept in
 * mouseView. Idle redraws only when the frame or one of its views is dirty.
 */
#include "platform/gui/CFrame.h"

#include "platform/gui/VSTGUIEditorInterface.h"

#include <cstring>

namespace VSTGUI {

CFrame::CFrame(const CRect& size, void* parentWindow, VSTGUIEditorInterface* editor)
    : CViewContainer(size), editor(editor) {
    attached(nullptr, this);
    openWindow(parentWindow);
}

CFrame::~CFrame() {
    // Both pointers are cleared first, so nothing that runs during removeAll can reach a removed
    // view through them.
    focusView = nullptr;
    modalView = nullptr;
    removeAll();
    closeWindow();
}

void CFrame::setFocusView(CView* view) {
    CView* previous = focusView;
    // Stored before the old view is told, so looseFocus already sees the new focus; setting the
    // same view again tells nobody.
    focusView = view;
    if (previous != nullptr && previous != view) {
        previous->looseFocus();
    }
}

void CFrame::setModalView(CView* view) {
    modalView = view;
    setDirty(true);
}

void CFrame::beginEdit(int32_t tag) {
    if (editor != nullptr) {
        editor->beginEdit(tag);
    }
}

void CFrame::endEdit(int32_t tag) {
    if (editor != nullptr) {
        editor->endEdit(tag);
    }
}

void CFrame::idle() {
    if (needsRedraw()) {
        redraw();
    }
}

bool CFrame::needsRedraw() const {
    if (isDirty()) {
        return true;
    }
    for (const CView* view : views) {
        if (view->isDirty()) {
            return true;
        }
    }
    return false;
}

void CFrame::drawAll(CDrawContext* context) {
    // Cleared before drawing, so a change made while drawing marks the frame again for the next
    // idle.
    setDirty(false);
    CView::draw(context);
    drawViews(context, modalView);
    if (modalView != nullptr) {
        modalView->setDirty(false);
        modalView->draw(context);
    }
}

int32_t CFrame::onMouseDown(CPoint& where, const long& buttons) {
    // Any press drops the old focus; a control that starts a gesture takes it again in beginEdit.
    setFocusView(nullptr);
    lastMouse = where;
    if (modalView == nullptr) {
        return CViewContainer::onMouseDown(where, buttons);
    }
    mouseView = nullptr;
    const int32_t result = modalView->onMouseDown(where, buttons);
    // Other answers leave mouseView null, so the modal view is not recorded as holding the mouse.
    if (result == kMouseEventHandled) {
        mouseView = modalView;
    }
    return result;
}

int32_t CFrame::onMouseUp(CPoint& where, const long& buttons) {
    lastMouse = where;
    return CViewContainer::onMouseUp(where, buttons);
}

int32_t CFrame::onMouseMoved(CPoint& where, const long& buttons) {
    lastMouse = where;
    return CViewContainer::onMouseMoved(where, buttons);
}

void CFrame::mouseCaptureLost() {
    if (mouseView != nullptr) {
        // A copy, because onMouseUp takes a changeable reference and itself writes lastMouse.
        CPoint where = lastMouse;
        onMouseUp(where, 0);
    }
}

long CFrame::notify(CView* sender, const char* message) {
    if (message != nullptr && std::strcmp(message, kMsgLooseFocus) == 0) {
        return kMessageNotified;
    }
    return CViewContainer::notify(sender, message);
}

bool CFrame::isTypeOf(const char* name) const {
    return std::strcmp(name, "CFrame") == 0 || CViewContainer::isTypeOf(name);
}

} // namespace VSTGUI
