// Component-object basics: identifiers, creation, memory, strings, variants,
// the message box and the property frame.
#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "dshow/devices.h"
#include "internal.h"

#define MV_GUID(n)                                                                                 \
    {                                                                                              \
        0x4d560000u + (n), 0x7a11, 0x4c0d,                                                         \
        {                                                                                          \
            0x9e, 0x21, 0x5f, 0x33, 0x00, 0x00, 0x00, (n)                                          \
        }                                                                                          \
    }

const GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
// The number goes into both the first field and the last byte, so MV_GUID(10) starts with
// 0x4d56000a and ends in 0x0a. Numbers must stay distinct and fit in one byte; two equal ones
// would make QueryInterface or CoCreateInstance confuse their meanings.
const IID IID_IUnknown = MV_GUID(1);
const IID IID_IPin = MV_GUID(2);
const IID IID_IEnumPins = MV_GUID(3);
const IID IID_IBaseFilter = MV_GUID(4);
const IID IID_IGraphBuilder = MV_GUID(5);
const IID IID_IMediaControl = MV_GUID(6);
const IID IID_IMediaEvent = MV_GUID(7);
const IID IID_ISampleGrabber = MV_GUID(8);
const IID IID_IPropertyBag = MV_GUID(9);
const IID IID_IMoniker = MV_GUID(10);
const IID IID_IEnumMoniker = MV_GUID(11);
const IID IID_ICreateDevEnum = MV_GUID(12);
const IID IID_ISpecifyPropertyPages = MV_GUID(13);
const CLSID CLSID_FilterGraph = MV_GUID(32);
const CLSID CLSID_SampleGrabber = MV_GUID(33);
const CLSID CLSID_NullRenderer = MV_GUID(34);
const CLSID CLSID_SystemDeviceEnum = MV_GUID(35);
const CLSID CLSID_VideoInputDeviceCategory = MV_GUID(36);
const CLSID CLSID_CaptureFormatPage = MV_GUID(37);
const GUID MEDIATYPE_Video = MV_GUID(64);
const GUID MEDIASUBTYPE_RGB32 = MV_GUID(65);
const GUID MEDIASUBTYPE_RGB24 = MV_GUID(66);
const GUID FORMAT_VideoInfo = MV_GUID(67);
const IID mvdshow::IID_ICaptureSettings = MV_GUID(96);

namespace {

// Counted for each thread, whereas live_objects is shared by all threads and therefore atomic.
thread_local int com_users = 0;
std::atomic<long> live_objects{0};

} // namespace

void mvdshow::CountObject(int delta)
{
    live_objects += delta;
}
long mvdshow::LiveObjects()
{
    return live_objects.load();
}

// With MV_COM_TRACE set (and not empty) every start and end of COM is reported
// on standard error with the number of objects then alive, so that a
// program's order of shutdown can be checked from outside.
static void traceCom(const char *call)
{
    const char *trace = std::getenv("MV_COM_TRACE");
    if (trace && *trace)
        std::fprintf(stderr, "%s: %ld objects alive\n", call, mvdshow::LiveObjects());
}

HRESULT CoInitialize(void *)
{
    traceCom("CoInitialize");
    // Only the first call on a thread gets S_OK; nested ones get S_FALSE, which still passes
    // SUCCEEDED.
    return com_users++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    // Reported before the count drops. Nothing is destroyed here, so objects still held by the
    // program show up in the number.
    traceCom("CoUninitialize");
    if (com_users > 0) com_users--;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown *outer, DWORD context, REFIID iid, void **object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    // Either in-process bit is enough: a context of 0x1 or 0x3 passes, 0x4 alone does not.
    if (!(context & CLSCTX_INPROC)) return REGDB_E_CLASSNOTREG;
    if (clsid == CLSID_FilterGraph) return mvdshow::CreateFilterGraph(iid, object);
    if (clsid == CLSID_SampleGrabber) return mvdshow::CreateSampleGrabber(iid, object);
    if (clsid == CLSID_NullRenderer) return mvdshow::CreateNullRenderer(iid, object);
    if (clsid == CLSID_SystemDeviceEnum) return mvdshow::CreateSystemDeviceEnum(iid, object);
    // Capture filters are not created by class identifier; they come from binding a device
    // moniker.
    return REGDB_E_CLASSNOTREG;
}

void *CoTaskMemAlloc(size_t bytes)
{
    // malloc(0) may answer null, so one byte is asked for instead and null keeps the single
    // meaning of no memory.
    return std::malloc(bytes ? bytes : 1);
}
void CoTaskMemFree(void *memory)
{
    std::free(memory);
}

BSTR SysAllocString(const OLECHAR *text)
{
    if (!text) return nullptr;
    const size_t n = std::wcslen(text);
    // Room for the terminator is included. The block comes from malloc, so it must go back through
    // SysFreeString, not delete.
    BSTR s = static_cast<BSTR>(std::malloc((n + 1) * sizeof(OLECHAR)));
    if (s) std::wmemcpy(s, text, n + 1);
    return s;
}

void SysFreeString(BSTR text)
{
    std::free(text);
}

