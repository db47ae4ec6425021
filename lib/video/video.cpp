// Capture interface on the image-sequence layer: one sequence connected to the
// camera source, one image that every frame is popped into.
#include <MV/video.h>

#include <cstdio>
#include <cstdlib>

#include "video_internal.h"

// Constructed in this order, so image is destroyed first at process end.
MV_API CVisSequence<CVisRGBA<unsigned char>> sequence(-1, 0);
MV_API CVisImage<CVisRGBA<unsigned char>> image;

static int mvVideoOpenFlag = 0;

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

[[noreturn]] static void mvVideoErrorExit(void)
{
    printf("Error_exit in Win32video_sub\n");
    exit(0);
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
    if (!sequence.PopFront(image, 20000)) {
        printf("Couldn't get the image\n");
        return nullptr;
    }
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
