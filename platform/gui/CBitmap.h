#pragma once

#include "platform/gui/CBaseObject.h"
#include "platform/gui/CRect.h"

namespace VSTGUI {

class CDrawContext;

// Names a bitmap resource of the plug-in module by its integer id.
struct CResourceDescription {
    explicit CResourceDescription(int32_t id) : id(id) {}
    int32_t id;
};

// A bitmap loaded from the module's resources. One that does not load has the size 0 by 0.
class CBitmap : public CBaseObject {
public:
    explicit CBitmap(const CResourceDescription& resource);
    ~CBitmap() override;

    CCoord getWidth() const { return width; }
    CCoord getHeight() const { return height; }
    int32_t getResourceId() const { return resourceId; }
    void* getHandle() const { return handle; } // the system's bitmap, none on Linux

    // The part of the bitmap from source, as big as the rectangle.
    void draw(CDrawContext* context, const CRect& rect, const CPoint& source = {});

private:
    void load();
    void unload();

    int32_t resourceId;
    CCoord width = 0;
    CCoord height = 0;
    void* handle = nullptr;
};

} // namespace VSTGUI
