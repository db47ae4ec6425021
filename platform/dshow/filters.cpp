// The filter graph and its filters: sample grabber, null renderer and the
// capture filter of a video input device.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>
#include <vector>

#include "framesource/frame_source.h"
#include "internal.h"

namespace mvdshow {

namespace {

// An owned media type with its format block.
struct MediaType {
    // The format bytes live in the vector, and From leaves mt.pbFormat null, so a MediaType can be
    // copied member by member without two records sharing one block.
    AM_MEDIA_TYPE mt{};
    std::vector<BYTE> format;

    // Takes a deep copy, so the caller may free its own block afterwards. A null pbFormat or zero
    // cbFormat gives an empty format with cbFormat 0, and pUnk is dropped because no reference is
    // taken on it.
    static MediaType From(const AM_MEDIA_TYPE &in)
    {
        MediaType t;
        t.mt = in;
        t.mt.pUnk = nullptr;
        if (in.pbFormat && in.cbFormat) t.format.assign(in.pbFormat, in.pbFormat + in.cbFormat);
        t.mt.cbFormat = static_cast<ULONG>(t.format.size());
        t.mt.pbFormat = nullptr;
        return t;
    }
    HRESULT CopyTo(AM_MEDIA_TYPE *out) const
    {
        if (!out) return E_POINTER;
        *out = mt;
        // Cleared before allocating, so when CoTaskMemAlloc fails the caller gets E_OUTOFMEMORY
        // and a record with no block to free.
        out->pbFormat = nullptr;
        out->cbFormat = 0;
        if (!format.empty()) {
            out->pbFormat = static_cast<BYTE *>(CoTaskMemAlloc(format.size()));
            if (!out->pbFormat) return E_OUTOFMEMORY;
            std::memcpy(out->pbFormat, format.data(), format.size());
            out->cbFormat = static_cast<ULONG>(format.size());
        }
        return S_OK;
    }
};

class Graph;
class Filter;

// A pin is owned by its filter and shares the filter's reference count, so a client holding only a
// pin keeps the filter and its other pins alive. The link is a raw peer pointer plus a copy of the
// agreed type, both set and cleared by Graph.
class Pin : public IPin {
public:
    Pin(Filter *owner, PIN_DIRECTION dir, const wchar_t *name)
        : owner_(owner), dir_(dir), name_(name)
    {}
    virtual ~Pin() = default;

    HRESULT QueryInterface(REFIID iid, void **object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT QueryPinInfo(PIN_INFO *info) override;
    HRESULT QueryDirection(PIN_DIRECTION *dir) override
    {
        if (!dir) return E_POINTER;
        *dir = dir_;
        return S_OK;
    }
    HRESULT ConnectedTo(IPin **pin) override
    {
        if (!pin) return E_POINTER;
        *pin = peer_;
        if (!peer_) return VFW_E_NOT_CONNECTED;
        peer_->AddRef();
        return S_OK;
    }
    HRESULT ConnectionMediaType(AM_MEDIA_TYPE *type) override
    {
        if (!peer_) return VFW_E_NOT_CONNECTED;
        return type_.CopyTo(type);
    }

    // Media types an output pin proposes, in order of preference.
    virtual std::vector<MediaType> Offers() { return {}; }
    // Whether an input pin takes a type.
    virtual bool Accepts(const MediaType &) { return false; }
    // A sample arriving at an input pin.
    virtual void Receive(const unsigned char *, size_t) {}

    // Sets one side only and takes no reference on the peer; Graph::Connect calls it on both pins
    // so that each points to the other.
    void Link(Pin *peer, const MediaType &type)
    {
        peer_ = peer;
        type_ = type;
    }
    void Unlink()
    {
        peer_ = nullptr;
        type_ = MediaType();
    }
    // Runs the receiver's whole chain on the calling thread before returning. The data belongs to
    // the sender, so a receiver that needs the bytes later must copy them; without a peer the
    // sample is dropped.
    void Deliver(const unsigned char *data, size_t bytes)
    {
        if (peer_) peer_->Receive(data, bytes);
    }
    Pin *peer() const { return peer_; }
    const MediaType &type() const { return type_; }
    PIN_DIRECTION dir() const { return dir_; }
    Filter *owner() const { return owner_; }

private:
    Filter *owner_;
    PIN_DIRECTION dir_;
    std::wstring name_;
    Pin *peer_ = nullptr; // valid while both filters are in one graph
    MediaType type_;
};

class Filter : public Single<IBaseFilter> {
public:
    Filter() : Single<IBaseFilter>(IID_IBaseFilter) {}

