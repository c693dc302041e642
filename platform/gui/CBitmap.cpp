/*
 * Loads the bitmap on construction, unloads it on destruction, and leaves drawing to the context;
 * a null context draws nothing.
 */
#include "platform/gui/CBitmap.h"

#include "platform/gui/CDrawContext.h"

namespace VSTGUI {

CBitmap::CBitmap(const CResourceDescription& resource) : resourceId(resource.id) {
    load();
}

CBitmap::~CBitmap() {
    unload();
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& source) {
    if (context != nullptr) {
        context->drawBitmap(this, rect, source);
    }
}

} // namespace VSTGUI
