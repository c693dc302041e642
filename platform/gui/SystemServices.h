#pragma once

namespace VSTGUI {

// OLE on the calling thread (Windows; nothing to do elsewhere). stopOle undoes a startOle that
// answered true.
bool startOle();
void stopOle();

} // namespace VSTGUI