    HRESULT EnumPins(IEnumPins **pins) override;

    virtual HRESULT OnRun() { return S_OK; }
    virtual void OnStop() {}
    // Re-arms a filter that ends the stream after one sample.
    virtual void Rearm() {}
    // True when the filter has reached the end of its stream.
    virtual bool Completed() const { return false; }
    // A source filter pushes one sample downstream, waiting at most timeout_ms
    // (negative: without limit) for it.
    virtual bool IsSource() const { return false; }
    virtual HRESULT Produce(int) { return E_NOTIMPL; }

    std::vector<std::unique_ptr<Pin>> &pins() { return pins_; }
    // Null while the filter is in no graph. It is a plain pointer because the graph already holds
    // a reference to the filter, and a counted pointer back would keep both alive forever.
    Graph *graph = nullptr;
    std::wstring name;

protected:
    std::vector<std::unique_ptr<Pin>> pins_;
};

HRESULT Pin::QueryInterface(REFIID iid, void **object)
{
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IPin) {
        *object = static_cast<IPin *>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}
ULONG Pin::AddRef()
{
    return owner_->AddRef();
}
ULONG Pin::Release()
{
    return owner_->Release();
}

HRESULT Pin::QueryPinInfo(PIN_INFO *info)
{
    if (!info) return E_POINTER;
    info->pFilter = owner_;
    owner_->AddRef();
    info->dir = dir_;
    const size_t n = std::min(name_.size(), sizeof info->achName / sizeof info->achName[0] - 1);
    std::wmemcpy(info->achName, name_.c_str(), n);
    info->achName[n] = L'\0';
    return S_OK;
}

class PinEnum : public Single<IEnumPins> {
public:
    explicit PinEnum(Filter *filter) : Single<IEnumPins>(IID_IEnumPins), filter_(filter) {}
    HRESULT Next(ULONG count, IPin **pins, ULONG *fetched) override
    {
        // fetched may be null only when at most one pin is asked for, as the result code then
        // tells how many came. With two pins and next_ at 1, asking for three gives one pin,
        // *fetched 1 and S_FALSE.
        if (!pins || (count > 1 && !fetched)) return E_POINTER;
        ULONG got = 0;
        while (got < count && next_ < filter_->pins().size()) {
            pins[got] = filter_->pins()[next_++].get();
            pins[got]->AddRef();
            got++;
        }
        if (fetched) *fetched = got;
        return got == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        next_ += count;
        return next_ <= filter_->pins().size() ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        next_ = 0;
        return S_OK;
    }

private:
    ComPtr<Filter> filter_;
    size_t next_ = 0;
};

HRESULT Filter::EnumPins(IEnumPins **pins)
{
    if (!pins) return E_POINTER;
    *pins = new PinEnum(this);
    return S_OK;
}

// ---------------------------------------------------------------------------
// The filter graph.

class Graph : public IGraphBuilder, public IMediaControl, public IMediaEvent {
public:
    // Filters may outlive the graph when a client still holds them, so they are stopped, unlinked
    // and detached before the references go. Releasing has its own loop, run once no pin points at
    // a pin of a filter that may be destroyed.
    virtual ~Graph()
    {
        Stop();
        for (Filter *f : filters_) {
            for (auto &p : f->pins()) p->Unlink();
            f->graph = nullptr;
        }
        for (Filter *f : filters_) f->Release();
    }

