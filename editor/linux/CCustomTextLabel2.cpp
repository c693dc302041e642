#include "editor/CCustomTextLabel2.h"

namespace VSTGUI {

namespace {

void openNothing(const char*) {}

} // namespace

// The Linux plug-in has no editor window from which a page could be asked for.
void (*CCustomTextLabel2::openWebPage)(const char* address) = openNothing;

} // namespace VSTGUI
