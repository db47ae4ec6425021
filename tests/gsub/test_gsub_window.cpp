// Window layout, drawing modes, HMD stencil rows and the main loop, read back
// from OpenGL in a real window.
#include <MV/gsub.h>

#include "gl_window.h"
#include "gsub_internal.h"
#include "window_process.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>
#include <math.h>
#include <unistd.h>

namespace {

// Checks the window library by opening a window with mvgInit in each test body and comparing its
// global sizes with expected numbers and with what GLUT and OpenGL report. The state a call has to
// set is often put wrong beforehand, so that a call doing nothing would fail. Drawing is checked
// through stencil and colour pixels read back from the window. The main loop test works
// differently: its frame callback does the checking and then ends the process, with the result in
// the exit status.
struct LayoutCase {
    const char *name;
    int xsize, ysize;
    double zoom;
    int cols, rows, hmd;
    int mainW, mainH, subW, subH, gridC, gridR, winW, winH;
    int view00[4];             // mvgDraw3dCamera(0, 0)
    int slotX, slotY, view[4]; // a sub-window slot and its viewport
};

// clang-format off
const LayoutCase kLayouts[] = {
    // name, frame, zoom, grid asked, hmd; main area, sub-window, grid kept, window;
    // main viewport; a slot and its viewport
    {"320x240 zoom 1, grid 2x1", 320, 240, 1.0, 2, 1, 0,
     320, 240, 160, 120, 2, 1, 320, 360, {0, 120, 320, 240}, 2, 1, {160, 0, 160, 120}},
    {"zoom 2 without sub-windows", 320, 240, 2.0, 0, 0, 0,
     640, 480, 320, 240, 0, 0, 640, 480, {0, 0, 640, 480}, 1, 1, {0, -240, 320, 240}},
    {"grid 3x3 becomes 3x2", 320, 240, 1.0, 3, 3, 0,
     320, 240, 160, 120, 3, 2, 480, 480, {0, 240, 320, 240}, 3, 2, {320, 0, 160, 120}},
    {"grid 10x1 becomes 8x1", 320, 240, 1.0, 10, 1, 0,
     320, 240, 160, 120, 8, 1, 1280, 360, {0, 120, 320, 240}, 8, 1, {1120, 0, 160, 120}},
    {"grid 2x5 becomes 2x4", 320, 240, 1.0, 2, 5, 0,
     320, 240, 160, 120, 2, 4, 320, 720, {0, 480, 320, 240}, 1, 4, {0, 0, 160, 120}},
    {"grid 0x5 stays", 320, 240, 1.0, 0, 5, 0,
     320, 240, 160, 120, 0, 5, 320, 840, {0, 600, 320, 240}, 1, 5, {0, 0, 160, 120}},
    {"HMD", 320, 240, 1.0, 0, 0, 1,
     640, 480, 160, 120, 0, 0, 640, 480, {0, 240, 320, 240}, 1, 1, {0, -120, 160, 120}},
    {"zoom 1.5", 320, 240, 1.5, 1, 1, 0,
     480, 360, 240, 180, 1, 1, 480, 540, {0, 180, 480, 360}, 1, 1, {0, 0, 240, 180}},
};
// clang-format on

void expectViewport(const int expected[4])
{
    // Viewports are x, y, width, height with y counted from the bottom of the window, so the main
    // area above 120 rows of sub-windows starts at y 120, not 0.
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    for (int i = 0; i < 4; i++) EXPECT_EQ(vp[i], expected[i]) << "viewport element " << i;
}

// OpenGL returns matrices column by column, so expected[12] to expected[14] hold the translation.
// A tolerance of 0 asks for exact equality, which suits an identity that was loaded and not
// computed.
void expectMatrix(GLenum which, const double expected[16], double tol)
{
    GLdouble m[16];
    glGetDoublev(which, m);
    for (int i = 0; i < 16; i++) EXPECT_NEAR(m[i], expected[i], tol) << "element " << i;
}

const double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TEST(GsubWindow, LayoutAndViewports)
{
    // The trace names the row of the table in a failure message, as the same checks run for every
    // row.
    for (const LayoutCase &c : kLayouts) {
        SCOPED_TRACE(c.name);
        inWindowProcess([&] {
            MVParam p = windowTestCamera(c.xsize, c.ysize);
            mvgInit(&p, c.zoom, 0, c.cols, c.rows, c.hmd);
            EXPECT_EQ(mvgMainWidth, c.mainW);
            EXPECT_EQ(mvgMainHeight, c.mainH);
            EXPECT_EQ(mvgSubWidth, c.subW);
            EXPECT_EQ(mvgSubHeight, c.subH);
            EXPECT_EQ(mvgWindowWidth, c.winW);
            EXPECT_EQ(mvgWindowHeight, c.winH);
            EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), c.winW);
            EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), c.winH);

