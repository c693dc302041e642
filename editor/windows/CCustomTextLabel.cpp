/*
 * Runs the Windows side of dragging a file out of the label. dragOut packs the path from
 * copyDragFile into a CF_HDROP memory block, wraps the block in a data object and hands that, with
 * a drop source, to DoDragDrop, which returns when the drag has ended.
 */
#include "editor/CCustomTextLabel.h"

#include "editor/DragTransfer.h"
#include "editor/windows/CDataObject.h"
#include "editor/windows/CDropSource.h"

#include <windows.h>

#include <ole2.h>
#include <shlobj.h>

#include <cstddef>

namespace VSTGUI {

// The block is filled as raw bytes, not through a DROPFILES, so a header of another layout must
// stop the build.
static_assert(sizeof(DROPFILES) == kDropFilesHeaderSize && offsetof(DROPFILES, fNC) == 12 &&
              offsetof(DROPFILES, fWide) == 16);

void CCustomTextLabel::releaseMouse() {
    ReleaseCapture();
}

// The block goes with the data object: a drop target may keep the object after the drag.
void CCustomTextLabel::dragOut() {
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    releaseMouse(); // the frame's window took it when the button went down

    char path[kDragFileSize];
    const std::size_t length = copyDragFile(path);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, dropFilesSize(length));
    if (block == nullptr) {
        return;
    }
    void* bytes = GlobalLock(block);
    if (bytes == nullptr) {
        GlobalFree(block);
        return;
    }
    writeDropFiles(static_cast<unsigned char*>(bytes), path, length);
    GlobalUnlock(block);
    medium.hGlobal = block;

    IDropSource* source = nullptr;
    IDataObject* data = nullptr;
    CreateDropSource(&source);
    if (CreateDataObject(&format, &medium, 1, &data) == S_OK) {
        // From here on the last Release frees the block, and freeing it here as well would free it
        // twice. Without a data object it still belongs to this method.
        static_cast<CDataObject*>(data)->ownMedia();
    } else {
        GlobalFree(block);
    }
    if (source != nullptr && data != nullptr) {
        DWORD effect = DROPEFFECT_NONE;
        DoDragDrop(data, source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
    }
    if (data != nullptr) {
        data->Release();
    }
    if (source != nullptr) {
        source->Release();
    }
    releaseMouse();
}

} // namespace VSTGUI
