// pairpose_ds: pairpose on the frame grabber instead of the capture
// interface. COM is started first; from then on one shutdown (grabber
// released, then COM ended, then graphics) runs exactly once, whichever way
// the process ends.
#include "camera_setup.h"
#include "escape_key.h"
#include "frame_detect.h"
#include "pattern_models.h"

#include <MV/MVFrameGrabber.h>
#include <MV/gsub.h>

#include <memory>
#include <stdlib.h>

static int threshold = 100;
static int frameCount = 0;
static int imageXsize = 0;
static int imageYsize = 0;
static MVParam camera_param;

static char cparamName[] = "Data/camera_para.dat";
static PatternModel patternModels[2] = {
    {"Data/patt.vemo", -1, 1, 0, 80.0, {0.0, 0.0}, {{0.0}}},
    {"Data/patt.kanji", -1, 2, 0, 80.0, {0.0, 0.0}, {{0.0}}},
};

// Held through a pointer so that the shutdown, not the end of static
// lifetimes (which comes after exit handlers), releases it: its objects must
// be gone before COM ends.
static std::unique_ptr<MVFrameGrabber> frameGrabber(new MVFrameGrabber);
static bool stopGrabbing = true;

static void appInit(void);
static void appKey(unsigned char key, int x, int y);
static void appIdle(void);
static void appCleanup(void);

int main(int, char **)
{
    appInit();
    stopGrabbing = false;
    mvgMainLoop(nullptr, appKey, appIdle);
    return 0;
}

// COM, the grabber on device 0, camera, both patterns, window; any failure
// ends the process (through the shutdown, installed right after COM).
static void appInit(void)
{
    CoInitialize(nullptr);
    atexit(appCleanup);

    frameGrabber->Init(0, true);
    frameGrabber->SetFlippedImage(true);
    imageXsize = frameGrabber->GetWidth();
    imageYsize = frameGrabber->GetHeight();
    // A device that did not open leaves the size at 0 x 0 (the grabber has
    // said why): no camera can be scaled to it and no window opened for it.
    if (imageXsize <= 0 || imageYsize <= 0) exit(1);
    printImageSize(imageXsize, imageYsize);

    if (setupCamera(cparamName, imageXsize, imageYsize, &camera_param) < 0) exit(1);
    if (setupPatternModels(patternModels, 2, &camera_param) < 0) exit(1);
}

static void appKey(unsigned char key, int, int)
{
    quitOnEscape(key, frameCount, appCleanup);
}

// One frame per call (the last grabbed one again while grabbing is stopped).
// A grab that brought no frame (the device has stopped delivering) returns
// to the main loop, which so keeps answering keys while the grabs go on.
static void appIdle(void)
{
    MVMarkerInfo *marker_info;
    int marker_num;

    const bool grabbed = stopGrabbing || frameGrabber->GrabFrame();
    unsigned char *frame = reinterpret_cast<unsigned char *>(frameGrabber->GetBuffer());
    if (!grabbed || frame == nullptr) {
        mvUtilSleep(2);
        return;
    }
    showAndDetect(frame, &frameCount, threshold, &marker_info, &marker_num, appCleanup);
    showPairFrame(patternModels, marker_info, marker_num);
}

// The one shutdown: grabbing stopped, the grabber's graph and buffer released,
// COM ended, graphics cleaned up. Later calls (the exit handler after Escape,
// say) do nothing.
static void appCleanup(void)
{
    static bool done = false;
    if (done) return;
    done = true;

    stopGrabbing = true;
    frameGrabber.reset();
    CoUninitialize();
    mvgCleanup();
}
