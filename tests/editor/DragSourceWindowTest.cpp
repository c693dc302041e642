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
    // The size comes to the name plus 22 bytes: 20 of header and two closing zeros. "C:\x.mid" has
    // 8 characters, so its list takes 30. The caller owns the block and must free it.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, dropFilesSize(path.size()));
    writeDropFiles(static_cast<unsigned char*>(GlobalLock(block)), path.data(), path.size());
    GlobalUnlock(block);
    return block;
}

// Copies the whole allocation, not just the name, so comparing two results also covers the header
// and the closing zeros. The lock is held only while copying.
std::vector<unsigned char> bytesOf(HGLOBAL block) {
    const auto* bytes = static_cast<const unsigned char*>(GlobalLock(block));
    std::vector<unsigned char> copy(bytes, bytes + GlobalSize(block));
    GlobalUnlock(block);
    return copy;
}

// The one name of a shell file list.
std::string fileNameIn(HGLOBAL block) {
    const std::vector<unsigned char> bytes = bytesOf(block);
    // 22 bytes is the list of an empty name: 20 of header and two zeros. Anything shorter cannot
    // be read as a header followed by a terminated name.
    if (bytes.size() < 22) {
        return "<short block>";
    }
    const auto* header = reinterpret_cast<const DROPFILES*>(bytes.data());
    // pFiles is the offset of the names from the start of the block, and fWide 0 means one-byte
    // characters; the read below relies on both.
    if (header->pFiles != 20 || header->fWide != 0) {
        return "<bad header>";
    }
    // Construction stops at the first zero, so a list of several names would give only its first.
    return std::string(reinterpret_cast<const char*>(bytes.data() + 20));
}

constexpr FORMATETC kFileList{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};

FORMATETC formatWith(CLIPFORMAT clipboardFormat, DWORD aspect, DWORD storage) {
    return FORMATETC{clipboardFormat, nullptr, aspect, -1, storage};
}

// Every text given to the debugger's output while it lives.
class DebugOutput {
public:
    // The 1 puts this handler ahead of those already registered. The list is static and outlives
    // each instance, so it is emptied here to keep one test's texts out of the next.
    DebugOutput() : handler(AddVectoredExceptionHandler(1, record)) { texts().clear(); }
    ~DebugOutput() { RemoveVectoredExceptionHandler(handler); }
    // The system calls record without any object pointer, so the list has to be reachable
    // statically.
    static std::vector<std::string>& texts() {
        static std::vector<std::string> seen;
        return seen;
    }

private:
    static LONG CALLBACK record(EXCEPTION_POINTERS* exception) {
        const EXCEPTION_RECORD* record = exception->ExceptionRecord;
        // OutputDebugStringA raises this exception with the text's length as parameter 0 and its
        // address as parameter 1. The text is copied at once, as the pointer belongs to the
        // caller.
        if (record->ExceptionCode == DBG_PRINTEXCEPTION_C && record->NumberParameters >= 2) {
            texts().emplace_back(reinterpret_cast<const char*>(record->ExceptionInformation[1]));
        }
        // The exception is only observed: passing it on lets the normal handling of debug output
        // finish.
        return EXCEPTION_CONTINUE_SEARCH;
    }
    void* handler;
};

// Holds a data object with one stored format over a block that stays the fixture's own. A test
// that gives up the last reference itself must set data to null, or TearDown releases it a second
// time.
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
        // Releasing the data object leaves the block alone, so it is freed here, once, and after
        // the object that refers to it.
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
    // A null pUnkForRelease hands the memory to the receiver: ReleaseStgMedium then frees the
    // block itself. That is why each copy must be separate from the stored block.
    EXPECT_EQ(first.pUnkForRelease, nullptr);
    EXPECT_NE(first.hGlobal, block);
    EXPECT_NE(first.hGlobal, second.hGlobal);
    // The path has 34 characters, so the copy measures 56 bytes.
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
    // Index 0xFFFFFFFF asks the shell for the number of files instead of a name; index 0 below
    // then fetches the first one.
    EXPECT_EQ(DragQueryFileA(static_cast<HDROP>(first.hGlobal), 0xFFFFFFFF, nullptr, 0), 1u);
    DragQueryFileA(static_cast<HDROP>(first.hGlobal), 0, name, sizeof name);
    EXPECT_EQ(std::string(name), path) << "the shell reads the same name";
    ReleaseStgMedium(&first);
    ReleaseStgMedium(&second);
}

