/*
 * Starts and stops OLE on the calling thread.
 */
#include "platform/gui/SystemServices.h"

#include <windows.h>

#include <ole2.h>

namespace VSTGUI {

bool startOle() {
    const HRESULT result = OleInitialize(nullptr);
    // S_FALSE means OLE was already running on this thread; it needs its own stopOle too.
    return result == S_OK || result == S_FALSE;
}

void stopOle() {
    OleUninitialize();
}

} // namespace VSTGUI
