// Sample grabber, which keeps a copy of the samples that pass through it, and
// the null renderer that ends the grabber's branch of the graph.
#include <cstring>

#include "filter.h"

namespace mvdshow {

namespace {

// Passes samples from its input pin to its output pin and, when buffering is on, keeps a copy of
// the latest for GetCurrentBuffer. The input pin checks offered types against the wanted one and
// hands each sample to OnSample; the output pin offers just the type agreed on the input. In
// one-shot mode the first sample sets done_, which ends the graph's wait through Completed and
// blocks further samples until Rearm.
class SampleGrabber : public Filter, public ISampleGrabber {
public:
    SampleGrabber()
    {
        // The order is fixed: the other methods use pins_[0] as input and pins_[1] as output.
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
    // Both bases declare AddRef and Release; forwarding to Filter gives the object one count,
    // whichever interface is used.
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
        // Only stored here and tested in Accepts, so a call after connecting leaves the existing
        // link and its type alone.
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
        // Rearm does not clear have_sample_, so the last copy stays readable after a new Run until
        // another sample replaces it.
        if (!buffer_samples_ || !have_sample_) return VFW_E_WRONG_STATE;
        const LONG bytes = static_cast<LONG>(kept_.size());
        // A null buffer asks for the size alone. Sizes are in bytes although buffer points to
        // LONG: a kept sample of 400 bytes needs *size of at least 400, which is 100 LONGs.
        if (buffer) {
            if (*size < bytes) return E_OUTOFMEMORY;
            std::memcpy(buffer, kept_.data(), kept_.size());
        }
        *size = bytes;
        return S_OK;
    }

    void Rearm() override { done_ = false; }
    // Without one-shot mode this stays false, so the grabber does not end a wait however many
    // samples pass.
    bool Completed() const override { return one_shot_ && done_; }

private:
    static bool Match(const GUID &want, const GUID &have)
    {
        // GUID_NULL in the wanted type is a wildcard for that field.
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
            if (!in->peer()) return {};
            return {in->type()};
        }
        SampleGrabber *grabber;
    };

    void OnSample(const unsigned char *data, size_t bytes)
    {
        if (one_shot_ && done_) return; // the stream has ended for this run
        if (buffer_samples_) {
            kept_.assign(data, data + bytes);
            have_sample_ = true;
        }
        pins_[1]->Deliver(data, bytes);
        // Set after the copy and the delivery, so that completion is reported only once the sample
        // is kept and passed on.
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
    struct In : Pin {
        explicit In(NullRenderer *r) : Pin(r, PINDIR_INPUT, L"In") {}
        bool Accepts(const MediaType &) override { return true; }
    };
};

} // namespace

HRESULT CreateSampleGrabber(REFIID iid, void **object)
{
    return Answer(static_cast<IBaseFilter *>(new SampleGrabber), iid, object);
}

HRESULT CreateNullRenderer(REFIID iid, void **object)
{
    return Answer(static_cast<IBaseFilter *>(new NullRenderer), iid, object);
}

} // namespace mvdshow
