#pragma once

#include "platform/gui/CViewContainer.h"

namespace VSTGUI {

class VSTGUIEditorInterface;

// The editor window: a view container with a child window of the host's window. It routes the
// mouse to its views, keeps the focus view, and at idle redraws itself when a view is dirty,
// through a back buffer. Deleting it removes every view and destroys its window.
class CFrame : public CViewContainer {
public:
    CFrame(const CRect& size, void* parentWindow, VSTGUIEditorInterface* editor);
    ~CFrame() override;

    void* getSystemWindow() const { return window; }
    VSTGUIEditorInterface* getEditor() const { return editor; }
    // A context for drawing on the window now; the caller forgets it.
    CDrawContext* createDrawContext();

    CView* getFocusView() const { return focusView; }
    // Tells the previous focus view that it lost the focus; the new one is not told.
    void setFocusView(CView* view);
    // A view drawn over all others that alone gets the mouse while it is set, or none.
    void setModalView(CView* view);
    CView* getModalView() const { return modalView; }

    // Edit gestures of the controls, passed to the editor with the control's tag.
    void beginEdit(int32_t tag);
    void endEdit(int32_t tag);

    // Redraws the window when a view is dirty.
    void idle();
    bool needsRedraw() const;
    // The background, every view and the modal view on top.
    void drawAll(CDrawContext* context);

    int32_t onMouseDown(CPoint& where, const long& buttons) override;
    int32_t onMouseUp(CPoint& where, const long& buttons) override;
    int32_t onMouseMoved(CPoint& where, const long& buttons) override;
    // The system took the mouse away while a button was down: the press ends where it was.
    void mouseCaptureLost();
    // Draws everything through the back buffer onto the system's device (the window's paint).
    void paint(void* device);
    long notify(CView* sender, const char* message) override;
    bool isTypeOf(const char* name) const override;

protected:
    CFrame* frameOfViews() const override { return const_cast<CFrame*>(this); }

private:
    void openWindow(void* parentWindow);
    void closeWindow();
    void redraw();

    VSTGUIEditorInterface* editor;
    void* window = nullptr;
    void* surface = nullptr; // the back buffer, made at the first paint
    CView* focusView = nullptr;
    CView* modalView = nullptr;
    CPoint lastMouse;
};

} // namespace VSTGUI