TEST_F(DragObjects, OtherFormatsAspectsAndStoragesAreRefused) {
    // A request matches when the clipboard format and aspect are equal and the storage masks have
    // a bit in common. Each refused row breaks just one of these conditions.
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
        // A refused request hands over no storage, so only successful ones are released.
        if (c.answer == S_OK) {
            ReleaseStgMedium(&given);
        }
    }
    FORMATETC asked = kFileList;
    STGMEDIUM given{};
    EXPECT_EQ(data->GetDataHere(&asked, &given), DV_E_FORMATETC);
    EXPECT_EQ(data->SetData(&asked, &given, FALSE), E_NOTIMPL);
    FORMATETC canonical = kFileList;
    // Any non-null value will do here; it is never followed and only shows that the call clears
    // the field even though it answers E_NOTIMPL.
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
    // The format and medium agree on a stream, but no stream is set. Creation accepts that,
    // because the contents only matter once GetData has to copy them.
    ASSERT_EQ(CreateDataObject(&streamFormat, &stream, 1, &streamed), S_OK);
    STGMEDIUM given{};
    // Seeded with a non-null value so that the check below proves GetData resets it.
    given.pUnkForRelease = reinterpret_cast<IUnknown*>(&given);
    EXPECT_EQ(streamed->QueryGetData(&streamFormat), S_OK);
    // QueryGetData compares formats only, whereas GetData must also duplicate the storage, which
    // it does for global memory alone. The same request therefore passes one and fails the other,
    // with tymed already filled in.
    EXPECT_EQ(streamed->GetData(&streamFormat, &given), DV_E_FORMATETC);
    EXPECT_EQ(given.tymed, static_cast<DWORD>(TYMED_ISTREAM));
    EXPECT_EQ(given.pUnkForRelease, nullptr);
    streamed->Release();
}

// No copy can be made of a block that cannot be locked (here: none), as when memory runs out.
TEST(DragCopies, GetDataWithoutACopyAnswersOutOfMemory) {
    FORMATETC format = kFileList;
    STGMEDIUM noBlock{};
    noBlock.tymed = TYMED_HGLOBAL;
    IDataObject* data = nullptr;
    ASSERT_EQ(CreateDataObject(&format, &noBlock, 1, &data), S_OK);
    EXPECT_EQ(DupMem(nullptr), nullptr);
    STGMEDIUM given{};
    // The format matches, so the failure comes from the copying step: DupMem gives null for a null
    // block, and GetData reports that instead of handing out an empty medium as a success.
    EXPECT_EQ(data->GetData(&format, &given), E_OUTOFMEMORY);
    EXPECT_EQ(given.hGlobal, nullptr);
    EXPECT_EQ(data->Release(), 0u);
}

