#pragma once

#include <windows.h>

namespace VSTGUI {

// The module that holds the kit's code and the bitmap resources: the plug-in DLL (the same
// handle as its hInstance), or a test program that links the resources itself.
HINSTANCE kitModule();

} // namespace VSTGUI
