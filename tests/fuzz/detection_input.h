// The input of the detection target: a small header, the installed camera when
// it is fuzzed too, then frame bytes.
//
//   byte 0      flags (below)
//   bytes 1-2   width - 1, little-endian, modulo 512 (modulo 4096 for a large frame)
//   bytes 3-4   height - 1, the same; a large frame of more than kMaxFramePixels
//               pixels keeps its width and is cut to fewer rows
//   bytes 5-6   threshold, a signed 16-bit number
//   byte 7      bits 0-1: frames - 1: the frame is detected that many times, the
//               threshold 10 higher each time, so that the history takes part;
//               bits 2-7 all set: a large frame (up to 4096 a side, beyond the
//               labeling's grid), rare so that most runs stay fast
//   then, with kFuzzedCamera, 16 doubles: the camera matrix row by row and the
//   four distortion factors (the frame size is the frame's)
//   the rest    pixels, 4 bytes each, repeated to fill the frame (none: black)
//
// Without kFuzzedCamera the shipped camera (bin/Data/camera_para.dat) is
// installed, rescaled to the frame width.
#ifndef MV_FUZZ_DETECTION_INPUT_H
#define MV_FUZZ_DETECTION_INPUT_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mvfuzz {

enum DetectionFlags : uint8_t {
    kHalfResolution = 1, // mvImageProcMode 1
    kDebugImage = 2,     // mvDebug 1
    kLite = 4,           // detection without history
    kMono = 8,           // mono template matching
    kEigenBasis = 16,    // eigen-basis matching (the basis of the shipped patterns)
    kFitAsGiven = 32,    // mvFittingMode 0
    kFuzzedCamera = 64,  // the camera comes from the input
    kStereo = 128,       // the stereo detection, both cameras alike, sides in turn
};

constexpr int kMaxFramePixels = 4 * 1024 * 1024;
constexpr size_t kDetectionHeaderBytes = 8;

struct DetectionInput {
    uint8_t flags = 0;
    int width = 1, height = 1;
    int thresh = 100;
    int frames = 1;
    bool large = false;
    double camera[16] = {}; // with kFuzzedCamera: mat[3][4], then dist_factor[4]
    const uint8_t *pixels = nullptr;
    size_t pixel_bytes = 0;
};

DetectionInput ParseDetectionInput(const uint8_t *data, size_t size);
// The bytes that parse into in (its pixels taken from pixels, not in.pixels).
std::vector<uint8_t> EncodeDetectionInput(const DetectionInput &in,
                                          const std::vector<uint8_t> &pixels);

} // namespace mvfuzz

#endif