TEST_F(DragObjects, EnumeratorWalksTheOneFormat) {
    IEnumFORMATETC* none = nullptr;
    // Only the formats that can be read are enumerated; the SET direction is refused and leaves
    // the pointer null.
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, &none), E_NOTIMPL);
    EXPECT_EQ(none, nullptr);
    IEnumFORMATETC* formats = nullptr;
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &formats), S_OK);

    FORMATETC got[2] = {};
    // Starts at a value Next would not give, so the check shows that the count is really written.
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
    // The position is not part of the COM interface, hence the cast to the implementing class.
    EXPECT_EQ(static_cast<CEnumFormatEtc*>(clone)->position(), 1u) << "the clone starts where this one is";
    // One format was already taken before cloning, so the clone stands at the end too and has
    // nothing to give.
    EXPECT_EQ(clone->Next(1, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(formats->Next(1, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(formats->Reset(), S_OK);
    // Two are asked for and one is left, so the answer is S_FALSE although got[0] is filled. The
    // count pointer may be null here, even for more than one element.
    EXPECT_EQ(formats->Next(2, got, nullptr), S_FALSE) << "fewer than asked for";
    EXPECT_EQ(formats->Reset(), S_OK);
    // Skipping exactly to the end succeeds; skipping 2 of 1 below goes past it and answers
    // S_FALSE.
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
    // A count of 0 on both shows that each enumerator has its own reference count and that cloning
    // added none to the original.
    EXPECT_EQ(clone->Release(), 0u);
    EXPECT_EQ(formats->Release(), 0u);
}

TEST_F(DragObjects, ReferenceCountsAndInterfaces) {
    // A new object starts with one reference, held by its creator, so AddRef answers 2.
    EXPECT_EQ(data->AddRef(), 2u);
    EXPECT_EQ(data->Release(), 1u);
    void* asked = nullptr;
    ASSERT_EQ(data->QueryInterface(IID_IUnknown, &asked), S_OK);
    EXPECT_EQ(asked, static_cast<void*>(data));
    // A successful QueryInterface adds a reference, and this gives it back: 1, then 2, then 1
    // again.
    EXPECT_EQ(data->Release(), 1u);
    ASSERT_EQ(data->QueryInterface(IID_IDataObject, &asked), S_OK);
    EXPECT_EQ(data->Release(), 1u);
    // Preset to a valid pointer to show that a refused interface sets the result to null and does
    // not leave it as it was.
    asked = data;
    EXPECT_EQ(data->QueryInterface(IID_IDropSource, &asked), E_NOINTERFACE);
    EXPECT_EQ(asked, nullptr);

    IDropSource* source = nullptr;
    ASSERT_EQ(CreateDropSource(&source), S_OK);
    ASSERT_EQ(source->QueryInterface(IID_IDropSource, &asked), S_OK);
    EXPECT_EQ(asked, static_cast<void*>(source));
    EXPECT_EQ(source->QueryInterface(IID_IDataObject, &asked), E_NOINTERFACE);
    // Of the two queries only the successful one added a reference, so the count goes from 2 to 1
    // here and to 0 next.
    EXPECT_EQ(source->Release(), 1u);
    EXPECT_EQ(source->Release(), 0u);

    IEnumFORMATETC* formats = nullptr;
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &formats), S_OK);
    ASSERT_EQ(formats->QueryInterface(IID_IEnumFORMATETC, &asked), S_OK);
    EXPECT_EQ(formats->QueryInterface(IID_IDataObject, &asked), E_NOINTERFACE);
    EXPECT_EQ(formats->Release(), 1u);
    EXPECT_EQ(formats->Release(), 0u);

    {
        // Starts listening just before the last release, so the list holds only what the data
        // object prints as it goes. The inner scope removes the handler straight afterwards.
        DebugOutput output;
        EXPECT_EQ(data->Release(), 0u);
        data = nullptr;
        EXPECT_EQ(DebugOutput::texts(), std::vector<std::string>{"oof\n"}) << "the data object went";
    }
    // GlobalSize answers 0 for a handle that is no longer valid, so a size above 0 means the block
    // was left in place.
    EXPECT_GT(GlobalSize(block), 0u) << "the block is not the data object's to free";
}

TEST_F(DragObjects, FactoriesWantSomewhereToPutTheObject) {
    FORMATETC format = kFileList;
    EXPECT_EQ(CreateDataObject(&format, &medium, 1, nullptr), E_INVALIDARG);
    IDataObject* none = nullptr;
    EXPECT_EQ(CreateDataObject(nullptr, nullptr, 1, &none), E_INVALIDARG);
    EXPECT_EQ(CreateDropSource(nullptr), E_INVALIDARG);
    IEnumFORMATETC* formats = nullptr;
    // An enumerator needs at least one format, a format array and a place for the result; these
    // three calls each leave out one of them.
    EXPECT_EQ(CreateEnumFormatEtc(0, &format, &formats), E_INVALIDARG);
    EXPECT_EQ(CreateEnumFormatEtc(1, nullptr, &formats), E_INVALIDARG);
    EXPECT_EQ(CreateEnumFormatEtc(1, &format, nullptr), E_INVALIDARG);
    EXPECT_EQ(formats, nullptr);
}

TEST(DragCopies, TargetDeviceAndBlockCopiesAreTheirOwn) {
    // A device record longer than its declared part, as real ones are.
    auto* device = static_cast<DVTARGETDEVICE*>(CoTaskMemAlloc(64));
    // The pattern fills all 64 bytes, so the comparison below also notices a copy that stops after
    // the declared fields. tdSize is what tells the copier how many bytes there are.
    std::memset(device, 0x5A, 64);
    device->tdSize = 64;
    const FORMATETC source{CF_TEXT, device, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    FORMATETC copy{};
    CopyFormatEtc(&copy, &source);
    ASSERT_NE(copy.ptd, nullptr);
    EXPECT_NE(copy.ptd, device);
    EXPECT_EQ(std::memcmp(copy.ptd, device, 64), 0);
    EXPECT_EQ(copy.cfFormat, CF_TEXT);
    // The copied device record comes from the COM task allocator and belongs to whoever asked for
    // the copy.
    CoTaskMemFree(copy.ptd);

    IEnumFORMATETC* formats = nullptr;
    // From here there are three device records: the test's, the enumerator's copy, and the one
    // Next hands out. Each has its own owner and is freed separately.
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
    // Escape is decided before the buttons are looked at, so it cancels whether or not the left
    // one is still down.
    EXPECT_EQ(source->QueryContinueDrag(TRUE, MK_LBUTTON), DRAGDROP_S_CANCEL);
    EXPECT_EQ(source->QueryContinueDrag(TRUE, 0), DRAGDROP_S_CANCEL);
    EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_LBUTTON), S_OK);
    EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_LBUTTON | MK_SHIFT), S_OK);
    // Only the left button's bit keeps the drag going; with just the right one held, the left
    // counts as released and the drop happens.
    EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_RBUTTON), DRAGDROP_S_DROP);
    EXPECT_EQ(source->QueryContinueDrag(FALSE, 0), DRAGDROP_S_DROP);
    // This answer makes OLE show its standard drag cursors.
    EXPECT_EQ(source->GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
    EXPECT_EQ(source->Release(), 0u);
}

