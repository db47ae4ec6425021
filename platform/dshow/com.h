// Component-object basics for the frame grabber's layer, beyond the types of
// its public interface (MV/com.h): result codes, object creation, strings and
// variants, and a console message box.
#ifndef MV_PLATFORM_DSHOW_COM_H
#define MV_PLATFORM_DSHOW_COM_H

#include <MV/com.h>

#include <cstddef>
#include <cstdint>

typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef uint32_t LCID;
typedef uint16_t VARTYPE;
typedef int BOOL;
typedef unsigned char BYTE;
typedef int64_t LONGLONG;
typedef LONGLONG REFERENCE_TIME;
typedef wchar_t OLECHAR;
typedef OLECHAR *BSTR;
typedef const OLECHAR *LPCOLESTR;
typedef const wchar_t *LPCWSTR;
typedef struct HWND__ *HWND;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);

inline bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}
inline bool FAILED(HRESULT hr)
{
    return hr < 0;
}

// Where a created object may live; this layer has in-process objects only.
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;

extern const GUID GUID_NULL;
extern const IID IID_IUnknown;

// Creates an object of class clsid and answers its interface iid. No
// aggregation (outer must be NULL); context must allow in-process objects.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown *outer, DWORD context, REFIID iid, void **object);

void *CoTaskMemAlloc(size_t bytes);
void CoTaskMemFree(void *memory);

// Strings handed between objects; NULL stands for the empty string.
BSTR SysAllocString(const OLECHAR *text);
void SysFreeString(BSTR text);

enum VARENUM : VARTYPE { VT_EMPTY = 0, VT_I4 = 3, VT_BSTR = 8 };
struct VARIANT {
    VARTYPE vt;
    union {
        LONG lVal;
        BSTR bstrVal;
    };
};
void VariantInit(VARIANT *v);
HRESULT VariantClear(VARIANT *v); // frees a held string, leaves VT_EMPTY

// Converts a wide string into the ANSI code page (here UTF-8). src_len -1:
// up to and with the terminator. dst_len 0: answers the bytes needed. Writes
// whole characters only; answers 0 when they do not all fit.
constexpr UINT CP_ACP = 0;
int WideCharToMultiByte(UINT code_page, DWORD flags, const wchar_t *src, int src_len, char *dst,
                        int dst_len, const char *default_char, BOOL *used_default);

// There are no windows: the message goes to standard error as
// "<caption>: <text>"; answers IDOK.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_ICONERROR = 0x10;
constexpr int IDOK = 1;
int MessageBoxA(HWND owner, const char *text, const char *caption, UINT type);

#endif
