// Inside the filter-graph layer.
#ifndef MV_PLATFORM_DSHOW_INTERNAL_H
#define MV_PLATFORM_DSHOW_INTERNAL_H

#include <atomic>
#include <memory>
#include <string>

#include "dshow/dshow.h"

namespace mvsrc {
class FrameSource;
}

namespace mvdshow {

// What a capture pin tells the property frame.
struct ICaptureSettings : IUnknown {
    virtual HRESULT Describe(std::string *text) = 0;
};
extern const IID IID_ICaptureSettings;

void CountObject(int delta);

// Reference count of one object; the object counts itself alive.
class RefCount {
public:
    RefCount() { CountObject(1); }
    ~RefCount() { CountObject(-1); }
    ULONG Up() { return ++n_; }
    ULONG Down() { return --n_; }

private:
    std::atomic<ULONG> n_{1};
};

// Shared implementation of IUnknown for objects with one interface.
template <class I> class Single : public I {
public:
    explicit Single(const IID &iid) : iid_(iid) {}
    virtual ~Single() = default;
    HRESULT QueryInterface(REFIID iid, void **object) override
    {
        if (!object) return E_POINTER;
        if (iid == IID_IUnknown || iid == iid_) {
            *object = static_cast<I *>(this);
            this->AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return refs_.Up(); }
    ULONG Release() override
    {
        const ULONG n = refs_.Down();
        if (n == 0) delete this;
        return n;
    }

private:
    const IID &iid_;
    RefCount refs_;
};

// Answers interface iid of a newly created object, whose creation reference
// is given up: the object lives on only when the answer holds it.
template <class T> HRESULT Answer(T *object, REFIID iid, void **out)
{
    const HRESULT hr = object->QueryInterface(iid, out);
    object->Release(); // the creation reference
    return hr;
}

HRESULT CreateFilterGraph(REFIID iid, void **object);
HRESULT CreateSampleGrabber(REFIID iid, void **object);
HRESULT CreateNullRenderer(REFIID iid, void **object);
HRESULT CreateSystemDeviceEnum(REFIID iid, void **object);
// The capture filter of a video input device named name, delivering source.
HRESULT CreateCaptureFilter(std::unique_ptr<mvsrc::FrameSource> source, const std::string &name,
                            REFIID iid, void **object);

std::wstring Widen(const std::string &utf8);
std::string Narrow(const wchar_t *text);

} // namespace mvdshow

#endif