namespace {

// A drop target window of the test host: it takes file lists and keeps what was dropped.
class FileDropTarget : public IDropTarget {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (IsEqualIID(riid, IID_IDropTarget) || IsEqualIID(riid, IID_IUnknown)) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The target is a plain member of the fixture, so reaching 0 deletes nothing; the count only
    // satisfies the interface.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        FORMATETC asked = kFileList;
        // DragOver is not given the data object, so the decision is made once on entry and
        // remembered for the moves that follow.
        accepts = data->QueryGetData(&asked) == S_OK;
        entered.fetch_add(1);
        *effect = accepts ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
        *effect = accepts ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override {
        left.fetch_add(1);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        FORMATETC asked = kFileList;
        STGMEDIUM medium{};
        if (data->GetData(&asked, &medium) == S_OK) {
            // Guards the list of names, which drops copies and reset clears under the same lock.
            std::lock_guard<std::mutex> guard(lock);
            dropSize = GlobalSize(medium.hGlobal);
            dropped.push_back(fileNameIn(medium.hGlobal));
            ReleaseStgMedium(&medium);
        }
        if (keepData) {
            // OLE's reference does not last beyond this call, so keeping the pointer takes one of
            // our own. TearDown gives it back unless the test already did and set kept to null.
            data->AddRef();
            kept = data;
        }
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
    std::vector<std::string> drops() {
        std::lock_guard<std::mutex> guard(lock);
        return dropped;
    }
    // Clears the names and both counters between drags; keepData, kept and dropSize stay as they
    // are.
    void reset() {
        std::lock_guard<std::mutex> guard(lock);
        dropped.clear();
        entered.store(0);
        left.store(0);
    }

    std::atomic<int> entered{0};
    std::atomic<int> left{0};
    bool keepData = false;
    IDataObject* kept = nullptr;
    SIZE_T dropSize = 0;

private:
    ULONG references = 1;
    bool accepts = false;
    std::mutex lock;
    std::vector<std::string> dropped;
};

// Real mouse input from another thread, as a user's hand gives it while the GUI thread sits in the
// drag's own message loop.
void sendMouse(DWORD flags, POINT at = {}) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    if ((flags & MOUSEEVENTF_MOVE) != 0) {
        // Absolute positions run from 0 to 65535 across the primary screen, whatever its
        // resolution.
        input.mi.dwFlags |= MOUSEEVENTF_ABSOLUTE;
        // Dividing by the width less one maps the last pixel to 65535. On a screen 1280 wide, x =
        // 1000 becomes 1000 * 65535 / 1279 = 51239.
        input.mi.dx = at.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
        input.mi.dy = at.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
    }
    SendInput(1, &input, sizeof input);
}

void sendKey(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof input);
}