    HRESULT QueryInterface(REFIID iid, void **object) override
    {
        if (!object) return E_POINTER;
        // IID_IUnknown always gives the IGraphBuilder base, so two interface pointers of one graph
        // can be compared for identity through it.
        if (iid == IID_IUnknown || iid == IID_IGraphBuilder) {
            *object = static_cast<IGraphBuilder *>(this);
        } else if (iid == IID_IMediaControl) {
            *object = static_cast<IMediaControl *>(this);
        } else if (iid == IID_IMediaEvent) {
            *object = static_cast<IMediaEvent *>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return refs_.Up(); }
    ULONG Release() override
    {
        const ULONG n = refs_.Down();
        if (n == 0) delete this;
        return n;
    }

    HRESULT AddFilter(IBaseFilter *filter, LPCWSTR name) override
    {
        // Only Filter objects can join, as the graph needs their pins and stream methods. A null
        // or foreign pointer makes the cast give null, and a filter already in a graph, this one
        // included, is refused with E_INVALIDARG.
        Filter *f = dynamic_cast<Filter *>(filter);
        if (!f) return E_POINTER;
        if (f->graph) return E_INVALIDARG;
        f->graph = this;
        f->name = name ? name : L"";
        f->AddRef();
        filters_.push_back(f);
        return S_OK;
    }

    HRESULT RemoveFilter(IBaseFilter *filter) override
    {
        Filter *f = dynamic_cast<Filter *>(filter);
        if (!f || f->graph != this) return VFW_E_NOT_IN_GRAPH;
        for (auto &p : f->pins()) {
            // The peer is unlinked first because p->Unlink forgets who it was. Without this the
            // pin left in the graph would keep pointing at a pin that may soon be destroyed.
            if (p->peer()) p->peer()->Unlink();
            p->Unlink();
        }
        f->graph = nullptr;
        filters_.erase(std::find(filters_.begin(), filters_.end(), f));
        f->Release();
        return S_OK;
    }

    // Walks the output pin's offers in order and links both pins with the first type the input
    // accepts; on failure nothing changes. A sample grabber's input must be connected before its
    // output, since the output offers only the type its input got.
    HRESULT Connect(IPin *out_pin, IPin *in_pin) override
    {
        Pin *out = dynamic_cast<Pin *>(out_pin);
        Pin *in = dynamic_cast<Pin *>(in_pin);
        if (!out || !in) return E_POINTER;
        if (out->owner()->graph != this || in->owner()->graph != this) return VFW_E_NOT_IN_GRAPH;
        if (out->dir() != PINDIR_OUTPUT || in->dir() != PINDIR_INPUT) return E_INVALIDARG;
        if (out->peer() || in->peer()) return VFW_E_ALREADY_CONNECTED;
        for (const MediaType &t : out->Offers()) {
            if (in->Accepts(t)) {
                out->Link(in, t);
                in->Link(out, t);
                return S_OK;
            }
        }
        return VFW_E_NO_ACCEPTABLE_TYPES;
    }

    // Filters are started only when the graph is not running, but re-armed on every successful
    // call. Calling Run again on a running graph thus lets a one-shot grabber take one more sample
    // without restarting the device.
    HRESULT Run() override
    {
        if (!running_) {
            for (Filter *f : filters_) {
                if (FAILED(f->OnRun())) {
                    // OnStop goes to all filters, also those not yet started, so a filter must
                    // accept it without a prior OnRun; CaptureFilter checks running_ for that.
                    for (Filter *g : filters_) g->OnStop();
                    return E_FAIL;
                }
            }
            running_ = true;
        }
        for (Filter *f : filters_) f->Rearm();
        return S_OK;
    }

    HRESULT Stop() override
    {
        for (Filter *f : filters_) f->OnStop();
        running_ = false;
        return S_OK;
    }

    // Streaming happens here, on the caller's thread: each round asks every connected source for
    // one sample, which runs through the linked pins before Produce returns. Completion is tested
    // ahead of the deadline, so a sample that came just in time still counts. Without a one-shot
    // grabber no filter completes, and the wait ends only by time-out or failure.
    HRESULT WaitForCompletion(LONG timeout_ms, LONG *event_code) override
    {
        if (!event_code) return E_POINTER;
        *event_code = 0;
        if (!running_) return VFW_E_WRONG_STATE;
        if (std::none_of(filters_.begin(), filters_.end(), FeedsStream))
            return E_ABORT; // nothing would ever complete
        using Clock = std::chrono::steady_clock;
        const auto deadline =
            Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
        for (;;) {
            for (Filter *f : filters_) {
                if (f->Completed()) {
                    *event_code = EC_COMPLETE;
                    return S_OK;
                }
            }
            int left = -1;
            if (timeout_ms >= 0) {
                const auto ms =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                        .count();
                // The cast cuts toward zero, so time is up only a full millisecond after the
                // deadline: 0.4 ms late gives 0 and one more try, 1.2 ms late gives -1 and
                // E_ABORT. A timeout_ms of 0 therefore normally still gets one try.
                if (ms < 0) return E_ABORT;
                left = static_cast<int>(ms);
            }
            for (Filter *f : filters_) {
                if (!FeedsStream(f)) continue;
                const HRESULT hr = f->Produce(left);
                if (hr == E_ABORT) return E_ABORT;
                if (FAILED(hr)) {
                    *event_code = EC_ERRORABORT;
                    return E_FAIL;
                }
            }
        }
    }

private:
    std::vector<Filter *> filters_; // each holds a reference
    bool running_ = false;
    RefCount refs_;

    // A source filter with a connected output pin.
    static bool FeedsStream(Filter *f)
    {
        // An unconnected source is left out, as its Produce would fail and end the wait with an
        // error even if another source streams.
        if (!f->IsSource()) return false;
        for (auto &p : f->pins()) {
            if (p->dir() == PINDIR_OUTPUT && p->peer()) return true;
        }
        return false;
    }
};

// ---------------------------------------------------------------------------
// Sample grabber: keeps a copy of the samples that pass through it.

class SampleGrabber : public Filter, public ISampleGrabber {
public:
    // The order matters: the other methods take pins_[0] as the input and pins_[1] as the output.
    SampleGrabber()
    {
        pins_.push_back(std::make_unique<In>(this));
        pins_.push_back(std::make_unique<Out>(this));
    }

