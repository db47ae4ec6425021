// Frame grabber on the filter-graph layer.
#include <MV/MVFrameGrabber.h>

#include "dshow/dshow.h"

#include <cassert>
#include <cstring>

// ---------------------------------------------------------------------------
// SmartString

SmartString::SmartString() : text(nullptr) {}

// text has to be null before SetString runs, because SetString deletes whatever it finds there.
SmartString::SmartString(const char *s) : text(nullptr)
{
    SetString(s);
}

SmartString::SmartString(const SmartString &other) : text(nullptr)
{
    SetString(other.text);
}

SmartString::~SmartString()
{
    delete[] text;
}

SmartString &SmartString::operator=(const char *s)
{
    SetString(s);
    return *this;
}

SmartString &SmartString::operator=(const SmartString &other)
{
    SetString(other.text);
    return *this;
}

// Hands out the string's own storage: null when no text is set, and no longer valid after the next
// assignment or the destructor.
char *SmartString::GetBuffer()
{
    return text;
}

void SmartString::SetString(const char *s)
{
    // The copy is made before the old text is deleted, so s may point into this very string, as in
    // a self-assignment. A null s leaves the string without text.
    char *copy = nullptr;
    if (s) {
        const size_t n = std::strlen(s);
        copy = new char[n + 1];
        std::memcpy(copy, s, n + 1);
    }
    delete[] text;
    text = copy;
}

// ---------------------------------------------------------------------------
// DeviceInfo

DeviceInfo::DeviceInfo() : index(-1), next(nullptr) {}

DeviceInfo::~DeviceInfo()
{
    // Each node owns its successor, so deleting one node deletes the rest of the list behind it.
    delete next;
}

// Copies the remaining list node by node through this same constructor, so the two lists share
// nothing.
DeviceInfo::DeviceInfo(const DeviceInfo &other)
    : friendlyName(other.friendlyName), index(other.index),
      next(other.next ? new DeviceInfo(*other.next) : nullptr)
{}

DeviceInfo &DeviceInfo::operator=(const DeviceInfo &other)
{
    if (this == &other) return *this;
    // other may be a later node of this same list. Everything needed from it is therefore copied
    // before next is deleted, since that would destroy it.
    DeviceInfo *rest = other.next ? new DeviceInfo(*other.next) : nullptr;
    friendlyName = other.friendlyName;
    index = other.index;
    delete next;
    next = rest;
    return *this;
}

// ---------------------------------------------------------------------------
// MVFrameGrabber

MVFrameGrabber::MVFrameGrabber()
    : flippedImage(false), bufferSize(0), buffer(nullptr), initialized(false), width(0), height(0)
{}

MVFrameGrabber::~MVFrameGrabber()
{
    // The graph is stopped while its interfaces are still held. Pointers obtained from GetBuffer
    // end with the buffer.
    if (mediaControl) mediaControl->Stop();
    delete[] buffer;
    // The interfaces are released with the members, in reverse order.
}

// Takes the first pin of filter, after skipping `skip` pins.
static void takePin(IBaseFilter *filter, ULONG skip, IPin **pin)
{
    ComPtr<IEnumPins> pins;
    // On failure *pin is left as it was, so a caller detects a missing pin by passing in an empty
    // pointer and testing it afterwards.
    if (FAILED(filter->EnumPins(&pins))) return;
    pins->Reset();
    if (skip) pins->Skip(skip);
    pins->Next(1, pin, nullptr);
}

