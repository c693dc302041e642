#pragma once

#include "platform/gui/CView.h"

#include <vector>

namespace VSTGUI {

// A view that holds views and routes the mouse to them, the last added on top.
class CViewContainer : public CView {
public:
    explicit CViewContainer(const CRect& size);
    ~CViewContainer() override;

    // Takes the view's creation reference and one of its own; removal drops both.
    virtual void addView(CView* view);
    virtual void removeAll();
    int32_t getNbViews() const { return static_cast<int32_t>(views.size()); }
    CView* getView(int32_t index) const;
    bool isChild(const CView* view) const;

    void draw(CDrawContext* context) override;
    int32_t onMouseDown(CPoint& where, const long& buttons) override;
    int32_t onMouseUp(CPoint& where, const long& buttons) override;
    int32_t onMouseMoved(CPoint& where, const long& buttons) override;
    long notify(CView* sender, const char* message) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return nullptr; } // a container with its views is not copied

protected:
    // The frame that views added here belong to.
    virtual CFrame* frameOfViews() const { return parentFrame; }
    // Draws each view that is not the one left out, clearing its dirty flag first so that a change
    // made while it draws is drawn next time.
    void drawViews(CDrawContext* context, const CView* leftOut = nullptr);

    std::vector<CView*> views;
    CView* mouseView = nullptr; // the view that asked for the moved and up events of this press
};

} // namespace VSTGUI
