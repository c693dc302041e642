#include "platform/gui/CBitmap.h"

#include "platform/gui/linux/ResourceSizes.h"

namespace VSTGUI {

// Linux modules carry no bitmaps: a bitmap takes the size of the resource of its id.
void CBitmap::load() {
    for (const ResourceSize& resource : resourceSizes()) {
        if (resource.id == resourceId) {
            width = resource.width;
            height = resource.height;
        }
    }
}

void CBitmap::unload() {}

} // namespace VSTGUI
