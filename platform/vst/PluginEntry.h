#pragma once

#ifdef _WIN32
// The plug-in module's handle, stored when the host loads the DLL.
extern void* hInstance;
#endif