void MVFrameGrabber::Init(int deviceId, bool displayProperties)
{
    // Builds the chain capture device, sample grabber, null renderer. Every failure that is
    // reported returns before initialized is set, keeping the interfaces obtained so far.
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC, IID_IGraphBuilder,
                                reinterpret_cast<void **>(&graph)))) {
        ReportError("Cannot create the filter graph.");
        return;
    }
    if (FAILED(CoCreateInstance(CLSID_SampleGrabber, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void **>(&grabberFilter)))) {
        ReportError("Cannot create the sample grabber.");
        return;
    }
    graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void **>(&mediaControl));
    graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void **>(&mediaEvent));

    if (FAILED(CoCreateInstance(CLSID_NullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void **>(&nullRenderer)))) {
        ReportError("Cannot create the null renderer.");
        return;
    }
    graph->AddFilter(nullRenderer, L"NullRenderer");

    if (FAILED(grabberFilter->QueryInterface(IID_ISampleGrabber,
                                             reinterpret_cast<void **>(&sampleGrabber)))) {
        ReportError("The sample grabber has no control interface.");
        return;
    }
    // Set before the pins are connected, because it restricts which formats the grabber accepts.
    // FORMAT_VideoInfo is what lets the format block be read as a VIDEOINFOHEADER below.
    AM_MEDIA_TYPE mt;
    std::memset(&mt, 0, sizeof mt);
    mt.majortype = MEDIATYPE_Video;
    mt.subtype = MEDIASUBTYPE_RGB32;
    mt.formattype = FORMAT_VideoInfo;
    sampleGrabber->SetMediaType(&mt);
    graph->AddFilter(grabberFilter, L"Grabber");

    BindFilter(deviceId, &captureFilter);
    // BindFilter returns no status; an empty captureFilter is the only sign that the device was
    // not found or could not be bound.
    if (!captureFilter) {
        ReportError("Cannot open the video input device.");
        return;
    }
    graph->AddFilter(captureFilter, nullptr);

    takePin(captureFilter, 0, &captureOutputPin);
    takePin(grabberFilter, 0, &grabberInputPin);
    takePin(grabberFilter, 1, &grabberOutputPin);
    takePin(nullRenderer, 0, &nullRendererInputPin);
    if (!captureOutputPin || !grabberInputPin || !grabberOutputPin || !nullRendererInputPin) {
        ReportError("A filter lacks a pin.");
        return;
    }

    // The dialog comes before Connect because the stream format is negotiated there, and a
    // connected pin generally no longer accepts a change of format.
    if (displayProperties) {
        ComPtr<ISpecifyPropertyPages> pages;
        if (SUCCEEDED(captureOutputPin->QueryInterface(IID_ISpecifyPropertyPages,
                                                       reinterpret_cast<void **>(&pages)))) {
            PIN_INFO info;
            std::memset(&info, 0, sizeof info);
            captureOutputPin->QueryPinInfo(&info);
            CAUUID caGUID = {0, nullptr};
            pages->GetPages(&caGUID);
            IUnknown *object = captureOutputPin.Get();
            OleCreatePropertyFrame(nullptr, 0, 0, L"Property Sheet", 1, &object, caGUID.cElems,
                                   caGUID.pElems, 0, 0, nullptr);
            // GetPages allocates the page list and QueryPinInfo adds a reference to the filter;
            // both belong to the caller and are given back here.
            CoTaskMemFree(caGUID.pElems);
            if (info.pFilter) info.pFilter->Release();
        }
    }

    // Both ends must already be in the graph. Connect may insert converting filters between two
    // pins when they share no format directly.
    if (FAILED(graph->Connect(captureOutputPin, grabberInputPin)) ||
        FAILED(graph->Connect(grabberOutputPin, nullRendererInputPin))) {
        ReportError("Cannot connect the device to the sample grabber.");
        return;
    }
    // Buffering is what makes GetCurrentBuffer usable, and one-shot mode ends the run after a
    // single sample, which is what runOneSample waits for.
    sampleGrabber->SetBufferSamples(TRUE);
    sampleGrabber->SetOneShot(TRUE);

    std::memset(&mt, 0, sizeof mt);
    if (FAILED(sampleGrabber->GetConnectedMediaType(&mt))) {
        ReportError("The sample grabber has no connected format.");
        return;
    }
    assert(mt.formattype == FORMAT_VideoInfo);
    // The assert disappears when NDEBUG is defined, so the type and size of the block are tested
    // again before it is read. Otherwise width and height keep their values.
    if (mt.formattype == FORMAT_VideoInfo && mt.pbFormat &&
        mt.cbFormat >= sizeof(VIDEOINFOHEADER)) {
        const VIDEOINFOHEADER *vih = reinterpret_cast<const VIDEOINFOHEADER *>(mt.pbFormat);
        width = vih->bmiHeader.biWidth;
        height = vih->bmiHeader.biHeight;
    }
    CoTaskMemFree(mt.pbFormat);
    if (mt.pUnk) mt.pUnk->Release();
    initialized = true;
}

