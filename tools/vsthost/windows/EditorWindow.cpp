/*
 * Opens a plug-in's editor inside a plain window, feeds it mouse input and reads the picture back
 * as pixels that can be written to a bitmap file. The constructor makes the window and opens the
 * editor in it; click and drag merely post messages, which take effect when runFrames pumps the
 * queue. Callers therefore run frames between input and capture. The editor handle is the shared
 * state: while it is null, no idle calls, input or close request go to the plug-in.
 */
#include "tools/vsthost/windows/EditorWindow.h"

#include "tools/vsthost/VstHost.h"

#include <commctrl.h>

#include <cstdio>

namespace host {

namespace {

constexpr char kWindowClass[] = "SkarvoldeHostWindow";
// An upper limit on the wait at the end of a frame, not a fixed length: new messages end the wait
// early, so ten idle frames take about 100 ms and busy ones less.
constexpr DWORD kFrameMs = 10;

LRESULT CALLBACK hostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

void registerHostClass() {
    // Set only when registration succeeds, so a failed attempt is tried again by the next window,
    // while a second registration of the same class name is avoided.
    static bool registered = false;
    if (registered) {
        return;
    }
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = hostProcedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kWindowClass;
    registered = RegisterClassExA(&windowClass) != 0;
}

} // namespace

void registerCommonControls() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
}

bool writeBitmapFile(const Capture& capture, const std::string& path) {
    // BMP rows are padded to a multiple of 4 bytes. A width of 5 needs 15 bytes, and (15 + 3) & ~3
    // gives 16.
    const int rowSize = (capture.width * 3 + 3) & ~3;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = capture.width;
    info.biHeight = capture.height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    info.biSizeImage = static_cast<DWORD>(rowSize * capture.height);
    file.bfType = 0x4D42; // "BM"
    // The pixels follow the two headers, 14 + 40 = 54 bytes in. A 5 x 2 picture has 2 rows of 16
    // bytes, so the file size comes to 86.
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + info.biSizeImage;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        return false;
    }
    std::fwrite(&file, sizeof file, 1, out);
    std::fwrite(&info, sizeof info, 1, out);
    // One buffer serves all rows; the padding bytes at its end are never written in the loop and
    // stay zero.
    std::vector<uint8_t> row(static_cast<std::size_t>(rowSize), 0);
    for (int v = capture.height - 1; v >= 0; --v) { // bottom row first
        for (int h = 0; h < capture.width; ++h) {
            const uint32_t pixel = capture.at(h, v);
            // BMP stores blue, green, red, so the pixel 0x112233 is written as the bytes 33 22 11.
            row[h * 3] = static_cast<uint8_t>(pixel);
            row[h * 3 + 1] = static_cast<uint8_t>(pixel >> 8);
            row[h * 3 + 2] = static_cast<uint8_t>(pixel >> 16);
        }
        std::fwrite(row.data(), row.size(), 1, out);
    }
    return std::fclose(out) == 0;
}

EditorWindow::EditorWindow(AEffect* effect) : effect(effect) {
    registerCommonControls();
    registerHostClass();
    ERect* rect = nullptr;
    // The plug-in fills in a pointer to a rectangle of its own, hence the address of a pointer. If
    // it leaves it null, the size stays 0 x 0.
    dispatch(effect, vst::kPlugEditGetRect, 0, 0, &rect);
    if (rect != nullptr) {
        editorWidth = rect->right - rect->left;
        editorHeight = rect->bottom - rect->top;
    }
    RECT outer{0, 0, editorWidth, editorHeight};
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    // Grows the rectangle by the caption and borders so that the client area gets the editor's
    // size. Left and top become negative, which is why the size below is taken as differences.
    AdjustWindowRect(&outer, style, FALSE);
    window = CreateWindowExA(0, kWindowClass, "vsthost editor", style, 0, 0, outer.right - outer.left,
                             outer.bottom - outer.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window == nullptr) {
        return;
    }
    ShowWindow(window, SW_SHOWNORMAL);
    if (dispatch(effect, vst::kPlugEditOpen, 0, 0, window) != 0) {
        // The editor is taken to be the first child window the plug-in created in ours. If the
        // open is refused or no child exists, the handle stays null and editorOpen() reports
        // false.
        editor = GetWindow(window, GW_CHILD);
    }
    runFrames(2);
}

