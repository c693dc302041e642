#pragma once

namespace os {

// A dynamically loaded library, as a host loads a plug-in.
struct SharedLibrary;

SharedLibrary* loadLibrary(const char* path);
void* findSymbol(SharedLibrary* library, const char* name);
void unloadLibrary(SharedLibrary* library);
// Why the last load failed, for messages.
const char* lastLibraryError();

} // namespace os
