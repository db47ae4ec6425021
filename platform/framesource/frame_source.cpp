/*
 * Chooses the frame source for a path and does the timekeeping for waits on frames. FrameWait
 * passes its timeout through LimitedWait once, so a limit changed later affects only waits created
 * afterwards.
 */
#include "framesource/frame_source.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace mvsrc {

namespace {
int g_wait_limit = -1;
}

void SetWaitLimitForTesting(int ms)
{
    g_wait_limit = ms;
}

int LimitedWait(int timeout_ms)
{
    if (g_wait_limit < 0) return timeout_ms;
    // With a limit of 500, requests of -1 and 2000 both become 500, while 100 stays 100.
    return timeout_ms < 0 || timeout_ms > g_wait_limit ? g_wait_limit : timeout_ms;
}

// deadline_ is computed from wait_ms_, so wait_ms_ has to stay declared first in the class.
FrameWait::FrameWait(int timeout_ms)
    : wait_ms_(LimitedWait(timeout_ms)),
      deadline_(std::chrono::steady_clock::now() +
                std::chrono::milliseconds(wait_ms_ < 0 ? 0 : wait_ms_))
{}

int FrameWait::LeftMs() const
{
    if (wait_ms_ < 0) return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline_ - std::chrono::steady_clock::now());
    // Clamped at 0, because a negative result would read as a wait without limit.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

bool FrameWait::Pause(int pause_ms) const
{
    auto pause = std::chrono::milliseconds(pause_ms);
    if (wait_ms_ >= 0) {
        const auto left = deadline_ - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) return false;
        // With 5 ms left, a pause of 20 becomes 5, so the sleep does not aim past the deadline.
        if (left < pause) pause = std::chrono::duration_cast<std::chrono::milliseconds>(left);
    }
    std::this_thread::sleep_for(pause);
    return true;
}

std::string ConfiguredSource()
{
    const char *v = std::getenv("MV_VIDEO_SOURCE");
    return v ? std::string(v) : std::string();
}

std::unique_ptr<FrameSource> OpenSource(const std::string &source)
{
    std::string path = source;
    if (path.empty()) {
        std::vector<CameraInfo> cams = ListCameras();
        path = cams.empty() ? std::string("/dev/video0") : cams.front().path;
    }
    struct stat st;
    // stat follows symbolic links, so a link to a camera device opens as that camera.
    if (stat(path.c_str(), &st) != 0) {
        std::fprintf(stderr, "video source %s: no such file, folder or device\n", path.c_str());
        return nullptr;
    }
    if (S_ISDIR(st.st_mode)) return OpenImageSource(path, true);
    if (S_ISCHR(st.st_mode)) return OpenCamera(path);
    if (S_ISREG(st.st_mode)) return OpenImageSource(path, false);
    std::fprintf(stderr, "video source %s: not an image, a folder or a camera\n", path.c_str());
    return nullptr;
}

} // namespace mvsrc
