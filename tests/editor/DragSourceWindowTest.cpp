// The drag box's COM objects through their interfaces, and a real drag from the drag box onto a
// drop target window: Windows only (under wine with an X display in the test runs).
#include "editor/CCustomTextLabel.h"
#include "editor/DragTransfer.h"
#include "editor/windows/CDataObject.h"
#include "editor/windows/CDropSource.h"
#include "editor/windows/CEnumFormatEtc.h"
#include "tests/editor/EchoEffect.h"
#include "tools/vsthost/windows/EditorWindow.h"

#include <windows.h>

#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace VSTGUI;

namespace {

// A movable block with the file list of one name, as the drag makes it.
HGLOBAL fileListBlock(const std::string& path) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, dropFilesSize(path.size()));
    writeDropFiles(static_cast<unsigned char*>(GlobalLock(block)), path.data(), path.size());
    GlobalUnlock(block);
    return block;
}

std::vector<unsigned char> bytesOf(HGLOBAL block) {
    const auto* bytes = static_cast<const unsigned char*>(GlobalLock(block));
    std::vector<unsigned char> copy(bytes, bytes + GlobalSize(block));
    GlobalUnlock(block);
    return copy;
}

// The one name of a shell file list.
std::string fileNameIn(HGLOBAL block) {
    const std::vector<unsigned char> bytes = bytesOf(block);
    if (bytes.size() < 22) {
        return "<short block>";
    }
    const auto* header = reinterpret_cast<const DROPFILES*>(bytes.data());
    if (header->pFiles != 20 || header->fWide != 0) {
        return "<bad header>";
    }
    return std::string(reinterpret_cast<const char*>(bytes.data() + 20));
}

constexpr FORMATETC kFileList{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};

FORMATETC formatWith(CLIPFORMAT clipboardFormat, DWORD aspect, DWORD storage) {
    return FORMATETC{clipboardFormat, nullptr, aspect, -1, storage};
}

// Every text given to the debugger's output while it lives.
class DebugOutput {
public:
    DebugOutput() : handler(AddVectoredExceptionHandler(1, record)) { texts().clear(); }
    ~DebugOutput() { RemoveVectoredExceptionHandler(handler); }
    static std::vector<std::string>& texts() {
        static std::vector<std::string> seen;
        return seen;
    }

private:
    static LONG CALLBACK record(EXCEPTION_POINTERS* exception) {
        const EXCEPTION_RECORD* record = exception->ExceptionRecord;
        if (record->ExceptionCode == DBG_PRINTEXCEPTION_C && record->NumberParameters >= 2) {
            texts().emplace_back(reinterpret_cast<const char*>(record->ExceptionInformation[1]));
        }
        return EXCEPTION_CONTINUE_SEARCH;
    }
    void* handler;
};

class DragObjects : public ::testing::Test {
protected:
    void SetUp() override {
        block = fileListBlock(path);
        medium.tymed = TYMED_HGLOBAL;
        medium.hGlobal = block;
        FORMATETC format = kFileList;
        ASSERT_EQ(CreateDataObject(&format, &medium, 1, &data), S_OK);
    }
    void TearDown() override {
        if (data != nullptr) {
            data->Release();
        }
        GlobalFree(block);
    }

    const std::string path = "C:\\samples\\riff_patterns\\rock1.mid";
    HGLOBAL block = nullptr;
    STGMEDIUM medium{};
    IDataObject* data = nullptr;
};

} // namespace

