#include "editor/CCustomTextLabel.h"

#include <cstring>
#include <thread>

namespace VSTGUI {

int32_t CCustomTextLabel::onMouseDown(CPoint& where, const long& buttons) {
    if ((buttons & kLButton) == 0) {
        return kMouseEventNotHandled;
    }
    // An open or close that the host makes inside the drag's message loop must not take the box
    // away under this call.
    remember();
    dragOut();
    // No up event follows this answer, so the gesture ends here.
    beginEdit();
    takeFocus();
    endEdit();
    forget();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

int32_t CCustomTextLabel::onMouseUp(CPoint& where, const long& buttons) {
    releaseMouse();
    endEdit();
    return kMouseEventHandled;
}

void CCustomTextLabel::lockPath() const {
    while (pathLock.test_and_set(std::memory_order_acquire)) {
        std::this_thread::yield();
    }
}

void CCustomTextLabel::setDragFile(const char* path) {
    if (path == nullptr) {
        return;
    }
    const std::size_t length = strnlen(path, kDragFileSize - 1);
    lockPath();
    std::memmove(dragFile, path, length);
    dragFile[length] = 0;
    unlockPath();
}

std::size_t CCustomTextLabel::copyDragFile(char (&path)[kDragFileSize]) const {
    lockPath();
    const std::size_t length = strnlen(dragFile, kDragFileSize - 1);
    std::memcpy(path, dragFile, length);
    unlockPath();
    path[length] = 0;
    return length;
}

bool CCustomTextLabel::isTypeOf(const char* name) const {
    return std::strcmp(name, "CCustomTextLabel") == 0 || CParamDisplay::isTypeOf(name);
}

} // namespace VSTGUI
