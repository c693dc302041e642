#pragma once

#include "editor/windows/ComObject.h"

#include <windows.h>

#include <ole2.h>

namespace VSTGUI {

// The source side of the drag box's drag: escape cancels, releasing the left button drops.
class CDropSource : public ComObject<IDropSource, IID_IDropSource> {
public:
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override;

private:
    friend HRESULT CreateDropSource(IDropSource** out);
    CDropSource() = default;
};

HRESULT CreateDropSource(IDropSource** out);

} // namespace VSTGUI
