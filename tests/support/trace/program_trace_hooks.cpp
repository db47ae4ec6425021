// Linked into the traced builds of the programs (linker option --wrap for each
// hooked function, see mv_add_traced_program): every call of the frame
// callback, every frame asked for, every key, every detection and every pose
// estimate the program makes is printed as a "trace" line on standard output,
// which is line-buffered, so that the lines fall in order with the program's
// own and can be read while it runs. Format and reader: program_trace.h.
//
// Besides, "trace call" lines report the calls through which a program shows
// what it found: the window it opens, the images and squares it shows, the
// buffer swaps, the drawing of its models (sizes, placements, lights and
// materials), the other detections, pattern loads and multi-marker estimates,
// and the processing and drawing modes in force whenever they change.
//
// MV_TRACE_NO_FRAME_EVERY=n (n > 0) makes every n-th frame request come back
// without a frame, as from a camera that has none ready, without taking a
// frame from the source.
// MV_TRACE_LAST_FRAME_KEY=k makes every frame request after the key with code
// k has been handled come back without a frame.
// MV_TRACE_MULTI_ERROR=e makes every multi-marker estimate report the error e,
// whatever it found, its pose kept.
#include <MV/gsub.h>
#include <MV/multi.h>
#include <MV/mv.h>
#include <MV/video.h>

#include <GL/gl.h>
#include <GL/glut.h>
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
int __real_mvDetectMarkerLite(const unsigned char *image, int thresh, MVMarkerInfo **marker_info,
                              int *marker_num);
int __real_mvLoadPatt(const char *filename);
double __real_mvMultiGetTransMat(MVMarkerInfo *marker_info, int marker_num, MVMultiConfig *config);
void __real_glLightfv(GLenum light, GLenum pname, const GLfloat *params);
void __real_glMaterialfv(GLenum face, GLenum pname, const GLfloat *params);
}

namespace {

int noFrameEvery = 0;
int lastFrameKey = -1;
bool framesEnded = false;
bool multiErrorSet = false;
double multiError = 0.0;
long frameCalls = 0;
bool lastWasNoFrame = false;
bool insideContinuous = false; // the continuous estimate's own one-shot fallback
bool insideMulti = false;      // the multi-marker estimate's own one-shot fits
MVgKeyFunc programKey = nullptr;
MVgMainFunc programIdle = nullptr;

__attribute__((constructor)) void startTrace()
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const char *every = std::getenv("MV_TRACE_NO_FRAME_EVERY");
    if (every) noFrameEvery = std::atoi(every);
    const char *key = std::getenv("MV_TRACE_LAST_FRAME_KEY");
    if (key) lastFrameKey = std::atoi(key);
    const char *err = std::getenv("MV_TRACE_MULTI_ERROR");
    if (err) {
        multiErrorSet = true;
        multiError = std::atof(err);
    }
}

// The modes of the core and the graphics library, printed whenever they
// differ from the last ones printed.
void traceModes()
{
    static int last[7] = {-1, -1, -1, -1, -1, -1, -1};
    const int now[7] = {mvFittingMode,          mvImageProcMode,   mvgDrawMode, mvgTexmapMode,
                        mvTemplateMatchingMode, mvMatchingPCAMode, mvDebug};
    bool same = true;
    for (int i = 0; i < 7; i++) same = same && last[i] == now[i];
    if (same) return;
    for (int i = 0; i < 7; i++) last[i] = now[i];
    std::printf("trace call modes fit %d proc %d draw %d texmap %d template %d pca %d debug %d\n",
                now[0], now[1], now[2], now[3], now[4], now[5], now[6]);
}

const char *paramName(GLenum pname, int *count)
{
    *count = 4;
    switch (pname) {
    case GL_POSITION:
        return "position";
    case GL_AMBIENT:
        return "ambient";
    case GL_DIFFUSE:
        return "diffuse";
    case GL_SPECULAR:
        return "specular";
    case GL_AMBIENT_AND_DIFFUSE:
        return "ambient-and-diffuse";
    case GL_SHININESS:
        *count = 1;
        return "shininess";
    default:
        *count = 0;
        return "other";
    }
}

void printParams(const char *call, GLenum pname, const GLfloat *params)
{
    int count = 0;
    std::printf("trace call %s %s", call, paramName(pname, &count));
    for (int i = 0; i < count; i++) std::printf(" %g", params[i]);
    std::printf("\n");
}

// What an image handed to the display is: the core's binarised image or a frame.
const char *imageName(const unsigned char *image)
{
    return image != nullptr && image == mvImage ? "debug" : "frame";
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
    if (key == lastFrameKey) framesEnded = true;
}

void traceIdle(void)
{
    std::printf("trace idle\n");
    traceModes();
    programIdle();
}

} // namespace

