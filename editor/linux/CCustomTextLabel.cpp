#include "editor/CCustomTextLabel.h"

namespace VSTGUI {

// Linux has no system drag and drop and no mouse capture to give up.
void CCustomTextLabel::dragOut() {}

void CCustomTextLabel::releaseMouse() {}

} // namespace VSTGUI
