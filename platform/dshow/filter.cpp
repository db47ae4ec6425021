// Pins and the filter base: identity, pin information and pin enumeration.
#include "filter.h"

#include <algorithm>
#include <cwchar>

namespace mvdshow {

// Gives pins their COM identity and lets callers walk a filter's pins. A pin has no reference
// count of its own: AddRef and Release go to the owning filter, so holding a pin keeps the whole
// filter alive. EnumPins hands out an enumerator that reads the filter's pin list in place, and
// Next adds a reference to each pin it returns.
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
    // One element is kept for the terminator: achName has 128, so at most 127 characters are
    // copied.
    const size_t n = std::min(name_.size(), sizeof info->achName / sizeof info->achName[0] - 1);
    std::wmemcpy(info->achName, name_.c_str(), n);
    info->achName[n] = L'\0';
    return S_OK;
}

namespace {

class PinEnum : public Single<IEnumPins> {
public:
    explicit PinEnum(Filter *filter) : Single<IEnumPins>(IID_IEnumPins), filter_(filter) {}
    HRESULT Next(ULONG count, IPin **pins, ULONG *fetched) override
    {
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
        // next_ may pass the end; Next then finds no pins until Reset.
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

} // namespace

HRESULT Filter::EnumPins(IEnumPins **pins)
{
    if (!pins) return E_POINTER;
    *pins = new PinEnum(this);
    return S_OK;
}

} // namespace mvdshow
