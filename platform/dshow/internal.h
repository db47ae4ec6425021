// Inside the filter-graph layer.
#ifndef MV_PLATFORM_DSHOW_INTERNAL_H
#define MV_PLATFORM_DSHOW_INTERNAL_H

#include <atomic>
#include <string>

#include "dshow/dshow.h"

namespace mvdshow {

// What a capture pin tells the property frame.
struct ICaptureSettings : IUnknown {
  virtual HRESULT Describe(std::string* text) = 0;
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

HRESULT CreateFilterGraph(REFIID iid, void** object);
HRESULT CreateSampleGrabber(REFIID iid, void** object);
HRESULT CreateNullRenderer(REFIID iid, void** object);
HRESULT CreateSystemDeviceEnum(REFIID iid, void** object);

std::wstring Widen(const std::string& utf8);
std::string Narrow(const wchar_t* text);

}  // namespace mvdshow

#endif