TEST_F(DragObjects, GetDataGivesANewCopyOfTheBlockEachTime) {
    FORMATETC asked = kFileList;
    STGMEDIUM first{};
    ASSERT_EQ(data->GetData(&asked, &first), S_OK);
    STGMEDIUM second{};
    ASSERT_EQ(data->GetData(&asked, &second), S_OK);
    EXPECT_EQ(first.tymed, static_cast<DWORD>(TYMED_HGLOBAL));
    EXPECT_EQ(first.pUnkForRelease, nullptr);
    EXPECT_NE(first.hGlobal, block);
    EXPECT_NE(first.hGlobal, second.hGlobal);
    EXPECT_EQ(GlobalSize(first.hGlobal), path.size() + 22);
    EXPECT_EQ(bytesOf(first.hGlobal), bytesOf(block));
    EXPECT_EQ(bytesOf(second.hGlobal), bytesOf(block));
    const auto* header = static_cast<const DROPFILES*>(GlobalLock(first.hGlobal));
    EXPECT_EQ(header->pFiles, 20u);
    EXPECT_EQ(header->fNC, TRUE);
    EXPECT_EQ(header->fWide, FALSE);
    GlobalUnlock(first.hGlobal);
    EXPECT_EQ(fileNameIn(first.hGlobal), path);
    char name[MAX_PATH] = {};
    EXPECT_EQ(DragQueryFileA(static_cast<HDROP>(first.hGlobal), 0xFFFFFFFF, nullptr, 0), 1u);
    DragQueryFileA(static_cast<HDROP>(first.hGlobal), 0, name, sizeof name);
    EXPECT_EQ(std::string(name), path) << "the shell reads the same name";
    ReleaseStgMedium(&first);
    ReleaseStgMedium(&second);
}

