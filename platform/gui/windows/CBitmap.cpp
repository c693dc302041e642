/*
 * Loads a bitmap resource by its id into a GDI handle, and deletes that handle on unload.
 */
#include "platform/gui/CBitmap.h"

#include "platform/gui/windows/KitModule.h"

namespace VSTGUI {

void CBitmap::load() {
    HANDLE image =
        LoadImageA(kitModule(), MAKEINTRESOURCEA(resourceId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    BITMAP info{};
    // On failure handle, width and height keep their former values, and an image that cannot be
    // measured is deleted.
    if (image == nullptr || GetObjectA(image, sizeof info, &info) == 0) {
        if (image != nullptr) {
            DeleteObject(image);
        }
        return;
    }
    handle = image;
    width = info.bmWidth;
    height = info.bmHeight;
}

void CBitmap::unload() {
    if (handle != nullptr) {
        DeleteObject(static_cast<HBITMAP>(handle));
        handle = nullptr;
    }
}

} // namespace VSTGUI