// The enumerator of the video input devices, reset to the first; false when
// there is no device enumerator or no device.
static bool enumVideoInputs(ComPtr<IEnumMoniker> &enumMoniker)
{
    ComPtr<ICreateDevEnum> devEnum;
    if (CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                         reinterpret_cast<void **>(&devEnum)) != S_OK) {
        return false;
    }
    // Compared with S_OK rather than tested with FAILED: an empty category yields S_FALSE, a
    // success code, together with a null enumerator.
    if (devEnum->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, &enumMoniker, 0) != S_OK)
        return false;
    enumMoniker->Reset();
    return true;
}

// Reads the device's friendly name into name; true when it could be read, and
// then the caller clears name.
static bool readFriendlyName(IMoniker *moniker, VARIANT *name)
{
    // If the storage cannot be bound, name is not even initialised, so callers may read or clear
    // it only after true.
    ComPtr<IPropertyBag> bag;
    if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag,
                                      reinterpret_cast<void **>(&bag))))
        return false;
    VariantInit(name);
    name->vt = VT_BSTR;
    return bag->Read(L"FriendlyName", name, nullptr) == S_OK;
}

void MVFrameGrabber::BindFilter(int deviceId, IBaseFilter **pFilter)
{
    if (deviceId < 0) return;
    ComPtr<IEnumMoniker> enumMoniker;
    if (!enumVideoInputs(enumMoniker)) return;
    IMoniker *moniker = nullptr;
    // The index is tested before Next, so no moniker is fetched beyond the wanted one: deviceId 2
    // fetches three, and each is released within its own pass.
    for (int index = 0; index <= deviceId && enumMoniker->Next(1, &moniker, nullptr) == S_OK;
         index++) {
        VARIANT name;
        if (readFriendlyName(moniker, &name)) {
            if (index == deviceId)
                moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter,
                                      reinterpret_cast<void **>(pFilter));
            VariantClear(&name);
        }
        moniker->Release();
    }
}

void MVFrameGrabber::EnumDevices(DeviceInfo *head)
{
    if (!head) return;
    DeviceInfo *current = head;
    int count = 0;
    ComPtr<IEnumMoniker> enumMoniker;
    if (!enumVideoInputs(enumMoniker)) return;
    IMoniker *moniker = nullptr;
    while (enumMoniker->Next(1, &moniker, nullptr) == S_OK) {
        VARIANT name;
        if (readFriendlyName(moniker, &name)) {
            // A fresh head has index -1 and takes the first device itself; later devices get new
            // nodes. Two devices give head 0 and next 1, while a fresh head still at -1 afterwards
            // means none was found.
            if (current->index != -1) {
                DeviceInfo *entry = new DeviceInfo;
                delete current->next; // a list filled before is replaced, not leaked
                current->next = entry;
                current = entry;
            }
            current->index = count++;
            // Names too long for the buffer keep the whole characters that fit.
            char ansi[2048] = {0};
            WideCharToMultiByte(CP_ACP, 0, name.bstrVal, -1, ansi, sizeof ansi, nullptr, nullptr);
            ansi[sizeof ansi - 1] = '\0';
            current->friendlyName = ansi;
            VariantClear(&name);
        }
        moniker->Release();
    }
}

// How long one grab waits for its sample. The programs grab from their idle
// callback: a device that has stopped delivering must not keep them from their
// keys and mouse for longer than this. They grab again, so frames resume when
// the device comes back.
static const LONG grabWaitMs = 500;

// Runs the graph until one sample has passed; true with its size in bytes,
// false when none came within the wait.
static bool runOneSample(IMediaControl *mediaControl, IMediaEvent *mediaEvent,
                         ISampleGrabber *sampleGrabber, LONG *size)
{
    if (!mediaControl || !mediaEvent || !sampleGrabber) return false; // Init failed early
    LONG evCode = 0;
    if (FAILED(mediaControl->Run())) return false;
    // A timeout comes back as E_ABORT, which FAILED catches, so a silent device and a real error
    // end the same way.
    if (FAILED(mediaEvent->WaitForCompletion(grabWaitMs, &evCode))) return false;
    *size = 0;
    // A null buffer asks for the size only; the callers fetch the data with a second call once
    // they have room for it.
    return SUCCEEDED(sampleGrabber->GetCurrentBuffer(size, nullptr));
}

