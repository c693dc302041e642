#pragma once

#include <cstdint>

namespace VSTGUI {

// What a frame asks of the editor that owns it: the edit gestures of its controls.
class VSTGUIEditorInterface {
public:
    virtual ~VSTGUIEditorInterface() = default;
    virtual void beginEdit(int32_t tag) = 0;
    virtual void endEdit(int32_t tag) = 0;
};

} // namespace VSTGUI
