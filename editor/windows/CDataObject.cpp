/*
 * Serves stored memory blocks to a drop target during an OLE drag. CreateDataObject copies the
 * format and medium records into two parallel arrays, where one index names a pair. A request goes
 * through LookupFormatEtc to an index, and GetData answers with a DupMem copy of that block, so
 * the stored one stays whole for the next request. Writing, notifications and rendering into a
 * caller's medium are refused.
 */
#include "editor/windows/CDataObject.h"

#include "editor/windows/CEnumFormatEtc.h"

#include <cstring>
#include <new>

namespace VSTGUI {

HGLOBAL DupMem(HGLOBAL block) {
    const SIZE_T size = GlobalSize(block);
    void* source = GlobalLock(block);
    if (source == nullptr) {
        return nullptr;
    }
    void* copy = GlobalAlloc(GMEM_FIXED, size);
    if (copy != nullptr) {
        std::memcpy(copy, source, size);
    }
    GlobalUnlock(block);
    return copy;
}

HRESULT CreateDataObject(const FORMATETC* formats, const STGMEDIUM* media, UINT count, IDataObject** out) {
    if (out == nullptr || (count > 0 && (formats == nullptr || media == nullptr))) {
        return E_INVALIDARG;
    }
    *out = nullptr;
    // A count of zero still allocates one element, so a null pointer can only mean that memory ran
    // out.
    auto* formatCopies = new (std::nothrow) FORMATETC[count > 0 ? count : 1];
    auto* mediumCopies = new (std::nothrow) STGMEDIUM[count > 0 ? count : 1];
    CDataObject* object = nullptr;
    if (formatCopies != nullptr && mediumCopies != nullptr) {
        object = new (std::nothrow) CDataObject(formatCopies, mediumCopies, count);
    }
    // The object would have taken over both arrays. Without it they are still this function's to
    // delete, and delete[] accepts a null one.
    if (object == nullptr) {
        delete[] formatCopies;
        delete[] mediumCopies;
        return E_OUTOFMEMORY;
    }
    // The object already holds these same arrays, so filling them now fills the object. A ptd
    // still points at the creator's device record.
    for (UINT i = 0; i < count; ++i) {
        formatCopies[i] = formats[i];
        mediumCopies[i] = media[i];
    }
    *out = object;
    return S_OK;
}

CDataObject::~CDataObject() {
    if (mediaOwned) {
        for (UINT i = 0; i < formatCount; ++i) {
            if (media[i].tymed == TYMED_HGLOBAL && media[i].hGlobal != nullptr) {
                GlobalFree(media[i].hGlobal);
            }
        }
    }
    delete[] formats;
    delete[] media;
    OutputDebugStringA("oof\n"); // the system's only trace
}

int CDataObject::LookupFormatEtc(const FORMATETC* format) const {
    for (UINT i = 0; i < formatCount; ++i) {
        // A target that asks for TYMED_HGLOBAL | TYMED_ISTREAM still finds a block stored as
        // TYMED_HGLOBAL, because one shared bit is enough. lindex and ptd play no part in the
        // match.
        if ((formats[i].tymed & format->tymed) != 0 && formats[i].cfFormat == format->cfFormat &&
            formats[i].dwAspect == format->dwAspect) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

HRESULT CDataObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
    if (format == nullptr || medium == nullptr) {
        return E_INVALIDARG;
    }
    const int found = LookupFormatEtc(format);
    if (found < 0) {
        return DV_E_FORMATETC;
    }
    medium->tymed = formats[found].tymed;
    medium->pUnkForRelease = nullptr;
    if (formats[found].tymed != TYMED_HGLOBAL) {
        return DV_E_FORMATETC;
    }
    medium->hGlobal = DupMem(media[found].hGlobal);
    return medium->hGlobal != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT CDataObject::GetDataHere(FORMATETC*, STGMEDIUM*) {
    return DV_E_FORMATETC;
}

HRESULT CDataObject::QueryGetData(FORMATETC* format) {
    if (format == nullptr) {
        return E_INVALIDARG;
    }
    return LookupFormatEtc(format) >= 0 ? S_OK : DV_E_FORMATETC;
}

HRESULT CDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) {
    if (out != nullptr) {
        out->ptd = nullptr;
    }
    return E_NOTIMPL;
}

HRESULT CDataObject::SetData(FORMATETC*, STGMEDIUM*, BOOL) {
    return E_NOTIMPL;
}

HRESULT CDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) {
    if (direction != DATADIR_GET) {
        return E_NOTIMPL;
    }
    // An object without formats gives E_INVALIDARG here, as the enumerator refuses an empty list.
    return CreateEnumFormatEtc(formatCount, formats, out);
}

HRESULT CDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) {
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT CDataObject::DUnadvise(DWORD) {
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT CDataObject::EnumDAdvise(IEnumSTATDATA**) {
    return OLE_E_ADVISENOTSUPPORTED;
}

} // namespace VSTGUI
