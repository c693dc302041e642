/*
 * Finds the module through the address of kitModule itself, leaving the module's reference count
 * unchanged.
 */
#include "platform/gui/windows/KitModule.h"

namespace VSTGUI {

HINSTANCE kitModule() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&kitModule), &module);
    return module;
}

} // namespace VSTGUI
