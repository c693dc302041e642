/*
 * Wraps the Win32 loader calls; the module handle itself travels as the SharedLibrary pointer, so
 * nothing is allocated per library.
 */
#include "../SharedLibrary.h"

#include <cstdio>
#include <windows.h>

namespace {
// One buffer for all threads, rewritten by each failed load and left alone by a successful one.
// The message needs at most 30 + 10 characters and the terminator.
char errorText[64];
}

namespace os {

SharedLibrary* loadLibrary(const char* path) {
    HMODULE module = LoadLibraryA(path);
    if (module == nullptr) {
        std::snprintf(errorText, sizeof errorText, "LoadLibrary failed with error %lu", GetLastError());
    }
    return reinterpret_cast<SharedLibrary*>(module);
}

void* findSymbol(SharedLibrary* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(library), name));
}

void unloadLibrary(SharedLibrary* library) {
    if (library != nullptr) {
        FreeLibrary(reinterpret_cast<HMODULE>(library));
    }
}

const char* lastLibraryError() {
    return errorText;
}

} // namespace os
