// Filter-graph layer of the frame grabber: a graph of filters joined by pins,
// a sample grabber that keeps a copy of the samples passing through it, a null
// renderer, and a device enumerator whose video input devices are the
// Video4Linux2 cameras (and the source that MV_VIDEO_SOURCE names, first).
//
// There are no streaming threads: a graph delivers samples while the caller
// waits for its completion. A capture device delivers 32-bit RGB samples of
// the picture turned by a half (last pixel first) with a positive biHeight;
// reversing all pixels of a sample gives the picture with its top row first.
#ifndef MV_PLATFORM_DSHOW_H
#define MV_PLATFORM_DSHOW_H

#include "dshow/com.h"

struct IBaseFilter;
struct IBindCtx;
struct IErrorLog;

struct RECT {
    LONG left, top, right, bottom;
};

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

struct VIDEOINFOHEADER {
    RECT rcSource;
    RECT rcTarget;
    DWORD dwBitRate;
    DWORD dwBitErrorRate;
    REFERENCE_TIME AvgTimePerFrame;
    BITMAPINFOHEADER bmiHeader;
};

// A media type; the format block pbFormat (cbFormat bytes) is CoTaskMemAlloc'd
// by whoever fills the record, and freed by the receiver with CoTaskMemFree.
struct AM_MEDIA_TYPE {
    GUID majortype;
    GUID subtype;
    BOOL bFixedSizeSamples;
    BOOL bTemporalCompression;
    ULONG lSampleSize;
    GUID formattype;
    IUnknown *pUnk;
    ULONG cbFormat;
    BYTE *pbFormat;
};

enum PIN_DIRECTION { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };

struct PIN_INFO {
    IBaseFilter *pFilter; // a reference: the receiver releases it
    PIN_DIRECTION dir;
    wchar_t achName[128];
};

// A counted array of class identifiers, pElems CoTaskMemAlloc'd.
struct CAUUID {
    ULONG cElems;
    GUID *pElems;
};

constexpr LONG INFINITE = -1; // no time limit, in milliseconds

// Event codes of a graph's completion.
constexpr LONG EC_COMPLETE = 0x01;
constexpr LONG EC_ERRORABORT = 0x03;

constexpr HRESULT VFW_E_ALREADY_CONNECTED = static_cast<HRESULT>(0x80040204u);
constexpr HRESULT VFW_E_NO_ACCEPTABLE_TYPES = static_cast<HRESULT>(0x80040207u);
constexpr HRESULT VFW_E_NOT_CONNECTED = static_cast<HRESULT>(0x80040209u);
constexpr HRESULT VFW_E_WRONG_STATE = static_cast<HRESULT>(0x80040227u);
constexpr HRESULT VFW_E_NOT_IN_GRAPH = static_cast<HRESULT>(0x8004025Fu);

struct IPin : IUnknown {
    virtual HRESULT QueryPinInfo(PIN_INFO *info) = 0;
    virtual HRESULT QueryDirection(PIN_DIRECTION *dir) = 0;
    virtual HRESULT ConnectedTo(IPin **pin) = 0;
    // Copy of the connection's media type (the format block to be freed).
    virtual HRESULT ConnectionMediaType(AM_MEDIA_TYPE *type) = 0;
};