    HRESULT QueryInterface(REFIID iid, void **object) override
    {
        if (object && iid == IID_ISampleGrabber) {
            *object = static_cast<ISampleGrabber *>(this);
            AddRef();
            return S_OK;
        }
        return Filter::QueryInterface(iid, object);
    }
    ULONG AddRef() override { return Filter::AddRef(); }
    ULONG Release() override { return Filter::Release(); }

    HRESULT SetOneShot(BOOL one_shot) override
    {
        one_shot_ = one_shot != FALSE;
        return S_OK;
    }
    HRESULT SetMediaType(const AM_MEDIA_TYPE *type) override
    {
        if (!type) return E_POINTER;
        wanted_ = MediaType::From(*type);
        return S_OK;
    }
    HRESULT GetConnectedMediaType(AM_MEDIA_TYPE *type) override
    {
        if (!pins_[0]->peer()) return VFW_E_NOT_CONNECTED;
        return pins_[0]->type().CopyTo(type);
    }
    HRESULT SetBufferSamples(BOOL buffer) override
    {
        buffer_samples_ = buffer != FALSE;
        return S_OK;
    }
    HRESULT GetCurrentBuffer(LONG *size, LONG *buffer) override
    {
        if (!size) return E_POINTER;
        // A sample stays readable after the next Run until a new one replaces it, because Rearm
        // clears only done_. Switching buffering off hides the kept sample without discarding it.
        if (!buffer_samples_ || !have_sample_) return VFW_E_WRONG_STATE;
        const LONG bytes = static_cast<LONG>(kept_.size());
        if (buffer) {
            if (*size < bytes) return E_OUTOFMEMORY;
            std::memcpy(buffer, kept_.data(), kept_.size());
        }
        *size = bytes;
        return S_OK;
    }

    void Rearm() override { done_ = false; }
    bool Completed() const override { return one_shot_ && done_; }

private:
    static bool Match(const GUID &want, const GUID &have)
    {
        return want == GUID_NULL || want == have;
    }