EditorWindow::~EditorWindow() {
    // The editor closes first, while its parent window still exists; destroying the parent would
    // take the child window away from under the plug-in. The last frame then clears remaining
    // messages and sends no idle, as the handle is null.
    closeEditor();
    if (window != nullptr) {
        DestroyWindow(window);
        runFrames(1);
    }
}

void EditorWindow::closeEditor() {
    if (editor != nullptr) {
        dispatch(effect, vst::kPlugEditClose);
        // Clearing the handle makes a second call do nothing, so the destructor can follow an
        // explicit close.
        editor = nullptr;
    }
}

void EditorWindow::runFrames(int frames) {
    for (int frame = 0; frame < frames; ++frame) {
        MSG message;
        // The null window takes messages for every window of this thread, including the child
        // windows the plug-in made.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (editor != nullptr) {
            dispatch(effect, vst::kPlugEditIdle);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kFrameMs, QS_ALLINPUT);
    }
}

void EditorWindow::post(UINT message, WPARAM keys, int h, int v) {
    post(editor, message, keys, POINT{h, v});
}

void EditorWindow::post(HWND target, UINT message, WPARAM keys, POINT at) {
    if (target != nullptr) {
        PostMessageA(target, message, keys, MAKELPARAM(at.x, at.y));
    }
}

void EditorWindow::click(int h, int v) {
    if (editor == nullptr) {
        return;
    }
    POINT at{h, v};
    // Looks only at direct children. A point over none of them gives the editor itself, and one
    // outside the editor gives null, which falls back to the editor below.
    HWND target = ChildWindowFromPointEx(editor, at, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
    if (target == nullptr) {
        target = editor;
    }
    // The message needs coordinates relative to its target: a click at (15, 50) on a child placed
    // at (10, 20) arrives as (5, 30).
    MapWindowPoints(editor, target, &at, 1);
    post(target, WM_LBUTTONDOWN, MK_LBUTTON, at);
    post(target, WM_LBUTTONUP, 0, at);
}

void EditorWindow::drag(int fromH, int fromV, int toH, int toV, int steps) {
    post(WM_LBUTTONDOWN, MK_LBUTTON, fromH, fromV);
    for (int step = 1; step <= steps; ++step) {
        // Multiplying before dividing keeps the integer steps even and lands the last one exactly
        // on the end point: from 0 to 100 in 8 steps gives 12, 25, 37 and so on up to 100. All of
        // it goes to the editor's window, even over a child.
        post(WM_MOUSEMOVE, MK_LBUTTON, fromH + (toH - fromH) * step / steps,
             fromV + (toV - fromV) * step / steps);
    }
    post(WM_LBUTTONUP, 0, toH, toV);
}

Capture EditorWindow::capture() const {
    Capture result;
    if (window == nullptr) {
        return result;
    }
    RECT client;
    GetClientRect(window, &client);
    result.width = client.right;
    result.height = client.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = result.width;
    info.bmiHeader.biHeight = -result.height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, result.width, result.height, screen, 0, 0, SRCCOPY);
    // GDI may batch drawing calls, so the copy has to be flushed before the bitmap's memory is
    // read directly.
    GdiFlush();
    const auto* source = static_cast<const uint32_t*>(bits);
    // Rows of 32-bit pixels need no padding, so the whole picture can be copied as one run.
    result.pixels.assign(source, source + static_cast<std::size_t>(result.width) * result.height);
    for (uint32_t& pixel : result.pixels) {
        // The top byte carries no colour and its content isn't defined, so it is cleared to keep
        // pixels comparable.
        pixel &= 0xFFFFFF;
    }
    // The bitmap has to be taken out of the device context before it can be deleted.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    return result;
}

} // namespace host
