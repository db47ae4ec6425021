// Image-sequence layer of the capture interface: images of fixed-size pixels,
// image sources found through registered providers, and sequences that take
// frames from a connected source.
//
// One provider is known, "VisVFW" (served by VisVFWCamera.dll, or
// VisVFWCameraDB.dll in debug builds): its sources are the frame source that
// MV_VIDEO_SOURCE names (see framesource/frame_source.h). There are no
// windows here, so window handles and source dialogs are ignored.
#ifndef MV_PLATFORM_VISSDK_H
#define MV_PLATFORM_VISSDK_H

#include <memory>
#include <string>
#include <vector>

namespace mvsrc {
class FrameSource;
}

typedef struct HWND__ *HWND;

struct CVisRect {
    int left, top, right, bottom;
};

// One pixel of four channels, in memory order blue, green, red, alpha.
template <class T> struct CVisRGBA {
    T b, g, r, a;
};

class CVisImageBase {
public:
    explicit CVisImageBase(int bytes_per_pixel) : cb_pixel_(bytes_per_pixel) {}
    virtual ~CVisImageBase() = default;

    // True when the image holds pixel memory.
    bool IsValid() const { return !memory_.empty(); }
    // The image's rectangle; (0, 0, 0, 0) while it holds no memory.
    const CVisRect &Rect() const { return rect_; }
    int Width() const { return rect_.right - rect_.left; }
    int Height() const { return rect_.bottom - rect_.top; }
    int CbPixel() const { return cb_pixel_; }
    // Address of the pixel at (x, y) in the image's coordinates; NULL while the
    // image holds no memory. Rows follow each other without gaps.
    unsigned char *PbPixel(int x, int y);

private:
    friend class CVisSequenceBase;
    std::vector<unsigned char> memory_;
    CVisRect rect_{0, 0, 0, 0};
    int cb_pixel_;
};

template <class P> class CVisImage : public CVisImageBase {
public:
    CVisImage() : CVisImageBase(static_cast<int>(sizeof(P))) {}
    P *PixelAddress(int x, int y) { return reinterpret_cast<P *>(PbPixel(x, y)); }
};

// A handle to an open image source; copies share the source.
class CVisImageSource {
public:
    CVisImageSource() = default;
    // True when the source is open and can deliver frames.
    bool IsValid() const;
    // Sets how many frames of the device are dropped before each one that is
    // handed out (0: every frame); returns the previous setting.
    int SetFrameSkip(int frames);
    // Width and height of the source's frames (0 when not valid).
    int Width() const;
    int Height() const;
    std::string Description() const;

private:
    friend class CVisSequenceBase;
    friend CVisImageSource VisFindImageSourceHwnd(HWND, bool);
    struct State;
    std::shared_ptr<State> state_;
};

// Registers an image-source provider under key; enabled providers are asked
// for sources in the order of registration. True when the provider's library
// is known to this layer.
bool VisAddProviderRegEntry(const char *key, const char *description, const char *library,
                            bool enable);

// Finds an image source among the registered providers; the result is not
// valid when no provider is registered or its source cannot be opened.
CVisImageSource VisFindImageSourceHwnd(HWND window, bool show_dialog);

class CVisSequenceBase {
public:
    // length: most images held (-1: no limit); options: reserved, 0.
    CVisSequenceBase(int length, int options) : length_(length), options_(options) {}
    virtual ~CVisSequenceBase();

    // Connects the sequence to source. replace: a source already connected is
    // replaced (otherwise the call fails when one is connected); start: the
    // device starts delivering now (otherwise at the first PopFront).
    bool ConnectToSource(const CVisImageSource &source, bool replace, bool start);
    bool HasImageSource() const { return source_.IsValid(); }
    CVisImageSource &ImageSource() { return source_; }
    int Length() const { return length_; }

    // Waits at most timeout_ms for the next frame of the source and places it in
    // image. False (image unchanged) when nothing came in time, when no source is
    // connected or when the image's pixels are not 4 bytes.
    bool PopFront(CVisImageBase &image, unsigned long timeout_ms);

private:
    CVisImageSource source_;
    int length_, options_;
};

template <class P> class CVisSequence : public CVisSequenceBase {
public:
    explicit CVisSequence(int length = -1, int options = 0) : CVisSequenceBase(length, options) {}
    bool PopFront(CVisImage<P> &image, unsigned long timeout_ms)
    {
        return CVisSequenceBase::PopFront(image, timeout_ms);
    }
};

#endif
