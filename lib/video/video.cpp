// Capture interface on the image-sequence layer: one sequence connected to the
// camera source, one image that every frame is popped into.
#include <MV/frame_limits.h>
#include <MV/video.h>

#include <cstdio>
#include <cstdlib>

#include "video_internal.h"

// Constructed in this order, so image is destroyed first at process end.
MV_API CVisSequence<CVisRGBA<unsigned char>> sequence(-1, 0);
MV_API CVisImage<CVisRGBA<unsigned char>> image;

static int mvVideoOpenFlag = 0;

// How long one call waits for a frame. The programs take frames from their idle
// callback, so a source that has gone must not keep them from their keys and
// mouse for longer than this; they call again and so keep watching for it.
static const unsigned long mvVideoFrameWaitMs = 500;
// Set while the source brings no frames, so that its loss is said once, not on
// every call; a frame that comes clears it.
static bool mvVideoSourceLost = false;

static void mvVideoAddProvider(void)
{
#ifndef NDEBUG
    VisAddProviderRegEntry("VisVFW", "Video for Windows (Debug)", "VisVFWCameraDB.dll", true);
#else
    VisAddProviderRegEntry("VisVFW", "Video for Windows", "VisVFWCamera.dll", true);
#endif
}

static bool mvVideoConnectSource(CVisSequenceBase &seq, HWND window, bool flag)
{
    CVisImageSource source = VisFindImageSourceHwnd(window, flag);
    return seq.ConnectToSource(source, true, true);
}

// Frames that the labeling cannot take at full resolution would end a program
// without a word (detection refuses each of them); say so once, at the open.
static void mvVideoCheckFrameSize(int w, int h)
{
    if (w <= MV_GRID_MAX_SIDE && h <= MV_GRID_MAX_SIDE &&
        static_cast<long long>(w) * h <= MV_GRID_MAX_CELLS)
        return;
    fprintf(stderr,
            "video source: frames of %d x %d are too large for marker detection at full "
            "resolution (at most %d pixels a side, %d x %d in all); at half resolution it "
            "takes up to %d x %d\n",
            w, h, MV_GRID_MAX_SIDE, MV_GRID_MAX_SIDE, MV_GRID_MAX_CELLS / MV_GRID_MAX_SIDE,
            2 * MV_GRID_MAX_SIDE, 2 * (MV_GRID_MAX_CELLS / MV_GRID_MAX_SIDE));
}

[[noreturn]] static void mvVideoErrorExit(void)
{
    printf("Error_exit in Win32video_sub\n");
    exit(1);
}

int mvVideoOpen(const char *)
{
    if (mvVideoOpenFlag == 1) return 0;
    mvVideoAddProvider();
    mvVideoConnectSource(sequence, nullptr, false);
    if (!sequence.HasImageSource() || !sequence.ImageSource().IsValid()) mvVideoErrorExit();
    sequence.ImageSource().SetFrameSkip(0);
    if (!sequence.PopFront(image, 40000)) {
        printf("Error in v_open: Couldn't get the image (init)\n");
    }
    printf("Size = [%d, %d]\n", image.IsValid() ? image.Width() : 0,
           image.IsValid() ? image.Height() : 0);
    mvVideoCheckFrameSize(sequence.ImageSource().Width(), sequence.ImageSource().Height());
    mvVideoOpenFlag = 1;
    return 0;
}

int mvVideoClose(void)
{
    return mvVideoOpenFlag ? 0 : -1;
}

int mvVideoInqSize(int *x, int *y)
{
    if (mvVideoOpenFlag == 0) return -1;
    const CVisRect &r = image.Rect();
    *x = image.IsValid() ? r.right - r.left : 0;
    *y = image.IsValid() ? r.bottom - r.top : 0;
    return 0;
}

unsigned char *mvVideoGetImage(void)
{
    if (mvVideoOpenFlag == 0) return nullptr;
    if (!sequence.PopFront(image, mvVideoFrameWaitMs)) {
        if (!mvVideoSourceLost) printf("Couldn't get the image\n");
        mvVideoSourceLost = true;
        return nullptr;
    }
    mvVideoSourceLost = false;
    return image.PbPixel(image.Rect().left, image.Rect().top);
}

int mvVideoCapStart(void)
{
    return 0;
}
int mvVideoCapStop(void)
{
    return 0;
}
int mvVideoCapNext(void)
{
    return 0;
}
int mvVideoDispOption(void)
{
    return 0;
}
