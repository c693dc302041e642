/*
 * Keeps an ordered list of child views, draws them first to last and offers a press last to first,
 * so the view drawn on top is asked first. The child that answers kMouseEventHandled is remembered
 * in mouseView and gets the moves and the release of that press.
 */
#include "platform/gui/CViewContainer.h"

#include <algorithm>
#include <cstring>

namespace VSTGUI {

CViewContainer::CViewContainer(const CRect& size) : CView(size) {}

CViewContainer::~CViewContainer() {
    removeAll();
}

void CViewContainer::addView(CView* view) {
    // A view already held is ignored, so no second reference is taken for it.
    if (view == nullptr || isChild(view)) {
        return;
    }
    view->remember();
    view->attached(this, frameOfViews());
    views.push_back(view);
    setDirty(true);
}

void CViewContainer::removeAll() {
    // Cleared first, since the view it points to may be deleted below.
    mouseView = nullptr;
    std::vector<CView*> leaving;
    // The list is emptied before any view is released, so code run by a release finds no leaving
    // view in it.
    leaving.swap(views);
    for (CView* view : leaving) {
        view->attached(nullptr, nullptr);
        // One call drops the reference taken in addView, the other the creation reference.
        view->forget();
        view->forget();
    }
}

CView* CViewContainer::getView(int32_t index) const {
    return index >= 0 && index < getNbViews() ? views[static_cast<std::size_t>(index)] : nullptr;
}

bool CViewContainer::isChild(const CView* view) const {
    return std::find(views.begin(), views.end(), view) != views.end();
}

void CViewContainer::draw(CDrawContext* context) {
    CView::draw(context);
    drawViews(context);
}

void CViewContainer::drawViews(CDrawContext* context, const CView* leftOut) {
    for (CView* view : views) {
        if (view != leftOut) {
            view->setDirty(false);
            view->draw(context);
        }
    }
}

int32_t CViewContainer::onMouseDown(CPoint& where, const long& buttons) {
    mouseView = nullptr;
    for (auto view = views.rbegin(); view != views.rend(); ++view) {
        if (!(*view)->getViewSize().pointInside(where)) {
            continue;
        }
        const int32_t result = (*view)->onMouseDown(where, buttons);
        // The press falls through to the next view below at this point.
        if (result == kMouseEventNotHandled) {
            continue;
        }
        // A view that answers kMouseDownEventHandledButDontNeedMovedOrUpEvents ends the search but
        // is not remembered.
        if (result == kMouseEventHandled) {
            mouseView = *view;
        }
        return result;
    }
    return kMouseEventNotHandled;
}

int32_t CViewContainer::onMouseUp(CPoint& where, const long& buttons) {
    CView* view = mouseView;
    // Cleared before the call, so the press is already over when the handler runs.
    mouseView = nullptr;
    return view != nullptr ? view->onMouseUp(where, buttons) : kMouseEventNotHandled;
}

int32_t CViewContainer::onMouseMoved(CPoint& where, const long& buttons) {
    return mouseView != nullptr ? mouseView->onMouseMoved(where, buttons) : kMouseEventNotHandled;
}

long CViewContainer::notify(CView* sender, const char* message) {
    return message != nullptr && std::strcmp(message, kMsgCheckIfViewContainer) == 0 ? kMessageNotified
                                                                                     : kMessageUnknown;
}

bool CViewContainer::isTypeOf(const char* name) const {
    return std::strcmp(name, "CViewContainer") == 0 || CView::isTypeOf(name);
}

} // namespace VSTGUI