            // The start values of -1 are no valid answer, so an output that mvgInqSetting leaves
            // unwritten cannot pass for an expected 0.
            int hmd = -1, cols = -1, rows = -1;
            MVgMouseFunc mf;
            MVgKeyFunc kf;
            MVgMainFunc fn;
            // The grid read back is the one kept, not the one asked for: 3x3 comes back as 3x2,
            // and the window is 240 + 2 * 120 = 480 high. The callbacks are still null because
            // they are handed over only by mvgMainLoop.
            mvgInqSetting(&hmd, &cols, &rows, &mf, &kf, &fn);
            EXPECT_EQ(hmd, c.hmd);
            EXPECT_EQ(cols, c.gridC);
            EXPECT_EQ(rows, c.gridR);
            EXPECT_EQ(mf, nullptr);
            EXPECT_EQ(kf, nullptr);
            EXPECT_EQ(fn, nullptr);

            // 2D mode: window pixels over the whole window, stencil off,
            // projection matrix selected.
            glEnable(GL_STENCIL_TEST);
            mvgDrawMode2D();
            const int whole[4] = {0, 0, c.winW, c.winH};
            expectViewport(whole);
            // Column by column, this maps x from 0..winW to -1..1: with winW 320, x = 320 gives
            // 320 * 2 / 320 - 1 = 1. One drawing unit is then one window pixel, with the origin at
            // the bottom left.
            const double ortho[16] = {2.0 / c.winW, 0,  0, 0, 0, 2.0 / c.winH, 0, 0, 0, 0, -1, 0,
                                      -1,           -1, 0, 1};
            expectMatrix(GL_PROJECTION_MATRIX, ortho, 1e-7);
            expectMatrix(GL_MODELVIEW_MATRIX, kIdentity, 0);
            EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
            GLint mode;
            glGetIntegerv(GL_MATRIX_MODE, &mode);
            EXPECT_EQ(mode, GL_PROJECTION);

            // 3D camera in the main area and in a sub-window slot.
            glEnable(GL_STENCIL_TEST);
            // Slot (0, 0) is the main area. The stencil test was switched on just before, so
            // finding it off below shows that this call did it.
            mvgDraw3dCamera(0, 0);
            expectViewport(c.view00);
            EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
            expectMatrix(GL_PROJECTION_MATRIX, mvgCameraProjection, 1e-5);
            glGetIntegerv(GL_MATRIX_MODE, &mode);
            EXPECT_EQ(mode, GL_PROJECTION);
            // Other slots count from 1, rows downwards from the main area: x = (slotX - 1) * subW
            // and y = winH - mainH - slotY * subH. Slot (2, 1) of the first case gives x = 160 and
            // y = 360 - 240 - 120 = 0. Without a grid the same sum falls below the window, as in
            // 480 - 480 - 240 = -240.
            mvgDraw3dCamera(c.slotX, c.slotY);
            expectViewport(c.view);

            // 3D mode: model-view identity, left selected.
            glMatrixMode(GL_MODELVIEW);
            // A shifted model-view matrix, with the projection matrix selected, makes
            // mvgDrawMode3D prove both that it resets the one and that it leaves the other mode
            // selected.
            glTranslated(1, 2, 3);
            glMatrixMode(GL_PROJECTION);
            mvgDrawMode3D();
            glGetIntegerv(GL_MATRIX_MODE, &mode);
            EXPECT_EQ(mode, GL_MODELVIEW);
            expectMatrix(GL_MODELVIEW_MATRIX, kIdentity, 0);
            // OpenGL keeps an error until it is read, so this one check covers the calls made
            // before it in this window too.
            EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        });
    }
}

TEST(GsubWindow, TextureSizes)
{
    // The sizes are powers of two. A frame wider than 512 is split over two textures: 720 = 512 +
    // 208, and 208 rounds up to 256. Where nothing or a single column is left over, the second
    // width is 1. The half sizes round up half the frame: 720x480 gives 360 to 512 and 240 to 256.
    struct {
        int w, h, tw, tw2, th, htw, hth;
    } cases[] = {
        {320, 240, 512, 1, 256, 256, 128},   {640, 480, 512, 128, 512, 512, 256},
        {512, 240, 512, 1, 256, 256, 128},   {513, 100, 512, 1, 128, 256, 64},
        {720, 480, 512, 256, 512, 512, 256},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.w);
        inWindowProcess([&] {
            MVParam p = windowTestCamera(c.w, c.h);
            mvgInit(&p, 1.0, 0, 0, 0, 0);
            EXPECT_EQ(mvgTexWidth, c.tw);
            EXPECT_EQ(mvgTexWidth2, c.tw2);
            EXPECT_EQ(mvgTexHeight, c.th);
            EXPECT_EQ(mvgHalfTexWidth, c.htw);
            EXPECT_EQ(mvgHalfTexHeight, c.hth);
            // Only the first three names have to be textures; the last one may be either.
            for (int i = 0; i < 4; i++) EXPECT_TRUE(glIsTexture(mvgTexture[i]) || i == 3);
            glBindTexture(GL_TEXTURE_2D, mvgTexture[0]);
            GLint filter, wrap;
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
            EXPECT_EQ(filter, GL_NEAREST);
            EXPECT_EQ(wrap, GL_CLAMP);
        });
    }
}