    struct In : Pin {
        explicit In(SampleGrabber *g) : Pin(g, PINDIR_INPUT, L"Input"), grabber(g) {}
        bool Accepts(const MediaType &t) override
        {
            const AM_MEDIA_TYPE &w = grabber->wanted_.mt;
            return Match(w.majortype, t.mt.majortype) && Match(w.subtype, t.mt.subtype) &&
                   Match(w.formattype, t.mt.formattype);
        }
        void Receive(const unsigned char *data, size_t bytes) override
        {
            grabber->OnSample(data, bytes);
        }
        SampleGrabber *grabber;
    };
    struct Out : Pin {
        explicit Out(SampleGrabber *g) : Pin(g, PINDIR_OUTPUT, L"Output"), grabber(g) {}
        std::vector<MediaType> Offers() override
        {
            Pin *in = grabber->pins_[0].get();
            // Samples pass through unchanged, so the output can offer nothing but the input's
            // type, and nothing at all until the input is connected.
            if (!in->peer()) return {};
            return {in->type()};
        }
        SampleGrabber *grabber;
    };

    // The first sample of a one-shot run ends it: later ones are neither kept nor passed on, so
    // kept_ still holds the sample that completed the wait.
    void OnSample(const unsigned char *data, size_t bytes)
    {
        if (one_shot_ && done_) return; // the stream has ended for this run
        if (buffer_samples_) {
            kept_.assign(data, data + bytes);
            have_sample_ = true;
        }
        pins_[1]->Deliver(data, bytes);
        if (one_shot_) done_ = true;
    }

    MediaType wanted_;
    bool one_shot_ = false, buffer_samples_ = false, have_sample_ = false, done_ = false;
    std::vector<unsigned char> kept_;
};

// Null renderer: takes every type and drops the samples.
class NullRenderer : public Filter {
public:
    NullRenderer() { pins_.push_back(std::make_unique<In>(this)); }

private:
    // Receive is not overridden, so the empty one of Pin drops each sample.
    struct In : Pin {
        explicit In(NullRenderer *r) : Pin(r, PINDIR_INPUT, L"In") {}
        bool Accepts(const MediaType &) override { return true; }
    };
};

// ---------------------------------------------------------------------------
// Capture filter of a video input device: one output pin of 32-bit RGB.

class CaptureFilter : public Filter {
public:
    // Takes over the source but does not start it; OnRun does that, and OnStop stops it again.
    CaptureFilter(std::unique_ptr<mvsrc::FrameSource> source, std::string name)
        : source_(std::move(source)), name_(std::move(name))
    {
        pins_.push_back(std::make_unique<CapturePin>(this));
    }

    HRESULT OnRun() override
    {
        if (running_) return S_OK;
        if (!source_->Start()) return E_FAIL;
        running_ = true;
        return S_OK;
    }
    void OnStop() override
    {
        if (running_) source_->Stop();
        running_ = false;
    }

    bool IsSource() const override { return true; }
    HRESULT Produce(int timeout_ms) override
    {
        Pin *out = pins_[0].get();
        if (!out->peer()) return VFW_E_NOT_CONNECTED;
        // Without a limit the wait cannot have timed out, so a missing frame counts as a failure,
        // and WaitForCompletion reports it as EC_ERRORABORT.
        if (!source_->Next(frame_, timeout_ms)) return timeout_ms >= 0 ? E_ABORT : E_FAIL;
        // The sample holds the picture turned by a half: last pixel first,
        // written from the end down (a loop the compiler turns into wide moves).
        const size_t n = frame_.size() / 4;
        // Whole pixels only: 14 bytes give n = 3 and a 12-byte sample.
        sample_.resize(n * 4);
        const unsigned char *from = frame_.data();
        unsigned char *to = sample_.data() + n * 4;
        // For three pixels A B C, to starts at offset 12 and steps to 8, 4 and 0, which gives C B
        // A. Pixels move as units of four bytes, so the channel order inside each stays the same.
        for (size_t i = 0; i < n; i++, from += 4) {
            to -= 4;
            std::memcpy(to, from, 4);
        }
        out->Deliver(sample_.data(), sample_.size());
        return S_OK;
    }

private:
    // Three interfaces share one object, each with its own IUnknown base, so QueryInterface must
    // cast to the one asked for, and AddRef and Release are overridden once for all of them. A
    // reference to any of them counts on the capture filter.
    struct CapturePin : Pin, ISpecifyPropertyPages, ICaptureSettings {
        explicit CapturePin(CaptureFilter *f) : Pin(f, PINDIR_OUTPUT, L"Capture"), filter(f) {}

