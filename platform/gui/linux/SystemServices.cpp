#include "platform/gui/SystemServices.h"

namespace VSTGUI {

// Linux has no OLE; the editor's drag and drop is a Windows service.
bool startOle() {
    return false;
}

void stopOle() {}

} // namespace VSTGUI