extern "C" {

unsigned char *__wrap_mvVideoGetImage(void)
{
    frameCalls++;
    if (framesEnded || (noFrameEvery > 0 && frameCalls % noFrameEvery == 0)) {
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
    if (insideContinuous || insideMulti) return err;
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

int __wrap_mvDetectMarkerLite(const unsigned char *image, int thresh, MVMarkerInfo **marker_info,
                              int *marker_num)
{
    const int result = __real_mvDetectMarkerLite(image, thresh, marker_info, marker_num);
    std::printf("trace call mvDetectMarkerLite %d\n", result < 0 ? -1 : *marker_num);
    return result;
}

int __wrap_mvLoadPatt(const char *filename)
{
    const int slot = __real_mvLoadPatt(filename);
    std::printf("trace call mvLoadPatt %s %d\n", filename, slot);
    return slot;
}

double __wrap_mvMultiGetTransMat(MVMarkerInfo *marker_info, int marker_num, MVMultiConfig *config)
{
    insideMulti = true;
    double err = __real_mvMultiGetTransMat(marker_info, marker_num, config);
    insideMulti = false;
    if (multiErrorSet) err = multiError;
    std::printf("trace call mvMultiGetTransMat %.17g\n", err);
    return err;
}

// A call that returns nothing, reported by its name and `format` over its
// arguments before it is made. Exported, since the linker points the
// references of the shared libraries linked in (GLUT's to glTranslatef) at
// the wrappers too.
#define TRACE_CALL(name, params, args, format, ...)                                                \
    void __real_##name params;                                                                     \
    __attribute__((visibility("default"))) void __wrap_##name params                               \
    {                                                                                              \
        std::printf("trace call " #name format "\n", ##__VA_ARGS__);                               \
        __real_##name args;                                                                        \
    }

TRACE_CALL(mvgInit,
           (const MVParam *param, double zoom, int fullFlag, int xwin, int ywin, int hmdFlag),
           (param, zoom, fullFlag, xwin, ywin, hmdFlag), " %d %d %g %d %d %d %d", param->xsize,
           param->ysize, zoom, fullFlag, xwin, ywin, hmdFlag)
TRACE_CALL(mvgSwapBuffers, (void), (), "")
TRACE_CALL(mvgDispImage, (const unsigned char *image, int xwin, int ywin), (image, xwin, ywin),
           " %s %d %d", imageName(image), xwin, ywin)
TRACE_CALL(mvgDispHalfImage, (const unsigned char *image, int xwin, int ywin), (image, xwin, ywin),
           " %s %d %d", imageName(image), xwin, ywin)
TRACE_CALL(mvgDrawSquare, (double vertex[4][2], int xwin, int ywin), (vertex, xwin, ywin), " %d %d",
           xwin, ywin)
TRACE_CALL(mvgDraw3dCamera, (int xwin, int ywin), (xwin, ywin), " %d %d", xwin, ywin)
TRACE_CALL(glClear, (GLbitfield mask), (mask), "%s%s%s",
           (mask & GL_COLOR_BUFFER_BIT) ? " color" : "",
           (mask & GL_DEPTH_BUFFER_BIT) ? " depth" : "",
           (mask & GL_STENCIL_BUFFER_BIT) ? " stencil" : "")
TRACE_CALL(glLineWidth, (GLfloat width), (width), " %g", width)
TRACE_CALL(glTranslatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z), " %g %g %g", x, y, z)
TRACE_CALL(glScalef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z), " %g %g %g", x, y, z)
TRACE_CALL(glRotatef, (GLfloat angle, GLfloat x, GLfloat y, GLfloat z), (angle, x, y, z),
           " %g %g %g %g", angle, x, y, z)
TRACE_CALL(glutSolidCube, (double size), (size), " %g", size)
TRACE_CALL(glutWireCube, (double size), (size), " %g", size)
TRACE_CALL(glutSolidSphere, (double radius, GLint slices, GLint stacks), (radius, slices, stacks),
           " %g %d %d", radius, slices, stacks)
TRACE_CALL(glutSolidCone, (double base, double height, GLint slices, GLint stacks),
           (base, height, slices, stacks), " %g %g %d %d", base, height, slices, stacks)
TRACE_CALL(glutSolidTorus, (double inner, double outer, GLint sides, GLint rings),
           (inner, outer, sides, rings), " %g %g %d %d", inner, outer, sides, rings)

void __wrap_glLightfv(GLenum light, GLenum pname, const GLfloat *params)
{
    printParams(light == GL_LIGHT0 ? "glLightfv 0" : "glLightfv other", pname, params);
    __real_glLightfv(light, pname, params);
}

void __wrap_glMaterialfv(GLenum face, GLenum pname, const GLfloat *params)
{
    printParams(face == GL_FRONT ? "glMaterialfv front" : "glMaterialfv other", pname, params);
    __real_glMaterialfv(face, pname, params);
}

} // extern "C"
