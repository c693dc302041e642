/*
 * Walks a private list of clipboard formats for COM callers. CreateEnumFormatEtc copies the list,
 * and Next, Skip, Reset and Clone then work on that copy through one cursor. CopyFormatEtc serves
 * both on the way in and on the way out, so the list and the caller each free their own device
 * records.
 */
#include "editor/windows/CEnumFormatEtc.h"

#include <cstring>
#include <new>

namespace VSTGUI {

void CopyFormatEtc(FORMATETC* destination, const FORMATETC* source) {
    *destination = *source;
    // The assignment above has copied the source's pointer, and unless it is replaced two owners
    // would free one device record. If the allocation fails, ptd is null rather than shared.
    if (source->ptd != nullptr) {
        // A device record is as long as it says, which may be longer than its declared part.
        const DWORD bytes = source->ptd->tdSize;
        destination->ptd = static_cast<DVTARGETDEVICE*>(CoTaskMemAlloc(bytes));
        if (destination->ptd != nullptr) {
            std::memcpy(destination->ptd, source->ptd, bytes);
        }
    }
}

HRESULT CreateEnumFormatEtc(UINT count, const FORMATETC* formats, IEnumFORMATETC** out) {
    if (count == 0 || formats == nullptr || out == nullptr) {
        return E_INVALIDARG;
    }
    *out = nullptr;
    auto* copies = new (std::nothrow) FORMATETC[count];
    if (copies == nullptr) {
        return E_OUTOFMEMORY;
    }
    auto* enumerator = new (std::nothrow) CEnumFormatEtc(copies, count);
    if (enumerator == nullptr) {
        delete[] copies;
        return E_OUTOFMEMORY;
    }
    // Filling waits until the enumerator exists, so the failure path above has no device records
    // to free.
    for (UINT i = 0; i < count; ++i) {
        CopyFormatEtc(&copies[i], &formats[i]);
    }
    *out = enumerator;
    return S_OK;
}

CEnumFormatEtc::~CEnumFormatEtc() {
    for (uint32_t i = 0; i < cursor.size(); ++i) {
        CoTaskMemFree(formats[i].ptd);
    }
    delete[] formats;
}

HRESULT CEnumFormatEtc::Next(ULONG wanted, FORMATETC* out, ULONG* fetched) {
    if (wanted == 0 || out == nullptr) {
        return E_INVALIDARG;
    }
    const uint32_t taken = cursor.available(wanted);
    for (uint32_t i = 0; i < taken; ++i) {
        CopyFormatEtc(&out[i], &formats[cursor.position() + i]);
    }
    cursor.advance(taken);
    if (fetched != nullptr) {
        *fetched = taken;
    }
    return taken == wanted ? S_OK : S_FALSE;
}

HRESULT CEnumFormatEtc::Skip(ULONG n) {
    return cursor.skip(n) ? S_OK : S_FALSE;
}

HRESULT CEnumFormatEtc::Reset() {
    cursor.reset();
    return S_OK;
}

HRESULT CEnumFormatEtc::Clone(IEnumFORMATETC** out) {
    const HRESULT result = CreateEnumFormatEtc(cursor.size(), formats, out);
    if (result == S_OK) {
        // A clone carries on where this one stands: after two entries are taken, its next one is
        // index 2.
        static_cast<CEnumFormatEtc*>(*out)->cursor.setPosition(cursor.position());
    }
    return result;
}

} // namespace VSTGUI
