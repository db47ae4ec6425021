// Frames from a Video4Linux2 camera. libv4l2 converts whatever the camera
// sends (YUYV, MJPEG, ...) into 3-byte blue-green-red pixels, which are
// widened here to 4 bytes.
#include <dirent.h>
#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framesource/frame_source.h"

namespace mvsrc {

namespace {

// Repeats a request that a signal interrupted, so callers see only real failures, with errno still
// set for Fail to print.
int xioctl(int fd, unsigned long request, void *arg)
{
    int r;
    do {
        r = v4l2_ioctl(fd, request, arg);
    } while (r == -1 && errno == EINTR);
    return r;
}

// With V4L2_CAP_DEVICE_CAPS set, capabilities covers the whole physical device and device_caps
// just the opened node. A camera can have several nodes, so the node's own flags decide when they
// exist.
bool capturesVideo(const v4l2_capability &cap)
{
    const unsigned caps =
        (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    return (caps & V4L2_CAP_VIDEO_CAPTURE) != 0;
}

std::string cardName(const v4l2_capability &cap)
{
    const char *card = reinterpret_cast<const char *>(cap.card);
    // The card field is a fixed-size array. strnlen stops at its end even when no terminating zero
    // is found.
    return std::string(card, strnlen(card, sizeof cap.card));
}

// The description of memory-mapped capture buffer index.
v4l2_buffer mappedBuffer(unsigned index)
{
    v4l2_buffer buf;
    std::memset(&buf, 0, sizeof buf);
    buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buf.memory = V4L2_MEMORY_MMAP;
    buf.index = index;
    return buf;
}

// Open must succeed before the other calls. It settles the pixel format and one of two modes:
// mapped buffers with streaming, or plain reads. An empty buffers_ is what marks read mode in
// Start, Next and ReadFrame.
class Camera : public FrameSource {
public:
    explicit Camera(std::string device) : device_(std::move(device)) {}
    ~Camera() override
    {
        Stop();
        // Also cleans up after an Open that failed halfway: buffers_ lists just the mappings that
        // succeeded, and fd_ stays negative if the device never opened.
        for (Buffer &b : buffers_) v4l2_munmap(b.start, b.length);
        if (fd_ >= 0) v4l2_close(fd_);
    }

    bool Open()
    {
        // With O_NONBLOCK, dequeuing or reading returns at once when no frame is there. The
        // waiting happens in WaitReadable, which can apply a time limit.
        fd_ = v4l2_open(device_.c_str(), O_RDWR | O_NONBLOCK);
        if (fd_ < 0) return Fail("cannot open");
        v4l2_capability cap;
        std::memset(&cap, 0, sizeof cap);
        if (xioctl(fd_, VIDIOC_QUERYCAP, &cap) != 0) return Fail("not a V4L2 device");
        if (!capturesVideo(cap)) return Fail("does not capture video");
        name_ = cardName(cap);
        const unsigned caps =
            (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;

        // The camera's default size, or 640 x 480 when the camera offers it.
        v4l2_format fmt;
        std::memset(&fmt, 0, sizeof fmt);
        fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (xioctl(fd_, VIDIOC_G_FMT, &fmt) != 0) return Fail("cannot read the format");
        // Kept before the first SetFormat, because setting a format changes what the device
        // reports as its current one.
        const unsigned def_w = fmt.fmt.pix.width, def_h = fmt.fmt.pix.height;
        // A driver may accept the request but adjust the size, so success alone is not enough. If
        // 640 x 480 comes back as 320 x 240, the size the camera had at opening is requested
        // instead.
        if (!SetFormat(640, 480) || width_ != 640 || height_ != 480) {
            if (!SetFormat(def_w, def_h)) return Fail("cannot deliver blue-green-red pixels");
        }

        if (caps & V4L2_CAP_STREAMING) {
            v4l2_requestbuffers req;
            std::memset(&req, 0, sizeof req);
            req.count = 4;
            req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            req.memory = V4L2_MEMORY_MMAP;
            // The driver writes the number of buffers it granted into req.count, which may differ
            // from 4. The loop below goes by that number.
            if (xioctl(fd_, VIDIOC_REQBUFS, &req) != 0 || req.count < 1)
                return Fail("cannot get capture buffers");
            for (unsigned i = 0; i < req.count; i++) {
                v4l2_buffer buf = mappedBuffer(i);
                if (xioctl(fd_, VIDIOC_QUERYBUF, &buf) != 0)
                    return Fail("cannot query a capture buffer");
                void *p = v4l2_mmap(nullptr, buf.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_,
                                    buf.m.offset);
                if (p == MAP_FAILED) return Fail("cannot map a capture buffer");
                // Position in buffers_ equals the driver's buffer index. ReadFrame relies on this
                // when it looks up buf.index.
                buffers_.push_back({p, buf.length});
            }
        } else if (!(caps & V4L2_CAP_READWRITE)) {
            return Fail("offers neither streaming nor read");
        } else {
            read_buf_.resize(image_bytes_);
        }
        return true;
    }

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    std::string Describe() const override { return name_ + " (" + device_ + ")"; }

    bool Start() override
    {
        // In read mode there is nothing to start: this reports success and streaming_ stays false,
        // which is why Next checks buffers_ before it calls Start.
        if (streaming_ || buffers_.empty()) return true;
        // Every buffer is handed to the driver before streaming starts, so that it has memory to
        // fill from the first frame on.
        for (unsigned i = 0; i < buffers_.size(); i++) {
            v4l2_buffer buf = mappedBuffer(i);
            if (xioctl(fd_, VIDIOC_QBUF, &buf) != 0) return Fail("cannot queue a capture buffer");
        }
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (xioctl(fd_, VIDIOC_STREAMON, &type) != 0) return Fail("cannot start streaming");
        streaming_ = true;
        return true;
    }

    void Stop() override
    {
        if (!streaming_) return;
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // Turning the stream off also takes all buffers out of the driver's queues, so a later
        // Start has to queue each of them again.
        xioctl(fd_, VIDIOC_STREAMOFF, &type);
        streaming_ = false;
    }

    // A device that is ready but brings no frame (read errors, a camera
    // unplugged, a short frame) is asked again after a pause until the wait is
    // over, so that a caller that calls again at once does not spin.
    bool Next(std::vector<unsigned char> &out, int timeout_ms) override
    {
        if (!buffers_.empty() && !streaming_ && !Start()) return false;
        // One wait covers all tries: each round gets just the time left, not the full timeout_ms
        // again.
        const FrameWait wait(timeout_ms);
        for (;;) {
            const int ready = WaitReadable(wait.LeftMs());
            if (ready == 0) return false; // the wait is over
            if (ready > 0 && ReadFrame(out)) return true;
            if (!wait.Pause(kRetryPauseMs)) return false;
        }
    }

private:
    struct Buffer {
        void *start;
        size_t length;
    };

    // Returns false in every case, so that a caller can report and leave in one statement. The
    // reason is blank when errno is 0.
    bool Fail(const char *what)
    {
        std::fprintf(stderr, "video source %s: %s: %s\n", device_.c_str(), what,
                     errno ? std::strerror(errno) : "");
        return false;
    }

    // Asks for a size in 3-byte pixels and records what the driver settled on, which can be
    // another size. Callers that need an exact size must compare width_ and height_ afterwards.
    bool SetFormat(unsigned w, unsigned h)
    {
        v4l2_format fmt;
        std::memset(&fmt, 0, sizeof fmt);
        fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        fmt.fmt.pix.width = w;
        fmt.fmt.pix.height = h;
        fmt.fmt.pix.pixelformat = V4L2_PIX_FMT_BGR24;
        fmt.fmt.pix.field = V4L2_FIELD_ANY;
        if (xioctl(fd_, VIDIOC_S_FMT, &fmt) != 0 || fmt.fmt.pix.pixelformat != V4L2_PIX_FMT_BGR24)
            return false;
        width_ = static_cast<int>(fmt.fmt.pix.width);
        height_ = static_cast<int>(fmt.fmt.pix.height);
        // A row takes at least width * 3 bytes, even if the driver reports less: 640 pixels give
        // 1920. A larger bytesperline means padding at the end of each row.
        stride_ = std::max<size_t>(fmt.fmt.pix.bytesperline, static_cast<size_t>(width_) * 3);
        // The last row needs no padding. With 640 x 480 and a stride of 2048, a whole image is
        // 2048 * 479 + 1920 = 982912 bytes.
        image_bytes_ = stride_ * static_cast<size_t>(height_ - 1) + static_cast<size_t>(width_) * 3;
        return width_ > 0 && height_ > 0;
    }

    // Pause before a device that failed to bring a frame is asked again.
    static constexpr int kRetryPauseMs = 20;

    // Takes the frame that the device has ready (the newest, when several are).
    bool ReadFrame(std::vector<unsigned char> &out)
    {
        if (buffers_.empty()) {
            const ssize_t n = v4l2_read(fd_, read_buf_.data(), read_buf_.size());
            // The cast keeps the comparison signed: a failed read gives -1, which as an unsigned
            // number would pass for a huge frame.
            if (n < static_cast<ssize_t>(image_bytes_)) return false;
            Widen(read_buf_.data(), out);
            return true;
        }
        v4l2_buffer buf;
        if (!Dequeue(buf)) return false;
        // Hand out the newest frame: older ones still queued go back to the driver.
        for (;;) {
            // A zero timeout just polls. With three frames ready, the first two are queued again
            // in turn and the third is kept.
            if (WaitReadable(0) <= 0) break;
            v4l2_buffer newer;
            if (!Dequeue(newer)) break;
            xioctl(fd_, VIDIOC_QBUF, &buf);
            buf = newer;
        }
        // A bytesused of 0 counts as a whole frame. Any other count below image_bytes_ is a short
        // frame, which is given back unused and makes Next try again.
        const bool whole = buf.bytesused == 0 || buf.bytesused >= image_bytes_;
        if (whole) Widen(static_cast<const unsigned char *>(buffers_[buf.index].start), out);
        // Queued only after Widen has copied the pixels, since the driver may overwrite the buffer
        // from here on. Short frames go back too, or the driver would run out of buffers.
        xioctl(fd_, VIDIOC_QBUF, &buf);
        return whole;
    }

    // 1 when the device is ready, 0 when timeout_ms (negative: no limit)
    // passed first, -1 when it cannot be waited for.
    int WaitReadable(int timeout_ms)
    {
        for (;;) {
            // select changes the set, and on Linux the timeval too, so both are built anew for
            // each try.
            fd_set fds;
            FD_ZERO(&fds);
            FD_SET(fd_, &fds);
            // Splits milliseconds into seconds and microseconds: 1500 becomes 1 and 500000.
            timeval tv{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
            const int r = select(fd_ + 1, &fds, nullptr, nullptr, timeout_ms < 0 ? nullptr : &tv);
            if (r > 0) return 1;
            if (r == 0) return 0;
            if (errno != EINTR) return -1;
        }
    }

    bool Dequeue(v4l2_buffer &buf)
    {
        // The driver needs type and memory filled in and sets index itself. The index is checked
        // below before anyone uses it on buffers_.
        buf = mappedBuffer(0);
        return xioctl(fd_, VIDIOC_DQBUF, &buf) == 0 && buf.index < buffers_.size();
    }

    // The source advances by stride_, which skips row padding, while the output rows are packed:
    // 640 x 480 gives 1228800 bytes. The fourth byte is always 255.
    void Widen(const unsigned char *src, std::vector<unsigned char> &out) const
    {
        out.resize(static_cast<size_t>(width_) * height_ * 4);
        unsigned char *d = out.data();
        for (int y = 0; y < height_; y++) {
            const unsigned char *s = src + stride_ * y;
            for (int x = 0; x < width_; x++, s += 3, d += 4) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                d[3] = 255;
            }
        }
    }

    std::string device_, name_;
    int fd_ = -1;
    int width_ = 0, height_ = 0;
    size_t stride_ = 0, image_bytes_ = 0;
    std::vector<Buffer> buffers_;
    std::vector<unsigned char> read_buf_;
    bool streaming_ = false;
};

} // namespace

std::unique_ptr<FrameSource> OpenCamera(const std::string &device)
{
    // Fail prints errno when it is not 0. Clearing it keeps an error from before this call out of
    // the message.
    errno = 0;
    auto cam = std::make_unique<Camera>(device);
    if (!cam->Open()) return nullptr;
    return cam;
}

std::vector<CameraInfo> ListCameras()
{
    std::vector<std::pair<int, std::string>> nodes;
    if (DIR *d = opendir("/dev")) {
        while (struct dirent *e = readdir(d)) {
            const char *n = e->d_name;
            if (std::strncmp(n, "video", 5) != 0 || !n[5]) continue;
            char *end = nullptr;
            const long num = std::strtol(n + 5, &end, 10);
            // Accepts names that are "video" plus a number to the very end: "video2" passes,
            // "video2x" does not.
            if (*end || num < 0) continue;
            nodes.push_back({static_cast<int>(num), std::string("/dev/") + n});
        }
        closedir(d);
    }
    // Pairs sort by number first, so video2 comes before video10, which sorting by name would
    // reverse.
    std::sort(nodes.begin(), nodes.end());
    std::vector<CameraInfo> cams;
    for (const auto &node : nodes) {
        const int fd = open(node.second.c_str(), O_RDWR | O_NONBLOCK);
        // A node that cannot be opened is left out of the list without a message.
        if (fd < 0) continue;
        v4l2_capability cap;
        std::memset(&cap, 0, sizeof cap);
        if (ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0 && capturesVideo(cap)) {
            cams.push_back({node.second, cardName(cap)});
        }
        close(fd);
    }
    return cams;
}

} // namespace mvsrc
