#include "editor/CListView.h"

namespace VSTGUI {

// Linux makes no list window: the list stays empty and nothing is ever chosen.
void CListView::takeFocus() {}

void CListView::armRefill() {}

void CListView::refill() {}

const char* CListView::chosenName() const {
    return nullptr;
}

void CListView::destroyWindow() {}

void CListView::deleteFont() {}

} // namespace VSTGUI
