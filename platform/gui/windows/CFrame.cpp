/*
 * Gives a frame its child window and turns that window's messages into calls of the frame's mouse
 * and paint methods. The window carries the frame pointer in its user data, from WM_NCCREATE to
 * WM_NCDESTROY. Painting goes to a back buffer first and is then copied to the window. openWindow
 * and closeWindow keep the count of open frames, which decides when the window class is registered
 * and unregistered.
 */
#include "platform/gui/CFrame.h"

#include "platform/gui/CDrawContext.h"
#include "platform/gui/windows/KitModule.h"

#include <windowsx.h>

#include <cstdio>

namespace VSTGUI {

namespace {

// The back buffer of a frame window.
struct Surface {
    HDC device;
    HBITMAP bitmap;
    // The bitmap the device held at first, selected back before ours is deleted.
    HGDIOBJ previous;
};

// One window class per loaded module, named after it so that two copies of the plug-in in one
// process never share a window procedure; registered while frames of this module exist.
int framesOpen = 0;
char className[64];

LRESULT CALLBACK frameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

bool registerClass() {
    // Counts the caller even if registration then fails, so a failed call must be balanced by
    // unregisterClass too.
    if (framesOpen++ > 0) {
        return true;
    }
    std::snprintf(className, sizeof className, "SkarvoldeFrame%p", static_cast<void*>(kitModule()));
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = frameProcedure;
    windowClass.hInstance = kitModule();
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)); // the arrow
    windowClass.lpszClassName = className;
    return RegisterClassExA(&windowClass) != 0;
}

void unregisterClass() {
    if (--framesOpen == 0) {
        UnregisterClassA(className, kitModule());
    }
}

long buttonsOf(WPARAM keys) {
    long buttons = 0;
    if (keys & MK_LBUTTON) {
        buttons |= kLButton;
    }
    if (keys & MK_RBUTTON) {
        buttons |= kRButton;
    }
    if (keys & MK_MBUTTON) {
        buttons |= kMButton;
    }
    if (keys & MK_SHIFT) {
        buttons |= kShift;
    }
    if (keys & MK_CONTROL) {
        buttons |= kControl;
    }
    // The mouse message's key flags have no bit for Alt, so its state is asked for; a negative
    // value means it is down.
    if (GetKeyState(VK_MENU) < 0) {
        buttons |= kAlt;
    }
    return buttons;
}

LRESULT CALLBACK frameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The creation parameter is the frame that openWindow passed as this.
    if (message == WM_NCCREATE) {
        auto* creation = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* frame = reinterpret_cast<CFrame*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // Without a stored frame, as after WM_NCDESTROY, the system handles the message.
    if (frame == nullptr) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    // The macros keep the sign: with the mouse captured, positions left of or above the window are
    // negative.
    CPoint where{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC device = BeginPaint(window, &paint);
        frame->paint(device);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_PRINTCLIENT:
        frame->paint(reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_ERASEBKGND:
        // Claims the background is erased, as paint covers the whole frame; erasing first would
        // flicker.
        return 1;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // Keeps moves and the release coming to this window when the mouse leaves it.
        SetCapture(window);
        frame->onMouseDown(where, buttonsOf(wParam));
        return 0;
    case WM_MOUSEMOVE:
        frame->onMouseMoved(where, buttonsOf(wParam));
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        // Comes before ReleaseCapture, which sends WM_CAPTURECHANGED at once; the frame thus sees
        // the release before the loss of capture.
        frame->onMouseUp(where, buttonsOf(wParam));
        if (GetCapture() == window) {
            ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        // lParam is the window that gains the capture; if that is this window, nothing was lost.
        if (reinterpret_cast<HWND>(lParam) != window) {
            frame->mouseCaptureLost();
        }
        return 0;
    case WM_NCDESTROY:
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

void CFrame::openWindow(void* parentWindow) {
    if (parentWindow == nullptr || !registerClass()) {
        // Undoes the count of a failed registration; with a null parent registerClass was not
        // called, so there is nothing to undo.
        if (parentWindow != nullptr) {
            unregisterClass();
        }
        return;
    }
    window = CreateWindowExA(0, className, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                             size.left, size.top, size.width(), size.height(),
                             static_cast<HWND>(parentWindow), nullptr, kitModule(), this);
    if (window == nullptr) {
        unregisterClass();
    }
}

void CFrame::closeWindow() {
    if (surface != nullptr) {
        auto* buffer = static_cast<Surface*>(surface);
        // A bitmap cannot be deleted while selected, so the former one goes back first, then
        // bitmap and device are deleted.
        SelectObject(buffer->device, buffer->previous);
        DeleteObject(buffer->bitmap);
        DeleteDC(buffer->device);
        delete buffer;
        surface = nullptr;
    }
    if (window != nullptr) {
        // The window goes with its child windows.
        DestroyWindow(static_cast<HWND>(window));
        window = nullptr;
        // Follows DestroyWindow, because a class cannot be unregistered while a window of it
        // exists.
        unregisterClass();
    }
}

// Without a window the views are drawn nowhere, which clears their dirty flags all the same.
void CFrame::redraw() {
    if (window != nullptr) {
        InvalidateRect(static_cast<HWND>(window), nullptr, FALSE);
        // Has WM_PAINT handled now instead of when the message queue runs empty.
        UpdateWindow(static_cast<HWND>(window));
    } else {
        paint(nullptr);
    }
}

void CFrame::paint(void* target) {
    HDC device = static_cast<HDC>(target);
    if (device == nullptr) {
        CDrawContext context(nullptr);
        drawAll(&context);
        return;
    }
    if (surface == nullptr) {
        HDC buffer = CreateCompatibleDC(device);
        // Made for the target device: a new memory device is monochrome, and so would be a bitmap
        // made for it.
        HBITMAP bitmap = CreateCompatibleBitmap(device, size.width(), size.height());
        surface = new Surface{buffer, bitmap, SelectObject(buffer, bitmap)};
    }
    auto* buffer = static_cast<Surface*>(surface);
    {
        // No window is passed, so the context does not release the buffer's device. The block ends
        // its life, and frees its font, before the copy.
        CDrawContext context(buffer->device);
        drawAll(&context);
    }
    BitBlt(device, 0, 0, size.width(), size.height(), buffer->device, 0, 0, SRCCOPY);
}

CDrawContext* CFrame::createDrawContext() {
    if (window == nullptr) {
        return new CDrawContext(nullptr);
    }
    // The window goes along so that the context's destructor releases the device. The caller has
    // to delete the context.
    return new CDrawContext(GetDC(static_cast<HWND>(window)), window);
}

} // namespace VSTGUI
