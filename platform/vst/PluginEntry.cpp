// The exported entries through which a host creates an instance.

#include "platform/vst/PluginEntry.h"
#include "platform/vst/AudioEffect.h"

#ifdef _WIN32
#include <windows.h>
#define SKARVOLDE_EXPORT extern "C" __declspec(dllexport)
#else
#define SKARVOLDE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

AEffect* createForHost(audioMasterCallback host) {
    if (host == nullptr || host(nullptr, vst::kHostVersion, 0, 0, nullptr, 0.0f) == 0) {
        return nullptr;
    }
    AudioEffect* effect = createEffectInstance(host);
    return effect != nullptr ? effect->getAeffect() : nullptr;
}

} // namespace

SKARVOLDE_EXPORT AEffect* VSTPluginMain(audioMasterCallback host) {
    return createForHost(host);
}

#ifdef _WIN32

// The module handle that the editor needs for its windows and resources.
void* hInstance = nullptr;

SKARVOLDE_EXPORT AEffect* MAIN(audioMasterCallback host) {
    return createForHost(host);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        hInstance = instance;
    }
    return TRUE;
}

#else

// Older Linux hosts look for "main"; the label keeps the C++ rules on main out of the way.
SKARVOLDE_EXPORT AEffect* legacyMain(audioMasterCallback host) __asm__("main");
AEffect* legacyMain(audioMasterCallback host) {
    return createForHost(host);
}

#endif
