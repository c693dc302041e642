/*
 * Points openWebPage at a function that has the Windows shell open the address with its default
 * handler.
 */
#include "editor/CCustomTextLabel2.h"

#include <windows.h>

#include <shellapi.h>

namespace VSTGUI {

namespace {

void openInBrowser(const char* address) {
    ShellExecuteA(nullptr, "open", address, nullptr, nullptr, SW_SHOWNORMAL);
}

} // namespace

void (*CCustomTextLabel2::openWebPage)(const char* address) = openInBrowser;

} // namespace VSTGUI