LRESULT CALLBACK targetProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// Runs a whole drag between two real windows: the effect's editor and a separate popup registered
// as an OLE drop target. Each test sets a path, lets dragOntoTarget move the mouse, then checks
// what the target received and which edit calls the host logged.
class RealDrag : public ::testing::Test {
protected:
    void SetUp() override {
        effect = std::make_unique<EchoEffect>();
        window = std::make_unique<host::EditorWindow>(effect->getAeffect());
        ASSERT_TRUE(window->editorOpen());
        // On top, and away from the corner where other test programs open their windows.
        SetWindowPos(window->hostWindow(), HWND_TOPMOST, 300, 450, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
        WNDCLASSA targetClass{};
        targetClass.lpfnWndProc = targetProcedure;
        targetClass.hInstance = GetModuleHandleA(nullptr);
        targetClass.lpszClassName = "SkarvoldeDropTarget";
        // The class stays registered for the life of the process, so later tests find it already
        // there. The result is not checked; the window made from it is.
        RegisterClassA(&targetClass);
        targetWindow =
            CreateWindowExA(WS_EX_TOPMOST, "SkarvoldeDropTarget", "drop target", WS_POPUP | WS_VISIBLE, 900,
                            100, 200, 200, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(targetWindow, nullptr);
        ASSERT_EQ(RegisterDragDrop(targetWindow, &target), S_OK);
        window->runFrames(3);
        // Taking the log also empties it, so calls made while the editor opened do not count in
        // the test.
        HostLog::taken();
    }
    void TearDown() override {
        if (target.kept != nullptr) {
            target.kept->Release();
        }
        // The registration goes before the window it is tied to, and the editor window goes before
        // the effect it was opened on.
        RevokeDragDrop(targetWindow);
        DestroyWindow(targetWindow);
        window.reset();
        effect.reset();
        HostLog::taken();
    }
    POINT dragBoxOnScreen() const {
        // A client-area point on the drag box. Mouse input works in screen positions, so it is
        // converted each time from where the window is.
        POINT at{690, 307};
        ClientToScreen(window->editorWindow(), &at);
        return at;
    }
    enum class Release { onTarget, afterEscape };
    // Presses the button on the drag box, moves onto the target and lets go there (or presses escape
    // first); the GUI thread runs its frames meanwhile. Answers whether the hand was done in time.
    bool dragOntoTarget(Release release, DWORD down = MOUSEEVENTF_LEFTDOWN, DWORD up = MOUSEEVENTF_LEFTUP) {
        std::atomic<bool> handDone{false};
        const POINT from = dragBoxOnScreen();
        // The centre of the target window, which covers 900 to 1100 across and 100 to 300 down.
        const POINT to{1000, 200};
        std::thread hand([&] {
            sendMouse(MOUSEEVENTF_MOVE, from);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            sendMouse(down);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // Ten small moves, so that both windows see the pointer travel. Multiplying before
            // dividing keeps the fractions: step 3 is three tenths of the way, and step 10 lands
            // exactly on the target.
            for (int step = 1; step <= 10; ++step) {
                sendMouse(MOUSEEVENTF_MOVE,
                          POINT{from.x + (to.x - from.x) * step / 10, from.y + (to.y - from.y) * step / 10});
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            // Escape has to arrive while the button is still down, as letting go would drop first.
            // The button is released afterwards in both cases, so it does not stay pressed for the
            // next test.
            if (release == Release::afterEscape) {
                sendKey(VK_ESCAPE, false);
                sendKey(VK_ESCAPE, true);
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
            sendMouse(up);
            handDone.store(true);
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!handDone.load() && std::chrono::steady_clock::now() < deadline) {
            window->runFrames(1);
        }
        // A few more frames let the GUI thread handle input that was sent just before the hand
        // finished.
        window->runFrames(5);
        // The thread uses this function's locals by reference, so it must end before they go.
        hand.join();
        return handDone.load();
    }

    std::unique_ptr<EchoEffect> effect;
    std::unique_ptr<host::EditorWindow> window;
    HWND targetWindow = nullptr;
    FileDropTarget target;
};

} // namespace

TEST_F(RealDrag, DropOnATargetDeliversThePath) {
    for (const char* path : {"C:\\samples\\riff_patterns\\rock1.mid", ""}) {
        SCOPED_TRACE(path);
        effect->gui->setDragFile(path);
        ASSERT_TRUE(dragOntoTarget(Release::onTarget));
        EXPECT_EQ(target.drops(), std::vector<std::string>{path}) << "an empty path still drags";
        // 56 bytes for the first path, and 22 for the empty one: the header and two zeros.
        EXPECT_EQ(target.dropSize, std::strlen(path) + 22);
        EXPECT_GE(target.entered.load(), 1);
        // One drag is one edit gesture on index 107, opened and closed once, with no automate call
        // between.
        EXPECT_EQ(HostLog::taken(), (std::vector<std::string>{"begin 107", "end 107"}));
        target.reset();
    }
}

TEST_F(RealDrag, EscapeCancelsTheDrag) {
    effect->gui->setDragFile("C:\\samples\\riff_patterns\\pop1.MID");
    ASSERT_TRUE(dragOntoTarget(Release::afterEscape));
    EXPECT_EQ(target.drops(), std::vector<std::string>{});
    EXPECT_GE(target.entered.load(), 1) << "the drag reached the target";
    // A cancelled drag ends over the target with DragLeave in place of Drop.
    EXPECT_GE(target.left.load(), 1);
    EXPECT_EQ(HostLog::taken(), (std::vector<std::string>{"begin 107", "end 107"}));
}

TEST_F(RealDrag, RightButtonStartsNoDrag) {
    effect->gui->setDragFile("C:\\samples\\riff_patterns\\pop1.MID");
    ASSERT_TRUE(dragOntoTarget(Release::onTarget, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP));
    EXPECT_EQ(target.entered.load(), 0);
    EXPECT_EQ(target.drops(), std::vector<std::string>{});
    // The hand makes the same movements, yet without the left button not even an edit gesture
    // begins.
    EXPECT_EQ(HostLog::taken(), std::vector<std::string>{});
}

// The data object takes the block along, so a target that keeps it reads the file after the drag.
TEST_F(RealDrag, TargetThatKeepsTheDataReadsItLater) {
    effect->gui->setDragFile("C:\\samples\\riff_patterns\\mel1.mid");
    target.keepData = true;
    ASSERT_TRUE(dragOntoTarget(Release::onTarget));
    ASSERT_NE(target.kept, nullptr);
    FORMATETC asked = kFileList;
    STGMEDIUM medium{};
    ASSERT_EQ(target.kept->GetData(&asked, &medium), S_OK);
    EXPECT_EQ(fileNameIn(medium.hGlobal), "C:\\samples\\riff_patterns\\mel1.mid");
    ReleaseStgMedium(&medium);
    DebugOutput output;
    // Reaching 0 shows that the target held the last reference: the dragging side had already let
    // go of its own.
    EXPECT_EQ(target.kept->Release(), 0u);
    target.kept = nullptr;
    EXPECT_EQ(DebugOutput::texts(), std::vector<std::string>{"oof\n"});
}

// The riff player keeps handing the drag box new paths on the audio thread while drags run: each
// drop carries one whole path.
TEST_F(RealDrag, PathChangingDuringDragsIsDeliveredWhole) {
    const std::string shortPath = "C:\\riffs\\pop1.MID";
    // 1814 characters against 17 for the short one, so a torn read mixing the two, or one cut
    // short, would equal neither.
    const std::string longPath = "C:\\" + std::string(1800, 'x') + "\\metal1.mid";
    std::atomic<bool> running{true};
    std::thread audio([&] {
        // Even rounds set the short path and odd rounds the long one, without a pause, so changes
        // fall at many points of a drag.
        for (long round = 0; running.load(); ++round) {
            effect->gui->setDragFile((round & 1) != 0 ? longPath.c_str() : shortPath.c_str());
        }
    });
    for (int drag = 0; drag < 3; ++drag) {
        dragOntoTarget(Release::onTarget);
    }
    // The thread is stopped and joined before the checks, since it still uses the strings and the
    // effect.
    running.store(false);
    audio.join();
    const std::vector<std::string> drops = target.drops();
    EXPECT_EQ(drops.size(), 3u);
    for (const std::string& drop : drops) {
        EXPECT_TRUE(drop == shortPath || drop == longPath) << drop.size() << " characters";
    }
}