void VariantInit(VARIANT *v)
{
    if (!v) return;
    // Whatever the variant held is overwritten without being freed; a variant already in use needs
    // VariantClear.
    v->vt = VT_EMPTY;
    v->bstrVal = nullptr;
}

HRESULT VariantClear(VARIANT *v)
{
    if (!v) return E_INVALIDARG;
    if (v->vt == VT_BSTR) SysFreeString(v->bstrVal);
    // Resetting to VT_EMPTY after the release makes a second VariantClear harmless, since it finds
    // no string to free.
    VariantInit(v);
    return S_OK;
}

namespace {

// UTF-8 form of one character; 0 bytes for a value that is no character.
int Utf8(uint32_t c, char out[4])
{
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    // Surrogate halves are not characters by themselves and have no UTF-8 form.
    if (c >= 0xD800 && c < 0xE000) return 0;
    if (c < 0x10000) {
        // For 0x20AC the three bytes are 0xE2, 0x82 and 0xAC: the top 4 bits, then two groups of
        // 6.
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    if (c < 0x110000) {
        out[0] = static_cast<char>(0xF0 | (c >> 18));
        out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[3] = static_cast<char>(0x80 | (c & 0x3F));
        return 4;
    }
    return 0;
}

} // namespace

int WideCharToMultiByte(UINT, DWORD, const wchar_t *src, int src_len, char *dst, int dst_len,
                        const char *default_char, BOOL *used_default)
{
    if (!src || dst_len < 0 || (dst_len > 0 && !dst)) return 0;
    if (used_default) *used_default = FALSE;
    // With a negative src_len the terminator is counted as a character, so it is converted and
    // included in the result: "A" gives 2.
    const size_t n = src_len < 0 ? std::wcslen(src) + 1 : static_cast<size_t>(src_len);
    int written = 0;
    for (size_t i = 0; i < n; i++) {
        char bytes[4];
        int len = Utf8(static_cast<uint32_t>(src[i]), bytes);
        if (len == 0) {
            bytes[0] = default_char ? default_char[0] : '?';
            len = 1;
            if (used_default) *used_default = TRUE;
        }
        if (dst_len > 0) {
            // Characters stored before this point stay in dst, possibly without a terminator, so
            // the buffer must not be used as a string after an answer of 0.
            if (written + len > dst_len) return 0;
            std::memcpy(dst + written, bytes, static_cast<size_t>(len));
        }
        written += len;
    }
    return written;
}

int MessageBoxA(HWND, const char *text, const char *caption, UINT)
{
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "Error", text ? text : "");
    return IDOK;
}

HRESULT OleCreatePropertyFrame(HWND, UINT, UINT, LPCOLESTR caption, ULONG object_count,
                               IUnknown **objects, ULONG page_count, const CLSID *pages, LCID,
                               DWORD, void *)
{
    if (object_count && !objects) return E_POINTER;
    if (page_count && !pages) return E_POINTER;
    std::printf("%s\n", mvdshow::Narrow(caption).c_str());
    bool shown = false;
    for (ULONG p = 0; p < page_count; p++) {
        // Only the page that the capture pin names in GetPages is known here; others are passed
        // over, and if nothing gets printed the closing message says so.
        if (pages[p] != CLSID_CaptureFormatPage) continue;
        for (ULONG i = 0; i < object_count; i++) {
            ComPtr<mvdshow::ICaptureSettings> settings;
            if (objects[i] &&
                SUCCEEDED(objects[i]->QueryInterface(mvdshow::IID_ICaptureSettings,
                                                     reinterpret_cast<void **>(&settings)))) {
                std::string text;
                settings->Describe(&text);
                std::printf("%s", text.c_str());
                shown = true;
            }
        }
    }
    if (!shown) std::printf("  (no settings to show)\n");
    std::fflush(stdout);
    return S_OK;
}

std::wstring mvdshow::Widen(const std::string &s)
{
    std::wstring out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // Number of continuation bytes announced by the lead byte, or -1 for a byte that cannot
        // start a character.
        const int extra = c < 0x80             ? 0
                          : (c & 0xE0) == 0xC0 ? 1
                          : (c & 0xF0) == 0xE0 ? 2
                          : (c & 0xF8) == 0xF0 ? 3
                                               : -1;
        // The negative case must be tested first, before extra is cast to size_t. The second test
        // catches a sequence cut off by the end of the string.
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
            out += L'?';
            i++;
            continue;
        }
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three further
        // bytes. From 0xE2 0x82 0xAC, cp runs 0x2, 0x82, 0x20AC.
        uint32_t cp = extra == 0 ? c : (c & (0x3Fu >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; k++) {
            const unsigned char d = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((d & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (d & 0x3Fu);
        }
        if (!ok) {
            out += L'?';
            // Only the lead byte is skipped, so a valid character right behind it survives: 0xC3
            // 0x41 gives "?A".
            i++;
            continue;
        }
        out += static_cast<wchar_t>(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

std::string mvdshow::Narrow(const wchar_t *text)
{
    std::string out;
    if (!text) return out;
    for (; *text; text++) {
        char bytes[4];
        const int n = Utf8(static_cast<uint32_t>(*text), bytes);
        if (n == 0) out += '?';
        out.append(bytes, static_cast<size_t>(n));
    }
    return out;
}
