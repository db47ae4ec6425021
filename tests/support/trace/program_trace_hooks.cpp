// Linked into the traced builds of the programs (linker option --wrap for each
// hooked function, see mv_add_traced_program): every call of the frame
// callback, every frame asked for, every key, every detection and every pose
// estimate the program makes is printed as a "trace" line on standard output,
// which is line-buffered, so that the lines fall in order with the program's
// own and can be read while it runs. Format and reader: program_trace.h.
//
// MV_TRACE_NO_FRAME_EVERY=n (n > 0) makes every n-th frame request come back
// without a frame, as from a camera that has none ready, without taking a
// frame from the source.
#include <MV/gsub.h>
#include <MV/mv.h>
#include <MV/video.h>

#include <cstdio>
#include <cstdlib>

extern "C" {
unsigned char *__real_mvVideoGetImage(void);
int __real_mvDetectMarker(const unsigned char *image, int thresh, MVMarkerInfo **marker_info,
                          int *marker_num);
double __real_mvGetTransMat(MVMarkerInfo *marker_info, double center[2], double width,
                            double conv[3][4]);
double __real_mvGetTransMatCont(MVMarkerInfo *marker_info, double prev_conv[3][4], double center[2],
                                double width, double conv[3][4]);
void __real_mvgMainLoop(MVgMouseFunc mouseFunc, MVgKeyFunc keyFunc, MVgMainFunc mainFunc);
}

namespace {

int noFrameEvery = 0;
long frameCalls = 0;
bool lastWasNoFrame = false;
bool insideContinuous = false; // the continuous estimate's own one-shot fallback
MVgKeyFunc programKey = nullptr;
MVgMainFunc programIdle = nullptr;

__attribute__((constructor)) void startTrace()
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const char *every = std::getenv("MV_TRACE_NO_FRAME_EVERY");
    if (every) noFrameEvery = std::atoi(every);
}

void printPose(double pose[3][4])
{
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 4; j++) std::printf(" %.17g", pose[i][j]);
}

void traceKey(unsigned char key, int x, int y)
{
    std::printf("trace key %d\n", key);
    programKey(key, x, y);
}

void traceIdle(void)
{
    std::printf("trace idle\n");
    programIdle();
}

} // namespace

extern "C" {

unsigned char *__wrap_mvVideoGetImage(void)
{
    frameCalls++;
    if (noFrameEvery > 0 && frameCalls % noFrameEvery == 0) {
        // One line per run of missing frames: a program without frames spins.
        if (!lastWasNoFrame) std::printf("trace no frame\n");
        lastWasNoFrame = true;
        return nullptr;
    }
    lastWasNoFrame = false;
    unsigned char *frame = __real_mvVideoGetImage();
    std::printf(frame ? "trace frame\n" : "trace no frame\n");
    return frame;
}

int __wrap_mvDetectMarker(const unsigned char *image, int thresh, MVMarkerInfo **marker_info,
                          int *marker_num)
{
    const int result = __real_mvDetectMarker(image, thresh, marker_info, marker_num);
    std::printf("trace detect %d\n", result < 0 ? -1 : *marker_num);
    return result;
}

double __wrap_mvGetTransMat(MVMarkerInfo *marker_info, double center[2], double width,
                            double conv[3][4])
{
    const double err = __real_mvGetTransMat(marker_info, center, width, conv);
    if (insideContinuous) return err;
    std::printf("trace one-shot %.17g %.17g ->", marker_info->pos[0], marker_info->pos[1]);
    printPose(conv);
    std::printf("\n");
    return err;
}

double __wrap_mvGetTransMatCont(MVMarkerInfo *marker_info, double prev_conv[3][4], double center[2],
                                double width, double conv[3][4])
{
    std::printf("trace continuous %.17g %.17g", marker_info->pos[0], marker_info->pos[1]);
    printPose(prev_conv); // read before the call: the two may be one array
    insideContinuous = true;
    const double err = __real_mvGetTransMatCont(marker_info, prev_conv, center, width, conv);
    insideContinuous = false;
    std::printf(" ->");
    printPose(conv);
    std::printf("\n");
    return err;
}

void __wrap_mvgMainLoop(MVgMouseFunc mouseFunc, MVgKeyFunc keyFunc, MVgMainFunc mainFunc)
{
    programKey = keyFunc;
    programIdle = mainFunc;
    __real_mvgMainLoop(mouseFunc, keyFunc ? traceKey : nullptr, mainFunc ? traceIdle : nullptr);
}

} // extern "C"