struct IEnumPins : IUnknown {
    virtual HRESULT Next(ULONG count, IPin **pins, ULONG *fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
};

struct IBaseFilter : IUnknown {
    virtual HRESULT EnumPins(IEnumPins **pins) = 0;
};

struct IGraphBuilder : IUnknown {
    // The graph holds a reference to each filter it contains.
    virtual HRESULT AddFilter(IBaseFilter *filter, LPCWSTR name) = 0;
    virtual HRESULT RemoveFilter(IBaseFilter *filter) = 0;
    // Joins an output pin to an input pin of filters of this graph with a
    // media type that both accept.
    virtual HRESULT Connect(IPin *out, IPin *in) = 0;
};

struct IMediaControl : IUnknown {
    virtual HRESULT Run() = 0;
    virtual HRESULT Stop() = 0;
};

struct IMediaEvent : IUnknown {
    // Runs the stream until the graph completes (a one-shot sample grabber got
    // its sample) or timeout_ms passes. S_OK with EC_COMPLETE on completion;
    // E_ABORT on time-out or when nothing in the graph streams;
    // VFW_E_WRONG_STATE when the graph is not running; E_FAIL with
    // EC_ERRORABORT when the device failed.
    virtual HRESULT WaitForCompletion(LONG timeout_ms, LONG *event_code) = 0;
};

struct ISampleGrabber : IUnknown {
    virtual HRESULT SetOneShot(BOOL one_shot) = 0;
    // The type the grabber's input accepts; GUID_NULL fields accept anything.
    virtual HRESULT SetMediaType(const AM_MEDIA_TYPE *type) = 0;
    virtual HRESULT GetConnectedMediaType(AM_MEDIA_TYPE *type) = 0;
    virtual HRESULT SetBufferSamples(BOOL buffer) = 0;
    // buffer NULL: *size = bytes of the kept sample. Otherwise copies the sample
    // into buffer when *size is large enough (E_OUTOFMEMORY if not) and sets
    // *size. VFW_E_WRONG_STATE while no sample is kept.
    virtual HRESULT GetCurrentBuffer(LONG *size, LONG *buffer) = 0;
};

struct IPropertyBag : IUnknown {
    virtual HRESULT Read(LPCOLESTR name, VARIANT *value, IErrorLog *log) = 0;
};

struct IMoniker : IUnknown {
    virtual HRESULT BindToObject(IBindCtx *ctx, IMoniker *left, REFIID iid, void **object) = 0;
    virtual HRESULT BindToStorage(IBindCtx *ctx, IMoniker *left, REFIID iid, void **object) = 0;
};

struct IEnumMoniker : IUnknown {
    virtual HRESULT Next(ULONG count, IMoniker **monikers, ULONG *fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
};

struct ICreateDevEnum : IUnknown {
    // S_FALSE (and *monikers NULL) when the category has no device.
    virtual HRESULT CreateClassEnumerator(REFCLSID category, IEnumMoniker **monikers,
                                          DWORD flags) = 0;
};

struct ISpecifyPropertyPages : IUnknown {
    virtual HRESULT GetPages(CAUUID *pages) = 0;
};

// Shows property pages for the objects. There are no windows: the settings of
// each object are printed on standard output under the caption, and the call
// returns at once.
HRESULT OleCreatePropertyFrame(HWND owner, UINT x, UINT y, LPCOLESTR caption, ULONG object_count,
                               IUnknown **objects, ULONG page_count, const CLSID *pages,
                               LCID locale, DWORD reserved, void *reserved2);

extern const CLSID CLSID_FilterGraph;
extern const CLSID CLSID_SampleGrabber;
extern const CLSID CLSID_NullRenderer;
extern const CLSID CLSID_SystemDeviceEnum;
extern const CLSID CLSID_VideoInputDeviceCategory;
extern const CLSID CLSID_CaptureFormatPage;

extern const IID IID_IPin;
extern const IID IID_IEnumPins;
extern const IID IID_IBaseFilter;
extern const IID IID_IGraphBuilder;
extern const IID IID_IMediaControl;
extern const IID IID_IMediaEvent;
extern const IID IID_ISampleGrabber;
extern const IID IID_IPropertyBag;
extern const IID IID_IMoniker;
extern const IID IID_IEnumMoniker;
extern const IID IID_ICreateDevEnum;
extern const IID IID_ISpecifyPropertyPages;

extern const GUID MEDIATYPE_Video;
extern const GUID MEDIASUBTYPE_RGB32;
extern const GUID MEDIASUBTYPE_RGB24;
extern const GUID FORMAT_VideoInfo;

#endif
