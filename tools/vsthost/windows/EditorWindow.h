#pragma once

#include "platform/vst/VstAbi.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// Registers the common controls (the list view among them), as a host process does at start.
void registerCommonControls();

// The pixels of a window, top row first, each 0xRRGGBB.
struct Capture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int h, int v) const { return pixels[static_cast<std::size_t>(v) * width + h]; }
};

// Writes a 24-bit uncompressed BMP file.
bool writeBitmapFile(const Capture& capture, const std::string& path);

// A host's window for a plug-in's editor: a top-level window of the editor's size, in which the
// editor is opened; frames of the message loop with the editor's idle; mouse input posted to the
// editor's own window; the window's pixels read back through GDI.
class EditorWindow {
public:
    explicit EditorWindow(AEffect* effect);
    ~EditorWindow(); // closes the editor while it is open, then the window
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    // The editor answered its open and made a window of its own.
    bool editorOpen() const { return editor != nullptr; }
    HWND hostWindow() const { return window; }
    HWND editorWindow() const { return editor; }
    int width() const { return editorWidth; }
    int height() const { return editorHeight; }

    // Each frame handles the waiting messages and lets the editor idle.
    void runFrames(int frames);
    // Mouse input in the editor's pixels, posted to its window; runFrames delivers it. A click goes
    // to the child window under the point (the editor's list window, say), as the system sends it.
    void click(int h, int v);
    void drag(int fromH, int fromV, int toH, int toV, int steps = 8);
    Capture capture() const;
    void closeEditor();

private:
    void post(UINT message, WPARAM keys, int h, int v);
    void post(HWND target, UINT message, WPARAM keys, POINT at);

    AEffect* effect;
    HWND window = nullptr;
    HWND editor = nullptr;
    int editorWidth = 0;
    int editorHeight = 0;
};

} // namespace host