TEST_F(DragObjects, OtherFormatsAspectsAndStoragesAreRefused) {
    const struct {
        FORMATETC format;
        HRESULT answer;
    } cases[] = {
        {kFileList, S_OK},
        {formatWith(CF_HDROP, DVASPECT_CONTENT, TYMED_HGLOBAL | TYMED_ISTREAM), S_OK}, // shares a bit
        {FORMATETC{CF_HDROP, nullptr, DVASPECT_CONTENT, 3, TYMED_HGLOBAL}, S_OK},      // index not compared
        {formatWith(CF_HDROP, DVASPECT_CONTENT, TYMED_ISTREAM), DV_E_FORMATETC},
        {formatWith(CF_TEXT, DVASPECT_CONTENT, TYMED_HGLOBAL), DV_E_FORMATETC},
        {formatWith(CF_HDROP, DVASPECT_ICON, TYMED_HGLOBAL), DV_E_FORMATETC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.format.cfFormat << " " << c.format.dwAspect << " " << c.format.tymed);
        FORMATETC asked = c.format;
        EXPECT_EQ(data->QueryGetData(&asked), c.answer);
        STGMEDIUM given{};
        EXPECT_EQ(data->GetData(&asked, &given), c.answer);
        if (c.answer == S_OK) {
            ReleaseStgMedium(&given);
        }
    }
    FORMATETC asked = kFileList;
    STGMEDIUM given{};
    EXPECT_EQ(data->GetDataHere(&asked, &given), DV_E_FORMATETC);
    EXPECT_EQ(data->SetData(&asked, &given, FALSE), E_NOTIMPL);
    FORMATETC canonical = kFileList;
    canonical.ptd = reinterpret_cast<DVTARGETDEVICE*>(&given);
    EXPECT_EQ(data->GetCanonicalFormatEtc(&asked, &canonical), E_NOTIMPL);
    EXPECT_EQ(canonical.ptd, nullptr);
    DWORD connection = 0;
    EXPECT_EQ(data->DAdvise(&asked, 0, nullptr, &connection), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(data->DUnadvise(connection), OLE_E_ADVISENOTSUPPORTED);
    IEnumSTATDATA* advises = nullptr;
    EXPECT_EQ(data->EnumDAdvise(&advises), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(data->GetData(nullptr, &given), E_INVALIDARG);
}

TEST_F(DragObjects, StoredStorageOtherThanMemoryIsRefused) {
    FORMATETC streamFormat = formatWith(CF_HDROP, DVASPECT_CONTENT, TYMED_ISTREAM);
    STGMEDIUM stream{};
    stream.tymed = TYMED_ISTREAM;
    IDataObject* streamed = nullptr;
    ASSERT_EQ(CreateDataObject(&streamFormat, &stream, 1, &streamed), S_OK);
    STGMEDIUM given{};
    given.pUnkForRelease = reinterpret_cast<IUnknown*>(&given);
    EXPECT_EQ(streamed->QueryGetData(&streamFormat), S_OK);
    EXPECT_EQ(streamed->GetData(&streamFormat, &given), DV_E_FORMATETC);
    EXPECT_EQ(given.tymed, static_cast<DWORD>(TYMED_ISTREAM));
    EXPECT_EQ(given.pUnkForRelease, nullptr);
    streamed->Release();
}

TEST_F(DragObjects, EnumeratorWalksTheOneFormat) {
    IEnumFORMATETC* none = nullptr;
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, &none), E_NOTIMPL);
    EXPECT_EQ(none, nullptr);
    IEnumFORMATETC* formats = nullptr;
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &formats), S_OK);

    FORMATETC got[2] = {};
    ULONG fetched = 99;
    EXPECT_EQ(formats->Next(1, got, &fetched), S_OK);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(got[0].cfFormat, CF_HDROP);
    EXPECT_EQ(got[0].dwAspect, static_cast<DWORD>(DVASPECT_CONTENT));
    EXPECT_EQ(got[0].lindex, -1);
    EXPECT_EQ(got[0].tymed, static_cast<DWORD>(TYMED_HGLOBAL));
    EXPECT_EQ(got[0].ptd, nullptr);

    IEnumFORMATETC* clone = nullptr;
    ASSERT_EQ(formats->Clone(&clone), S_OK);
    EXPECT_NE(clone, formats);
    EXPECT_EQ(static_cast<CEnumFormatEtc*>(clone)->position(), 1u) << "the clone starts where this one is";
    EXPECT_EQ(clone->Next(1, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(formats->Next(1, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(formats->Reset(), S_OK);
    EXPECT_EQ(formats->Next(2, got, nullptr), S_FALSE) << "fewer than asked for";
    EXPECT_EQ(formats->Reset(), S_OK);
    EXPECT_EQ(formats->Skip(1), S_OK);
    EXPECT_EQ(formats->Reset(), S_OK);
    EXPECT_EQ(formats->Skip(2), S_FALSE);
    EXPECT_EQ(formats->Next(0, got, &fetched), E_INVALIDARG);
    EXPECT_EQ(formats->Next(1, nullptr, &fetched), E_INVALIDARG);
    EXPECT_EQ(formats->Clone(nullptr), E_INVALIDARG);

    data->Release(); // the enumerators outlive the data object
    data = nullptr;
    EXPECT_EQ(clone->Reset(), S_OK);
    EXPECT_EQ(clone->Next(1, got, &fetched), S_OK);
    EXPECT_EQ(got[0].cfFormat, CF_HDROP);
    EXPECT_EQ(clone->Release(), 0u);
    EXPECT_EQ(formats->Release(), 0u);
}

TEST_F(DragObjects, ReferenceCountsAndInterfaces) {
    EXPECT_EQ(data->AddRef(), 2u);
    EXPECT_EQ(data->Release(), 1u);
    void* asked = nullptr;
    ASSERT_EQ(data->QueryInterface(IID_IUnknown, &asked), S_OK);
    EXPECT_EQ(asked, static_cast<void*>(data));
    EXPECT_EQ(data->Release(), 1u);
    ASSERT_EQ(data->QueryInterface(IID_IDataObject, &asked), S_OK);
    EXPECT_EQ(data->Release(), 1u);
    asked = data;
    EXPECT_EQ(data->QueryInterface(IID_IDropSource, &asked), E_NOINTERFACE);
    EXPECT_EQ(asked, nullptr);

    IDropSource* source = nullptr;
    ASSERT_EQ(CreateDropSource(&source), S_OK);
    ASSERT_EQ(source->QueryInterface(IID_IDropSource, &asked), S_OK);
    EXPECT_EQ(asked, static_cast<void*>(source));
    EXPECT_EQ(source->QueryInterface(IID_IDataObject, &asked), E_NOINTERFACE);
    EXPECT_EQ(source->Release(), 1u);
    EXPECT_EQ(source->Release(), 0u);

    IEnumFORMATETC* formats = nullptr;
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &formats), S_OK);
    ASSERT_EQ(formats->QueryInterface(IID_IEnumFORMATETC, &asked), S_OK);
    EXPECT_EQ(formats->QueryInterface(IID_IDataObject, &asked), E_NOINTERFACE);
    EXPECT_EQ(formats->Release(), 1u);
    EXPECT_EQ(formats->Release(), 0u);

    {
        DebugOutput output;
        EXPECT_EQ(data->Release(), 0u);
        data = nullptr;
        EXPECT_EQ(DebugOutput::texts(), std::vector<std::string>{"oof\n"}) << "the data object went";
    }
    EXPECT_GT(GlobalSize(block), 0u) << "the block is not the data object's to free";
}

TEST_F(DragObjects, FactoriesWantSomewhereToPutTheObject) {
    FORMATETC format = kFileList;
    EXPECT_EQ(CreateDataObject(&format, &medium, 1, nullptr), E_INVALIDARG);
    IDataObject* none = nullptr;
    EXPECT_EQ(CreateDataObject(nullptr, nullptr, 1, &none), E_INVALIDARG);
    EXPECT_EQ(CreateDropSource(nullptr), E_INVALIDARG);
    IEnumFORMATETC* formats = nullptr;
    EXPECT_EQ(CreateEnumFormatEtc(0, &format, &formats), E_INVALIDARG);
    EXPECT_EQ(CreateEnumFormatEtc(1, nullptr, &formats), E_INVALIDARG);
    EXPECT_EQ(CreateEnumFormatEtc(1, &format, nullptr), E_INVALIDARG);
    EXPECT_EQ(formats, nullptr);
}

TEST(DragCopies, TargetDeviceAndBlockCopiesAreTheirOwn) {
    // A device record longer than its declared part, as real ones are.
    auto* device = static_cast<DVTARGETDEVICE*>(CoTaskMemAlloc(64));
    std::memset(device, 0x5A, 64);
    device->tdSize = 64;
    const FORMATETC source{CF_TEXT, device, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    FORMATETC copy{};
    CopyFormatEtc(&copy, &source);
    ASSERT_NE(copy.ptd, nullptr);
    EXPECT_NE(copy.ptd, device);
    EXPECT_EQ(std::memcmp(copy.ptd, device, 64), 0);
    EXPECT_EQ(copy.cfFormat, CF_TEXT);
    CoTaskMemFree(copy.ptd);

    IEnumFORMATETC* formats = nullptr;
    ASSERT_EQ(CreateEnumFormatEtc(1, &source, &formats), S_OK);
    FORMATETC handed{};
    ASSERT_EQ(formats->Next(1, &handed, nullptr), S_OK);
    EXPECT_NE(handed.ptd, device);
    EXPECT_EQ(handed.ptd->tdSize, 64u);
    CoTaskMemFree(handed.ptd);
    formats->Release(); // frees its own device copy
    CoTaskMemFree(device);

    HGLOBAL block = fileListBlock("C:\\x.mid");
    HGLOBAL duplicate = DupMem(block);
    ASSERT_NE(duplicate, nullptr);
    EXPECT_EQ(GlobalFlags(duplicate) & GMEM_DISCARDED, 0u);
    EXPECT_EQ(bytesOf(duplicate), bytesOf(block));
    GlobalFree(duplicate);
    GlobalFree(block);
}

TEST(DropSource, EscapeCancelsAndReleasingTheButtonDrops) {
    IDropSource* source = nullptr;
    ASSERT_EQ(CreateDropSource(&source), S_OK);
    EXPECT_EQ(source->QueryContinueDrag(TRUE, MK_LBUTTON), DRAGDROP_S_CANCEL);
    EXPECT_EQ(source->QueryContinueDrag(TRUE, 0), DRAGDROP_S_CANCEL);
    EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_LBUTTON), S_OK);
    EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_LBUTTON | MK_SHIFT), S_OK);
    EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_RBUTTON), DRAGDROP_S_DROP);
    EXPECT_EQ(source->QueryContinueDrag(FALSE, 0), DRAGDROP_S_DROP);
    EXPECT_EQ(source->GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
    EXPECT_EQ(source->Release(), 0u);
}
