#pragma once

#include "editor/DragTransfer.h"

#include <windows.h>

#include <unknwn.h>

namespace VSTGUI {

// The IUnknown part of the drag's COM objects: one interface besides IUnknown and a reference
// count; the object deletes itself at its last Release.
template <typename Interface, const IID& interfaceId> class ComObject : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        if (IsEqualIID(riid, interfaceId) || IsEqualIID(riid, IID_IUnknown)) {
            AddRef();
            *out = static_cast<Interface*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return references.add(); }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = references.drop();
        if (left == 0) {
            delete this;
        }
        return left;
    }

protected:
    ComObject() = default;
    virtual ~ComObject() = default;

private:
    RefCount references;
};

} // namespace VSTGUI
