#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

// A window of the test's own for the editor to open in: a real top-level window on Windows, a
// stand-in handle on Linux, where the kit makes no window.
class TestParent {
public:
#ifdef _WIN32
    TestParent()
        : handle(CreateWindowExA(0, "STATIC", "editor test", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 800,
                                 400, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr)) {
        ShowWindow(handle, SW_SHOWNOACTIVATE); // a hidden window gets no paint
    }
    ~TestParent() {
        DestroyWindow(handle);
    }
    void* window() const {
        return handle;
    }

private:
    HWND handle;
#else
    void* window() {
        return &handle;
    }

private:
    int handle = 0;
#endif
};
