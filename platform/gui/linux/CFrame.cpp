#include "platform/gui/CFrame.h"

#include "platform/gui/CDrawContext.h"

namespace VSTGUI {

// A Linux frame has no system window; its idle paints into a context without a device, which
// clears the dirty flags as a window's paint does.
void CFrame::openWindow(void* parentWindow) {}

void CFrame::closeWindow() {}

void CFrame::redraw() {
    paint(nullptr);
}

void CFrame::paint(void* device) {
    CDrawContext context(device);
    drawAll(&context);
}

CDrawContext* CFrame::createDrawContext() {
    return new CDrawContext(nullptr);
}

} // namespace VSTGUI
