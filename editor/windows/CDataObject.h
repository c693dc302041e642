#pragma once

#include "editor/windows/ComObject.h"

#include <windows.h>

#include <objidl.h>

namespace VSTGUI {

// The data side of the drag box's drag: a list of formats, each with the medium that holds it.
// GetData hands out copies of the memory blocks, which belong to the caller. The blocks themselves
// belong to the creator unless it gives them to the object with ownMedia.
class CDataObject : public ComObject<IDataObject, IID_IDataObject> {
public:
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override;
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink,
                                      DWORD* connection) override;
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD connection) override;
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** out) override;

    // From here on the memory blocks of the media go with the object at its last Release, so that
    // a drop target that keeps the object after the drag still finds them.
    void ownMedia() { mediaOwned = true; }

private:
    friend HRESULT CreateDataObject(const FORMATETC* formats, const STGMEDIUM* media, UINT count,
                                    IDataObject** out);
    CDataObject(FORMATETC* formats, STGMEDIUM* media, UINT count)
        : formats(formats), media(media), formatCount(count) {}
    ~CDataObject() override;
    // The first stored format with the same clipboard format and aspect whose storage shares a bit
    // with the one asked for; -1 when there is none.
    int LookupFormatEtc(const FORMATETC* format) const;

    FORMATETC* formats;
    STGMEDIUM* media;
    UINT formatCount;
    bool mediaOwned = false;
};

// A new data object with copies of the records (not of the blocks that the media name).
HRESULT CreateDataObject(const FORMATETC* formats, const STGMEDIUM* media, UINT count, IDataObject** out);
// A fixed copy of a global memory block (its address serves as its handle), or none.
HGLOBAL DupMem(HGLOBAL block);

} // namespace VSTGUI
