/*
 * Wraps the dl calls and passes the system's handle itself off as a SharedLibrary pointer, so that
 * type needs no definition here.
 */
#include "../SharedLibrary.h"

#include <dlfcn.h>

namespace {
const char* errorText = "";
}

namespace os {

SharedLibrary* loadLibrary(const char* path) {
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // dlerror forgets the error once asked, so its answer is kept; a later successful load
        // leaves it in place.
        errorText = dlerror();
    }
    return static_cast<SharedLibrary*>(handle);
}

void* findSymbol(SharedLibrary* library, const char* name) {
    return dlsym(library, name);
}

void unloadLibrary(SharedLibrary* library) {
    if (library != nullptr) {
        dlclose(library);
    }
}

const char* lastLibraryError() {
    return errorText;
}

} // namespace os