TEST(GsubWindow, FullScreenTakesTheScreenSize)
{
    inWindowProcess([] {
        MVParam p = windowTestCamera(320, 240);
        mvgInit(&p, 1.0, 1, 2, 1, 0);
        EXPECT_EQ(mvgWindowWidth, glutGet(GLUT_SCREEN_WIDTH));
        EXPECT_EQ(mvgWindowHeight, glutGet(GLUT_SCREEN_HEIGHT));
        mvgDraw3dCamera(0, 0);
        // The main area keeps its 320x240 size and sits at the top left of the screen, so its y
        // depends on the screen height.
        const int view[4] = {0, mvgWindowHeight - 240, 320, 240};
        expectViewport(view);
        mvgDraw3dCamera(2, 1);
        // Second column, first row: x = (2 - 1) * 160, and y lies 240 + 120 rows below the top
        // edge.
        const int sub[4] = {160, mvgWindowHeight - 360, 160, 120};
        expectViewport(sub);
    });
}

// Serves as the frame function where the stencil test calls mvgStartupDisplay by hand, and draws
// nothing into the window.
void noDisplay() {}

// Stencil value of every row at column x, from the bottom of the window.
std::vector<unsigned char> stencilColumn(int x, int height)
{
    std::vector<unsigned char> s(height);
    // Each row read is one byte wide. With the default alignment of 4 OpenGL would pad it to four
    // bytes and write past the end of the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, 0, 1, height, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, s.data());
    return s;
}

TEST(GsubWindow, HmdStencilRowsAndEyes)
{
    inWindowProcess([] {
        MVParam p = windowTestCamera(320, 240);
        mvgInit(&p, 1.0, 0, 2, 1, 1); // 640 x 480 main area above sub-windows of 160 x 120
        ASSERT_EQ(mvgWindowHeight, 600);
        mvgMainFunc = noDisplay;
        mvgStartupDisplay();
        // Left edge, middle and right edge, to show that the pattern spans the full width.
        for (int x : {0, 320, 639}) {
            std::vector<unsigned char> s = stencilColumn(x, mvgWindowHeight);
            for (int y = 0; y < mvgWindowHeight; y++) {
                // The 120 sub-window rows hold 0; above them the rows alternate from 1, so row 120
                // has 1, row 121 has 2 and the top row 599 has 2.
                int expected = y < 120 ? 0 : ((y - 120) % 2 == 0 ? 1 : 2);
                ASSERT_EQ(s[y], expected) << "row " << y << " column " << x;
            }
        }

        // 2D drawing restricted to one eye's rows.
        for (int eye = 1; eye <= 2; eye++) {
            // Brings back whole-window pixel coordinates and switches off the stencil test the
            // previous eye left on.
            mvgDrawMode2D();
            clearWindow();
            if (eye == 1) mvgDraw2dLeft();
            else mvgDraw2dRight();
            glColor3f(1, 1, 1);
            // The rectangle covers the whole window, so the stencil alone decides which rows light
            // up. The sub-window rows hold 0, match neither eye and stay dark.
            glRectf(0, 0, 640, 600);
            std::vector<unsigned char> px = readWindow(640, 600);
            EXPECT_EQ(litPixels(px, 640, 0, 0, 640, 120), 0);
            for (int y = 120; y < 600; y++) {
                // One pixel per row, in column 10, at four bytes a pixel; its first byte is enough
                // since the rectangle is white. Eye 1 owns the even rows counted from 120, eye 2
                // the odd ones.
                bool lit = px[((size_t)y * 640 + 10) * 4] != 0;
                ASSERT_EQ(lit, (y - 120) % 2 == eye - 1) << "row " << y << " eye " << eye;
            }
        }

        // 3D eyes do nothing before their parameters are loaded.
        mvgDrawMode2D();
        mvgDraw3dLeft();
        const int whole[4] = {0, 0, 640, 600};
        expectViewport(whole);
        EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));

        MVParam l = windowTestCamera(640, 480), r = windowTestCamera(640, 480);
        // Gives the right eye a translation term of its own, so that loading the wrong eye's
        // projection would show in the comparison.
        r.mat[0][3] = -400.0 * 60.0;
        mvgLoadHMDparam(&l, &r);
        EXPECT_EQ(mvgHmdParamLoaded, 1);
        double expectedRight[16];
        // The 50.0 and 5000.0 have to agree with what mvgLoadHMDparam uses, or the matrices below
        // differ.
        mvgConvGLcpara(&r, 50.0, 5000.0, expectedRight);
        mvgDraw3dRight();
        const int eyeView[4] = {0, 120, 640, 480};
        expectViewport(eyeView);
        EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
        GLint func, ref;
        glGetIntegerv(GL_STENCIL_FUNC, &func);
        glGetIntegerv(GL_STENCIL_REF, &ref);
        EXPECT_EQ(func, GL_EQUAL);
        EXPECT_EQ(ref, 2);
        GLdouble m[16];
        glGetDoublev(GL_PROJECTION_MATRIX, m);
        // The tolerance grows with the element, since large elements lose more in single
        // precision: an element of 99 may differ by 0.001.
        for (int i = 0; i < 16; i++)
            EXPECT_NEAR(m[i], expectedRight[i], 1e-5 * (1 + fabs(expectedRight[i])));
        mvgDraw3dLeft();
        glGetIntegerv(GL_STENCIL_REF, &ref);
        EXPECT_EQ(ref, 1);
    });
}

