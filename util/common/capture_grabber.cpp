// Frames of lenswarp_ds: the DirectShow frame grabber, video input device 0
// with its capture settings shown, flipped frames (the grabber's samples come
// turned by a half, so these are upright). While stopGrabbing is set, the
// display grabs no new frame. The command line is not read.
#include "calib_capture.h"

#include <MV/MVFrameGrabber.h>
#include <MV/util.h>

#include <cstdlib>

static void appExit(void);

// appExit must run after the grabber is destroyed (its graph stopped, its
// interfaces released): registered before the grabber is constructed, it runs
// after the grabber's destructor at process exit.
static const int exitRegistered = std::atexit(appExit);
MVFrameGrabber frameGrabber;
bool stopGrabbing = false;
static bool comInitialized = false;

static void appExit(void)
{
    if (comInitialized) CoUninitialize();
}

void calibCaptureOpen(int argc, char **argv, size_t config_size, int *xsize, int *ysize)
{
    (void)argc;
    (void)argv;
    (void)config_size;
    (void)exitRegistered;
    CoInitialize(nullptr);
    comInitialized = true;
    frameGrabber.Init(0, true);
    frameGrabber.SetFlippedImage(true);
    *xsize = frameGrabber.GetWidth();
    *ysize = frameGrabber.GetHeight();
    // The grabber reports nothing itself: a device that did not open leaves
    // the size at 0 x 0, and there is no window to open for it.
    if (*xsize <= 0 || *ysize <= 0) std::exit(1);
}

void calibCaptureStart(void)
{
    stopGrabbing = false;
}

// NULL, as before the first frame, when the grab brought none (the device has
// stopped delivering): the display then returns to the main loop, which so
// keeps answering the mouse while the grabs go on.
unsigned char *calibCaptureLiveFrame(void)
{
    if (!stopGrabbing && !frameGrabber.GrabFrame()) return nullptr;
    return reinterpret_cast<unsigned char *>(frameGrabber.GetBuffer());
}

unsigned char *calibCaptureGrab(void)
{
    LONG *frame;
    while ((frame = frameGrabber.GetBuffer()) == nullptr) mvUtilSleep(2);
    return reinterpret_cast<unsigned char *>(frame);
}

void calibCaptureStop(void)
{
    stopGrabbing = true;
}

void calibCaptureEnd(void)
{
    stopGrabbing = true;
}
