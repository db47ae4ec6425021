// lenswarp_ds's frames: the DirectShow frame grabber, device 0, flipped
// frames (the grabber's samples come turned by a half, so these are upright).
// While stopGrabbing is set, the display grabs no new frame.
#include "lenswarp_capture.h"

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

void captureOpen(int argc, char **argv, int *xsize, int *ysize)
{
    (void)argc;
    (void)argv;
    (void)exitRegistered;
    CoInitialize(nullptr);
    comInitialized = true;
    frameGrabber.Init(0, true);
    frameGrabber.SetFlippedImage(true);
    *xsize = frameGrabber.GetWidth();
    *ysize = frameGrabber.GetHeight();
    // The grabber reports nothing itself: a device that did not open leaves
    // the size at 0 x 0, and there is no window to open for it.
    if (*xsize <= 0 || *ysize <= 0) std::exit(0);
}

void captureStart(void)
{
    stopGrabbing = false;
}

unsigned char *captureLiveFrame(void)
{
    if (!stopGrabbing) frameGrabber.GrabFrame();
    return reinterpret_cast<unsigned char *>(frameGrabber.GetBuffer());
}

unsigned char *captureGrab(void)
{
    LONG *frame;
    while ((frame = frameGrabber.GetBuffer()) == nullptr) mvUtilSleep(2);
    return reinterpret_cast<unsigned char *>(frame);
}

void captureStop(void)
{
    stopGrabbing = true;
}

void captureEnd(void)
{
    stopGrabbing = true;
}
