// Frame source shared by the capture layers.
//
// A source hands out frames of 4-byte pixels (blue, green, red, alpha), rows
// top first, back to back. It is chosen by the environment variable
// MV_VIDEO_SOURCE:
//   unset or empty      the first V4L2 camera (/dev/video0 when none is listed)
//   a character device  that V4L2 camera
//   a directory         its .png and .ppm images in name order, over and over
//   an image file       that image as every frame
// Problems are reported on standard error, naming the device or file.
#ifndef MV_PLATFORM_FRAMESOURCE_FRAME_SOURCE_H
#define MV_PLATFORM_FRAMESOURCE_FRAME_SOURCE_H

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace mvsrc {

class FrameSource {
public:
    virtual ~FrameSource() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Describes the source for people ("camera name (/dev/video0)", a path).
    virtual std::string Describe() const = 0;
    // Starts delivering frames; a source that needs no start returns true.
    virtual bool Start() { return true; }
    virtual void Stop() {}
    // Waits at most timeout_ms (negative: without limit) for the next frame and
    // stores it in out (Width() * Height() * 4 bytes). False when no frame came.
    virtual bool Next(std::vector<unsigned char> &out, int timeout_ms) = 0;
};

// Tests only: from now on every wait for a frame ends after at most ms
// milliseconds, unlimited ones too (negative: waits as long as asked again).
void SetWaitLimitForTesting(int ms);
// The wait for a frame that timeout_ms asks for, under that limit.
int LimitedWait(int timeout_ms);

// One wait for a frame (timeout_ms under the limit above, negative: without
// limit) that a source spends in rounds: it tries, and pauses between tries
// until the wait is over, so that its caller neither spins nor waits longer
// than asked.
class FrameWait {
public:
    explicit FrameWait(int timeout_ms);
    // Milliseconds left, 0 once the wait is over; -1 without limit.
    int LeftMs() const;
    // Sleeps pause_ms, or what is left when that is less. False, without
    // sleeping, when the wait is over.
    bool Pause(int pause_ms) const;

private:
    int wait_ms_;
    std::chrono::steady_clock::time_point deadline_;
};

// The value of MV_VIDEO_SOURCE, "" when unset.
std::string ConfiguredSource();

// Opens the source that source names (see above); nullptr after a message on
// standard error when it cannot be opened.
std::unique_ptr<FrameSource> OpenSource(const std::string &source);

struct CameraInfo {
    std::string path; // /dev/videoN
    std::string name; // the driver's card name
};
// The V4L2 devices that capture video, in device-number order.
std::vector<CameraInfo> ListCameras();

// Largest image that ReadImageFile reads: its width and its height each at
// most side, and at most pixels in all.
struct ImageLimit {
    long long side;
    long long pixels;
};
// The largest frame that detection takes, at half resolution: 3840 x 2160
// either way round. The frame sources read no larger image.
extern const ImageLimit kFrameImageLimit;

// Reads a PNG or binary/plain PPM file into 4-byte BGRA pixels, rows top first.
// An image beyond the limit, or whose file cannot hold the pixels its header
// declares, is refused before memory is taken for it. On failure returns false
// and sets err to a short reason.
bool ReadImageFile(const std::string &path, int &width, int &height,
                   std::vector<unsigned char> &bgra, std::string &err,
                   const ImageLimit &limit = kFrameImageLimit);

// True when the file name ends in .png or .ppm (any case).
bool IsImageFileName(const std::string &name);

// Internal constructors of the kinds of source.
std::unique_ptr<FrameSource> OpenImageSource(const std::string &path, bool directory);
std::unique_ptr<FrameSource> OpenCamera(const std::string &device);

} // namespace mvsrc

#endif
