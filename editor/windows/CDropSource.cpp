/*
 * Decides, when OLE asks during a drag, whether it goes on, drops or is cancelled, and leaves the
 * cursors to the system.
 */
#include "editor/windows/CDropSource.h"

#include <new>

namespace VSTGUI {

HRESULT CreateDropSource(IDropSource** out) {
    if (out == nullptr) {
        return E_INVALIDARG;
    }
    *out = new (std::nothrow) CDropSource;
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT CDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState) {
    // Escape is tested first, so it cancels even when the button is released at the same moment.
    if (escapePressed) {
        return DRAGDROP_S_CANCEL;
    }
    return (keyState & MK_LBUTTON) != 0 ? S_OK : DRAGDROP_S_DROP;
}

HRESULT CDropSource::GiveFeedback(DWORD effect) {
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

} // namespace VSTGUI
