// Capture filter of a video input device: one output pin of 32-bit RGB, fed by
// a frame source, with the property pages of its capture settings.
#include <cstdio>
#include <cstring>

#include "filter.h"
#include "framesource/frame_source.h"

namespace mvdshow {

namespace {

// Turns frames pulled from a frame source into 32-bit RGB samples pushed out through a single pin.
// The filter owns the source: OnRun starts it, Produce takes one frame, reverses its pixel order
// and delivers it, and OnStop stops it. The pin reads the frame size and description from that
// same source through a back pointer, both to offer its media type and to answer the property page
// calls. Frame and sample buffers are members, so their storage can be reused from one frame to
// the next.
class CaptureFilter : public Filter {
public:
    CaptureFilter(std::unique_ptr<mvsrc::FrameSource> source, std::string name)
        : source_(std::move(source)), name_(std::move(name))
    {
        pins_.push_back(std::make_unique<CapturePin>(this));
    }

    HRESULT OnRun() override
    {
        if (running_) return S_OK;
        // A failed start leaves running_ false, so a later OnRun tries again and OnStop does not
        // stop a source that never started.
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
        // With a time limit (zero included) a missing frame is reported as E_ABORT; with a
        // negative timeout_ms it is E_FAIL.
        if (!source_->Next(frame_, timeout_ms)) return timeout_ms >= 0 ? E_ABORT : E_FAIL;
        // The sample holds the picture turned by a half: last pixel first,
        // written from the end down (a loop the compiler turns into wide moves).
        const size_t n = frame_.size() / 4;
        sample_.resize(n * 4);
        const unsigned char *from = frame_.data();
        unsigned char *to = sample_.data() + n * 4;
        // A 2 x 2 picture stored as pixels A B C D becomes D C B A, while the four bytes inside
        // each pixel keep their order.
        for (size_t i = 0; i < n; i++, from += 4) {
            to -= 4;
            std::memcpy(to, from, 4);
        }
        out->Deliver(sample_.data(), sample_.size());
        return S_OK;
    }

private:
    struct CapturePin : Pin, ISpecifyPropertyPages, ICaptureSettings {
        explicit CapturePin(CaptureFilter *f) : Pin(f, PINDIR_OUTPUT, L"Capture"), filter(f) {}

        HRESULT QueryInterface(REFIID iid, void **object) override
        {
            // Each interface base has its own address within the pin, so the cast must come before
            // the pointer is stored untyped. Other identifiers, IID_IUnknown included, and a null
            // object are left to Pin.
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
        // Calls through either extra interface must change the same reference count as calls
        // through Pin, hence the forwarding.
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
            vih.bmiHeader.biHeight = h;
            vih.bmiHeader.biPlanes = 1;
            vih.bmiHeader.biBitCount = 32;
            // Four bytes a pixel without row padding: 640 x 480 gives 1228800, which is also the
            // fixed sample size below.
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
            // The array passes to the caller, who releases it with CoTaskMemFree.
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

HRESULT CreateCaptureFilter(std::unique_ptr<mvsrc::FrameSource> source, const std::string &name,
                            REFIID iid, void **object)
{
    return Answer(static_cast<IBaseFilter *>(new CaptureFilter(std::move(source), name)), iid,
                  object);
}

} // namespace mvdshow
