// Video input devices: the system device enumerator, its monikers and their
// property bags.
#include <memory>

#include "dshow/devices.h"
#include "framesource/frame_source.h"
#include "internal.h"

namespace mvdshow {

namespace {

// Lists the video input devices and turns a chosen one into a capture filter. The enumerator takes
// a snapshot of the device list, hands it to a moniker enumeration, and each moniker carries its
// own copy of one description. From a moniker a caller gets either a property bag with the
// device's name or, by opening the frame source, the filter itself. A list set for testing
// replaces the real one at the moment the snapshot is taken.
const std::vector<DeviceDesc> *test_devices = nullptr;

class DeviceBag : public Single<IPropertyBag> {
public:
    explicit DeviceBag(DeviceDesc d) : Single(IID_IPropertyBag), device_(std::move(d)) {}
    HRESULT Read(LPCOLESTR name, VARIANT *value, IErrorLog *) override
    {
        if (!name || !value) return E_POINTER;
        // The name is matched exactly, case included, and a device not marked as named fails like
        // an unknown property.
        if (std::wstring(name) != L"FriendlyName" || !device_.named) return E_FAIL;
        value->vt = VT_BSTR;
        // The string now belongs to the caller, who frees it with VariantClear.
        value->bstrVal = SysAllocString(Widen(device_.name).c_str());
        return value->bstrVal ? S_OK : E_OUTOFMEMORY;
    }

private:
    DeviceDesc device_;
};

class DeviceMoniker : public Single<IMoniker> {
public:
    explicit DeviceMoniker(DeviceDesc d) : Single(IID_IMoniker), device_(std::move(d)) {}
    HRESULT BindToObject(IBindCtx *, IMoniker *, REFIID iid, void **object) override
    {
        if (!object) return E_POINTER;
        *object = nullptr;
        // Checked before the source is opened, so an unsupported request does not touch the
        // device.
        if (iid != IID_IBaseFilter && iid != IID_IUnknown) return E_NOINTERFACE;
        std::unique_ptr<mvsrc::FrameSource> source = mvsrc::OpenSource(device_.source);
        if (!source) return E_FAIL;
        return CreateCaptureFilter(std::move(source), device_.name, iid, object);
    }
    HRESULT BindToStorage(IBindCtx *, IMoniker *, REFIID iid, void **object) override
    {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (iid != IID_IPropertyBag) return E_NOINTERFACE;
        *object = static_cast<IPropertyBag *>(new DeviceBag(device_));
        return S_OK;
    }

private:
    DeviceDesc device_;
};

class MonikerEnum : public Single<IEnumMoniker> {
public:
    explicit MonikerEnum(std::vector<DeviceDesc> d)
        : Single(IID_IEnumMoniker), devices_(std::move(d))
    {}
    HRESULT Next(ULONG count, IMoniker **monikers, ULONG *fetched) override
    {
        // Without fetched a caller could not tell how many of several entries were filled, so it
        // may be null only for a count of at most one.
        if (!monikers || (count > 1 && !fetched)) return E_POINTER;
        ULONG got = 0;
        while (got < count && next_ < devices_.size())
            monikers[got++] = new DeviceMoniker(devices_[next_++]);
        if (fetched) *fetched = got;
        // With three devices and a count of 2, the first call gives two and S_OK, the second gives
        // one and S_FALSE.
        return got == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        // May move past the end; Next then fetches nothing until Reset.
        next_ += count;
        return next_ <= devices_.size() ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        next_ = 0;
        return S_OK;
    }

private:
    std::vector<DeviceDesc> devices_;
    size_t next_ = 0;
};

class DeviceEnumerator : public Single<ICreateDevEnum> {
public:
    DeviceEnumerator() : Single(IID_ICreateDevEnum) {}
    HRESULT CreateClassEnumerator(REFCLSID category, IEnumMoniker **monikers, DWORD) override
    {
        if (!monikers) return E_POINTER;
        *monikers = nullptr;
        // S_FALSE passes SUCCEEDED, so callers must also check that they got an enumerator.
        if (category != CLSID_VideoInputDeviceCategory) return S_FALSE;
        std::vector<DeviceDesc> devices = VideoInputDevices();
        if (devices.empty()) return S_FALSE;
        *monikers = new MonikerEnum(std::move(devices));
        return S_OK;
    }
};

} // namespace

std::vector<DeviceDesc> VideoInputDevices()
{
    if (test_devices) return *test_devices;
    std::vector<DeviceDesc> list;
    const std::string configured = mvsrc::ConfiguredSource();
    const std::vector<mvsrc::CameraInfo> cams = mvsrc::ListCameras();
    if (!configured.empty()) {
        // A configured source that matches no camera path is listed under its own text as the
        // name.
        DeviceDesc d{true, configured, configured};
        for (const mvsrc::CameraInfo &c : cams) {
            if (c.path == configured) d.name = c.name;
        }
        list.push_back(d);
    }
    for (const mvsrc::CameraInfo &c : cams) {
        // The configured camera already stands first and must not appear twice: with cameras A and
        // B and B configured, the list is B, A.
        if (c.path != configured) list.push_back(DeviceDesc{true, c.name, c.path});
    }
    return list;
}

void SetDeviceListForTesting(const std::vector<DeviceDesc> *devices)
{
    // Only the pointer is kept, so the list must outlive its use; null brings back the real
    // devices.
    test_devices = devices;
}

HRESULT CreateSystemDeviceEnum(REFIID iid, void **object)
{
    return Answer(new DeviceEnumerator, iid, object);
}

} // namespace mvdshow