        HRESULT QueryInterface(REFIID iid, void **object) override
        {
            if (object && iid == IID_ISpecifyPropertyPages) {
                *object = static_cast<ISpecifyPropertyPages *>(this);
            } else if (object && iid == IID_ICaptureSettings) {
                *object = static_cast<ICaptureSettings *>(this);
            } else {
                return Pin::QueryInterface(iid, object);
            }
            AddRef();
            return S_OK;
        }
        ULONG AddRef() override { return Pin::AddRef(); }
        ULONG Release() override { return Pin::Release(); }

        std::vector<MediaType> Offers() override
        {
            const int w = filter->source_->Width(), h = filter->source_->Height();
            VIDEOINFOHEADER vih{};
            vih.rcSource = RECT{0, 0, w, h};
            vih.rcTarget = vih.rcSource;
            vih.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            vih.bmiHeader.biWidth = w;
            // A positive height means rows stored bottom up, which fits the half turn made in
            // Produce: the last row comes first, though each row is also mirrored.
            vih.bmiHeader.biHeight = h;
            vih.bmiHeader.biPlanes = 1;
            vih.bmiHeader.biBitCount = 32;
            // Four bytes per pixel with no row padding: 640 x 480 gives 1228800.
            vih.bmiHeader.biSizeImage = static_cast<DWORD>(w) * static_cast<DWORD>(h) * 4;
            MediaType t;
            t.mt.majortype = MEDIATYPE_Video;
            t.mt.subtype = MEDIASUBTYPE_RGB32;
            t.mt.formattype = FORMAT_VideoInfo;
            t.mt.bFixedSizeSamples = TRUE;
            t.mt.lSampleSize = vih.bmiHeader.biSizeImage;
            const BYTE *b = reinterpret_cast<const BYTE *>(&vih);
            t.format.assign(b, b + sizeof vih);
            t.mt.cbFormat = sizeof vih;
            return {t};
        }

        HRESULT GetPages(CAUUID *pages) override
        {
            if (!pages) return E_POINTER;
            pages->pElems = static_cast<GUID *>(CoTaskMemAlloc(sizeof(GUID)));
            if (!pages->pElems) return E_OUTOFMEMORY;
            pages->pElems[0] = CLSID_CaptureFormatPage;
            pages->cElems = 1;
            return S_OK;
        }

        HRESULT Describe(std::string *text) override
        {
            if (!text) return E_POINTER;
            char line[96];
            std::snprintf(line, sizeof line, "  format: 32-bit RGB, %d x %d\n",
                          filter->source_->Width(), filter->source_->Height());
            *text = "  device: " + filter->name_ + "\n  source: " + filter->source_->Describe() +
                    "\n" + line + "  (these settings cannot be changed here)\n";
            return S_OK;
        }

        CaptureFilter *filter;
    };

    std::unique_ptr<mvsrc::FrameSource> source_;
    std::string name_;
    std::vector<unsigned char> frame_, sample_;
    bool running_ = false;
};

} // namespace

HRESULT CreateFilterGraph(REFIID iid, void **object)
{
    Graph *g = new Graph;
    // Graph has three IUnknown bases; the cast names one of them, the same that QueryInterface
    // returns for IID_IUnknown.
    return Answer(static_cast<IGraphBuilder *>(g), iid, object);
}

HRESULT CreateSampleGrabber(REFIID iid, void **object)
{
    return Answer(static_cast<IBaseFilter *>(new SampleGrabber), iid, object);
}

HRESULT CreateNullRenderer(REFIID iid, void **object)
{
    return Answer(static_cast<IBaseFilter *>(new NullRenderer), iid, object);
}

// The source stays idle until the graph runs. The name given here is the device name that Describe
// prints, apart from the name AddFilter gives the filter in a graph.
HRESULT CreateCaptureFilter(std::unique_ptr<mvsrc::FrameSource> source, const std::string &name,
                            REFIID iid, void **object)
{
    return Answer(static_cast<IBaseFilter *>(new CaptureFilter(std::move(source), name)), iid,
                  object);
}

} // namespace mvdshow
