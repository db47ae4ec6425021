// The video input devices of the device enumerator, and counts for tests.
#ifndef MV_PLATFORM_DSHOW_DEVICES_H
#define MV_PLATFORM_DSHOW_DEVICES_H

#include <string>
#include <vector>

namespace mvdshow {

struct DeviceDesc {
    bool named = true;  // false: the device's friendly name cannot be read
    std::string name;   // friendly name, UTF-8
    std::string source; // what to open (see framesource/frame_source.h)
};

// The source MV_VIDEO_SOURCE names first (when set), then every V4L2 camera
// not already listed.
std::vector<DeviceDesc> VideoInputDevices();

// Replaces the list above (nullptr: back to the real one). For tests.
void SetDeviceListForTesting(const std::vector<DeviceDesc> *devices);

// Objects of this layer alive now. For tests.
long LiveObjects();

} // namespace mvdshow

#endif
