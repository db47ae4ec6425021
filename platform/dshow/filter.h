// The filters of the graph: pins that link with a media type and pass samples
// on, and the base of the graph's filters. Shared by the graph, the sample
// grabber and null renderer, and the capture filter.
#ifndef MV_PLATFORM_DSHOW_FILTER_H
#define MV_PLATFORM_DSHOW_FILTER_H

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "internal.h"

namespace mvdshow {

// An owned media type with its format block.
struct MediaType {
    AM_MEDIA_TYPE mt{};
    std::vector<BYTE> format;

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
    Graph *graph = nullptr;
    std::wstring name;

protected:
    std::vector<std::unique_ptr<Pin>> pins_;
};

} // namespace mvdshow

#endif