TEST(GsubWindow, EyeFunctionsDoNothingOutsideHmd)
{
    inWindowProcess([] {
        MVParam p = windowTestCamera(320, 240);
        mvgInit(&p, 1.0, 0, 0, 0, 0);
        // With parameters loaded, the missing HMD mode is the only reason left for the 3D
        // functions to do nothing.
        mvgLoadHMDparam(&p, &p);
        mvgDrawMode2D();
        for (void (*f)(void) : {mvgDraw2dLeft, mvgDraw2dRight, mvgDraw3dLeft, mvgDraw3dRight}) {
            f();
            const int whole[4] = {0, 0, 320, 240};
            expectViewport(whole);
            EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
        }
    });
}

// Counts the calls of frameCallback over the whole loop, and so has to outlive each call.
int frameCalls;
void keyCallback(unsigned char, int, int) {}
void mouseCallback(int, int, int, int) {}

// Runs as display and idle function once the first display has run: both
// buffers are black, and it is called again and again while GLUT idles.
void frameCallback()
{
    // Two calls with a swap after each look at both buffers in turn.
    if (frameCalls < 2) {
        std::vector<unsigned char> px = readWindow(mvgWindowWidth, mvgWindowHeight);
        EXPECT_EQ(litPixels(px, mvgWindowWidth, 0, 0, mvgWindowWidth, mvgWindowHeight), 0)
            << "buffer not cleared, frame call " << frameCalls;
        glutSwapBuffers();
    }
    // The first four calls return here. Reaching the fifth is itself the proof that the function
    // is called repeatedly.
    if (++frameCalls < 5) return;
    int hmd, cols, rows;
    MVgMouseFunc mf;
    MVgKeyFunc kf;
    MVgMainFunc fn;
    mvgInqSetting(&hmd, &cols, &rows, &mf, &kf, &fn);
    EXPECT_EQ(mf, mouseCallback);
    EXPECT_EQ(kf, keyCallback);
    EXPECT_EQ(fn, frameCallback);
    mvgCleanup();
    // _exit does not flush stdio, so failure messages still in the buffer would be lost without
    // this.
    fflush(stdout);
    // The main loop is not expected to return, so the process ends here and carries failures out
    // in its status.
    _exit(::testing::Test::HasFailure() ? 1 : 0);
}

TEST(GsubWindow, MainLoopClearsBothBuffersThenRunsTheFrameCallback)
{
    inWindowProcess([] {
        MVParam p = windowTestCamera(320, 240);
        mvgInit(&p, 1.0, 0, 2, 1, 0);
        // Both buffers white before the loop starts.
        for (int i = 0; i < 2; i++) {
            glClearColor(1, 1, 1, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            // The swap brings the other buffer to the back, where the second pass paints it.
            mvgSwapBuffers();
        }
        mvgMainLoop(mouseCallback, keyCallback, frameCallback);
        ADD_FAILURE() << "the main loop returned";
    });
}

// The library initialises GLUT itself before its first window, once: a
// second window in the same process needs no second initialisation.
TEST(GsubWindow, SecondInitMakesASecondWindow)
{
    inWindowProcess([] {
        MVParam p = windowTestCamera(320, 240);
        mvgInit(&p, 1.0, 0, 0, 0, 0);
        int first = mvgWindowId;
        mvgInit(&p, 2.0, 0, 0, 0, 0);
        EXPECT_NE(mvgWindowId, first);
        EXPECT_EQ(glutGetWindow(), mvgWindowId);
        // The second window has zoom 2, so a width of 2 * 320 shows that GLUT's current window is
        // the new one.
        EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), 640);
    });
}

} // namespace
