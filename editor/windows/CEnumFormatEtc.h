#pragma once

#include "editor/DragTransfer.h"
#include "editor/windows/ComObject.h"

#include <windows.h>

#include <objidl.h>

namespace VSTGUI {

// Hands out copies of a list of formats, one by one; lives until its last Release, apart from the
// data object that made it.
class CEnumFormatEtc : public ComObject<IEnumFORMATETC, IID_IEnumFORMATETC> {
public:
    HRESULT STDMETHODCALLTYPE Next(ULONG wanted, FORMATETC* out, ULONG* fetched) override;
    HRESULT STDMETHODCALLTYPE Skip(ULONG n) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC** out) override;

    uint32_t position() const { return cursor.position(); }

private:
    friend HRESULT CreateEnumFormatEtc(UINT count, const FORMATETC* formats, IEnumFORMATETC** out);
    CEnumFormatEtc(FORMATETC* copies, UINT count) : cursor(count), formats(copies) {}
    ~CEnumFormatEtc() override;

    EnumCursor cursor; // the next entry to hand out and the number of entries
    FORMATETC* formats;
};

// A new enumerator over copies of the formats: E_INVALIDARG without formats or out.
HRESULT CreateEnumFormatEtc(UINT count, const FORMATETC* formats, IEnumFORMATETC** out);
// Copies the record; a target device named by the source gets a copy of its own (CoTaskMemAlloc).
void CopyFormatEtc(FORMATETC* destination, const FORMATETC* source);

} // namespace VSTGUI
