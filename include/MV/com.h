/* Component-object types of the frame grabber's interface: the integer types,
 * class and interface identifiers, and (in C++) the interface base, the
 * start and end of object use on a thread, the interfaces the grabber holds
 * and the pointer that holds them. The operations of those interfaces belong
 * to the grabber's implementation. */
#ifndef MV_COM_H
#define MV_COM_H

#include <stdint.h>

typedef int32_t HRESULT;
typedef int32_t LONG; /* 32 bits, as the frame grabber's pixel arrays need */
typedef uint32_t ULONG;

typedef struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} GUID;
typedef GUID IID;
typedef GUID CLSID;

#ifdef __cplusplus

#include <cstring>

typedef const GUID &REFGUID;
typedef const GUID &REFIID;
typedef const GUID &REFCLSID;
inline bool operator==(const GUID &a, const GUID &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
inline bool operator!=(const GUID &a, const GUID &b)
{
    return !(a == b);
}

// Every interface starts with these three operations. An object lives while
// references to it are held; Release of the last one destroys it.
struct IUnknown {
    virtual HRESULT QueryInterface(REFIID iid, void **object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

// Starts and ends the use of objects on the calling thread. Calls nest: the
// first answers 0 (S_OK), later ones 1 (S_FALSE); each needs one CoUninitialize.
HRESULT CoInitialize(void *reserved);
void CoUninitialize();

// The interfaces of the filter graph that the frame grabber holds.
struct IBaseFilter;
struct IGraphBuilder;
struct IMediaControl;
struct IMediaEvent;
struct IPin;
struct ISampleGrabber;

// Holds one reference to an interface: released when the pointer is destroyed
// or overwritten. & hands out the address for an out-parameter after
// releasing what was held.
template <class T> class ComPtr {
public:
    ComPtr() = default;
    ComPtr(T *p) : p_(p)
    { // NOLINT: implicit like a raw interface pointer
        if (p_) p_->AddRef();
    }
    ComPtr(const ComPtr &other) : ComPtr(other.p_) {}
    ~ComPtr() { Release(); }
    ComPtr &operator=(T *p)
    {
        if (p) p->AddRef();
        T *old = p_;
        p_ = p;
        if (old) old->Release();
        return *this;
    }
    ComPtr &operator=(const ComPtr &other) { return *this = other.p_; }

    T *operator->() const { return p_; }
    operator T *() const { return p_; }
    T **operator&()
    {
        Release();
        return &p_;
    }
    T *Get() const { return p_; }
    void Release()
    {
        if (T *p = p_) {
            p_ = nullptr;
            p->Release();
        }
    }

private:
    T *p_ = nullptr;
};

#endif /* __cplusplus */

#endif