bool MVFrameGrabber::GrabFrame()
{
    LONG size = 0;
    // On failure the previous frame and its size stay in place.
    if (!runOneSample(mediaControl, mediaEvent, sampleGrabber, &size)) return false;
    // The buffer is reused while the size stays the same; a change of size invalidates pointers
    // taken from GetBuffer. It is nulled before the allocation so that a throwing new leaves no
    // deleted pointer behind.
    if (size != bufferSize) {
        delete[] buffer;
        buffer = nullptr;
        bufferSize = size;
        // Rounds up to whole LONGs: 10 bytes take 3 of them.
        buffer = new LONG[(size + 3) / 4];
    }
    sampleGrabber->GetCurrentBuffer(&bufferSize, buffer);
    if (flippedImage) FlipImage(buffer);
    return true;
}

void MVFrameGrabber::GrabFrame(LONG *size, LONG **pBuffer)
{
    // *pBuffer must be null on entry, otherwise nothing is grabbed. The new array belongs to the
    // caller, who frees it with delete[]; the grabber's own buffer and the flip setting play no
    // part.
    if (!size || !pBuffer || *pBuffer) return;
    LONG bytes = 0;
    if (!runOneSample(mediaControl, mediaEvent, sampleGrabber, &bytes)) return;
    *size = bytes;
    if (bytes != 0) {
        *pBuffer = new LONG[(bytes + 3) / 4];
        sampleGrabber->GetCurrentBuffer(&bytes, *pBuffer);
    }
}

void MVFrameGrabber::Grab32BitFrame()
{
    LONG size = 0;
    if (!runOneSample(mediaControl, mediaEvent, sampleGrabber, &size)) return;
    // Takes three bytes per pixel in and writes four: a 12-byte sample holds 4 pixels and fills 16
    // bytes. Leftover bytes that make no whole pixel are dropped.
    const LONG pixels = size / 3;
    const LONG converted = pixels * 4;
    if (converted != bufferSize) {
        delete[] buffer;
        buffer = nullptr;
        bufferSize = converted;
        buffer = new LONG[pixels];
    }
    unsigned char *sample = new unsigned char[size > 0 ? size : 1];
    sampleGrabber->GetCurrentBuffer(&size, reinterpret_cast<LONG *>(sample));
    unsigned char *out = reinterpret_cast<unsigned char *>(buffer);
    for (LONG k = 0; k < pixels; k++) {
        // Pixels are stored in reverse order, which turns the picture by 180 degrees: of 4 pixels,
        // the first lands in bytes 12 to 15. flippedImage is not consulted.
        unsigned char *d = out + (pixels - 1 - k) * 4;
        d[0] = sample[k * 3];
        d[1] = sample[k * 3 + 1];
        d[2] = sample[k * 3 + 2];
        d[3] = 0;
    }
    delete[] sample;
}

void MVFrameGrabber::FlipImage(LONG *pBuffer)
{
    if (!pBuffer) return;
    // The length comes from bufferSize, so pBuffer must hold at least that many bytes. Reversing
    // whole pixels swaps left and right as well as top and bottom; with 5 pixels the middle one
    // stays.
    const LONG n = bufferSize / 4;
    for (LONG i = 0; i < n / 2; i++) {
        const LONG t = pBuffer[i];
        pBuffer[i] = pBuffer[n - 1 - i];
        pBuffer[n - 1 - i] = t;
    }
}

int MVFrameGrabber::GetWidth()
{
    return width;
}
int MVFrameGrabber::GetHeight()
{
    return height;
}
LONG *MVFrameGrabber::GetBuffer()
{
    // Still owned by the grabber, and null until a grab has allocated it.
    return buffer;
}
LONG MVFrameGrabber::GetBufferSize()
{
    // Counted in bytes, not in LONGs.
    return bufferSize;
}
void MVFrameGrabber::SetFlippedImage(bool flag)
{
    // Takes effect at the next GrabFrame() without arguments; the frame already held is not
    // turned.
    flippedImage = flag;
}

void MVFrameGrabber::ReportError(const char *text)
{
    // The box is modal, so Init does not return until the user has dismissed it.
    MessageBoxA(nullptr, text, "MVFrameGrabber Error", MB_ICONERROR);
}
