/*
 * Connects registered providers, source handles and sequences to the frame sources of mvsrc. A
 * lookup walks the provider list and opens the configured source into a shared State, which a
 * sequence then holds through its handle. PopFront pulls frames from that source straight into the
 * image's memory, starting the device first if needed. Handles copied from one another share the
 * frame skip and the started flag as well as the device.
 */
#include "vissdk/vissdk.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "framesource/frame_source.h"

struct CVisImageSource::State {
    std::unique_ptr<mvsrc::FrameSource> source;
    int skip = 0;
    bool started = false;
    std::vector<unsigned char> skipped; // frames dropped by the frame skip
};

namespace {

struct Provider {
    std::string key, description, library;
    bool enabled;
};

std::vector<Provider> &Providers()
{
    // Built on first use, so providers can be registered even while other static objects are being
    // constructed.
    static std::vector<Provider> providers;
    return providers;
}

bool knownLibrary(const std::string &library)
{
    return library == "VisVFWCamera.dll" || library == "VisVFWCameraDB.dll";
}

} // namespace

unsigned char *CVisImageBase::PbPixel(int x, int y)
{
    if (memory_.empty()) return nullptr;
    // Rows are packed. In a 640-pixel-wide image of 4-byte pixels with its corner at (0, 0), pixel
    // (3, 2) lies at 2 * 2560 + 3 * 4 = 5132.
    const size_t row = static_cast<size_t>(Width()) * static_cast<size_t>(cb_pixel_);
    return memory_.data() + static_cast<size_t>(y - rect_.top) * row +
           static_cast<size_t>(x - rect_.left) * static_cast<size_t>(cb_pixel_);
}

bool CVisImageSource::IsValid() const
{
    return state_ && state_->source;
}

int CVisImageSource::SetFrameSkip(int frames)
{
    if (!state_) return 0;
    const int old = state_->skip;
    state_->skip = frames < 0 ? 0 : frames;
    return old;
}

int CVisImageSource::Width() const
{
    return IsValid() ? state_->source->Width() : 0;
}
int CVisImageSource::Height() const
{
    return IsValid() ? state_->source->Height() : 0;
}
std::string CVisImageSource::Description() const
{
    return IsValid() ? state_->source->Describe() : std::string();
}

bool VisAddProviderRegEntry(const char *key, const char *description, const char *library,
                            bool enable)
{
    if (!key || !library) return false;
    Provider p{key, description ? description : "", library, enable};
    for (Provider &old : Providers()) {
        if (old.key == p.key) {
            // Registering a key again overwrites the entry in place, so it keeps its position in
            // the search order.
            old = p;
            return knownLibrary(p.library);
        }
    }
    Providers().push_back(p);
    return knownLibrary(p.library);
}

CVisImageSource VisFindImageSourceHwnd(HWND, bool)
{
    CVisImageSource result;
    for (const Provider &p : Providers()) {
        if (!p.enabled || p.key != "VisVFW" || !knownLibrary(p.library)) continue;
        auto state = std::make_shared<CVisImageSource::State>();
        state->source = mvsrc::OpenSource(mvsrc::ConfiguredSource());
        if (state->source) result.state_ = state;
        // The first usable provider settles the search: if its source does not open, the invalid
        // result is returned and no later entry is tried.
        return result;
    }
    std::fprintf(stderr, "image source: no usable provider registered\n");
    return result;
}

CVisSequenceBase::~CVisSequenceBase()
{
    if (source_.IsValid() && source_.state_->started) source_.state_->source->Stop();
}

bool CVisSequenceBase::ConnectToSource(const CVisImageSource &source, bool replace, bool start)
{
    if (!source.IsValid()) return false;
    if (source_.IsValid() && !replace) return false;
    source_ = source;
    // A failed start does not fail the connection. started stays false and PopFront tries again.
    if (start && !source_.state_->started)
        source_.state_->started = source_.state_->source->Start();
    return true;
}

bool CVisSequenceBase::PopFront(CVisImageBase &image, unsigned long timeout_ms)
{
    if (!source_.IsValid() || image.cb_pixel_ != 4) return false;
    CVisImageSource::State &s = *source_.state_;
    if (!s.started) {
        s.started = s.source->Start();
        if (!s.started) return false;
    }
    // Clamped first, so that a very large wait cannot turn negative in the cast.
    const int timeout = timeout_ms > INT_MAX ? INT_MAX : static_cast<int>(timeout_ms);
    for (int i = 0; i < s.skip; i++) {
        // Dropped frames go into a buffer of their own, so image keeps its old contents if the
        // wait fails partway through the skip.
        if (!s.source->Next(s.skipped, timeout)) return false;
    }
    if (!s.source->Next(image.memory_, timeout)) return false;
    image.rect_ = CVisRect{0, 0, s.source->Width(), s.source->Height()};
    return true;
}
