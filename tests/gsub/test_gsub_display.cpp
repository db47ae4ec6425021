// Frame display in a real window: pixel drawing and the textured,
// distortion-compensated display, full and half size, read back from the window.
#include <MV/gsub.h>

#include "gl_window.h"
#include "gsub_internal.h"
#include "window_process.h"

#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <string>

namespace {

// Frame position that window pixel (X, Y) should show.
using Mapping = std::function<void(int X, int Y, double *fx, double *fy)>;

// Counts the pixels of a window area whose shown frame pixel is further than
// `tol` from where `map` says, or that show no frame pixel at all.
int badPixels(const std::vector<unsigned char> &px, int winW, int x0, int y0, int x1, int y1,
              const Mapping &map, double tol, std::string *first)
{
    int bad = 0;
    for (int Y = y0; Y < y1; Y++) {
        for (int X = x0; X < x1; X++) {
            int fx, fy;
            double ex, ey;
            map(X, Y, &ex, &ey);
            bool ok = decodePixel(&px[((size_t)Y * winW + X) * 4], &fx, &fy) &&
                      fabs(fx - ex) <= tol && fabs(fy - ey) <= tol;
            if (!ok && bad++ == 0) {
                *first = "window (" + std::to_string(X) + ", " + std::to_string(Y) + ") shows (" +
                         std::to_string(fx) + ", " + std::to_string(fy) + "), expected about (" +
                         std::to_string(ex) + ", " + std::to_string(ey) + ")";
            }
        }
    }
    return bad;
}

// Regular placement of a frame in a slot: the slot's top-left corner is at
// (ox, top), one frame pixel covers `z` window pixels.
Mapping regular(double ox, double top, double z)
{
    return [=](int X, int Y, double *fx, double *fy) {
        *fx = floor((X + 0.5 - ox) / z);
        *fy = floor((top - Y - 0.5) / z);
    };
}

struct SlotCase {
    const char *name;
    int w, h;
    double zoom;
    int cols, rows;
    int xwin, ywin;
};

// Window area and placement of the full-size frame in a slot.
void slotArea(const SlotCase &c, int area[4], double *ox, double *top, double *z)
{
    if (c.xwin == 0 && c.ywin == 0) {
        *ox = 0;
        *top = mvgWindowHeight;
        *z = mvgZoom;
        area[2] = (int)(c.w * mvgZoom);
        area[3] = (int)(c.h * mvgZoom);
    } else {
        *ox = (c.xwin - 1) * mvgSubWidth;
        *top = mvgWindowHeight - mvgMainHeight - (c.ywin - 1) * mvgSubHeight;
        *z = mvgZoom / 2;
        area[2] = mvgSubWidth;
        area[3] = mvgSubHeight;
    }
    area[0] = (int)*ox;
    area[1] = (int)*top - area[3];
}

const SlotCase kSlots[] = {
    {"320x240 main", 320, 240, 1.0, 2, 1, 0, 0},
    {"320x240 sub-window (2,1)", 320, 240, 1.0, 2, 1, 2, 1},
    {"320x240 zoom 1.5 main", 320, 240, 1.5, 1, 1, 0, 0},
    {"320x240 zoom 1.5 sub-window (1,1)", 320, 240, 1.5, 1, 1, 1, 1},
    {"512x240 one texture", 512, 240, 1.0, 0, 0, 0, 0},
    {"640x480 two textures", 640, 480, 1.0, 2, 1, 0, 0},
    {"640x480 two textures, sub-window (2,1)", 640, 480, 1.0, 2, 1, 2, 1},
    {"720x480 two textures", 720, 480, 1.0, 0, 0, 0, 0},
};

// Every window pixel of the slot shows the frame pixel at its place, upright,
// in both display modes; nothing is drawn outside the slot.
TEST(FrameDisplay, UndistortedFrameInSlotBothModes)
{
    for (const SlotCase &c : kSlots) {
        SCOPED_TRACE(c.name);
        inWindowProcess([&] {
            MVParam p = windowTestCamera(c.w, c.h);
            mvgInit(&p, c.zoom, 0, c.cols, c.rows, 0);
            std::vector<unsigned char> frame = codedFrame(c.w, c.h);
            int area[4];
            double ox, top, z;
            slotArea(c, area, &ox, &top, &z);
            double tol = (z == 1.0) ? 0.0 : 1.0;
            std::vector<unsigned char> shown[2];
            for (int mode = 0; mode < 2; mode++) {
                SCOPED_TRACE(mode ? "textured" : "pixels");
                mvgDrawMode = mode;
                mvgDrawMode2D();
                clearWindow();
                mvgDispImage(frame.data(), c.xwin, c.ywin);
                EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
                shown[mode] = readWindow(mvgWindowWidth, mvgWindowHeight);
                std::string first;
                EXPECT_EQ(badPixels(shown[mode], mvgWindowWidth, area[0], area[1],
                                    area[0] + area[2], area[1] + area[3], regular(ox, top, z), tol,
                                    &first),
                          0)
                    << first;
                int all =
                    litPixels(shown[mode], mvgWindowWidth, 0, 0, mvgWindowWidth, mvgWindowHeight);
                EXPECT_EQ(all, area[2] * area[3]) << "pixels drawn outside the slot";
            }
            if (tol == 0.0) {
                EXPECT_TRUE(shown[0] == shown[1]) << "textured picture differs from pixel drawing";
            }
        });
    }
}

TEST(FrameDisplay, PixelDrawingRasterPositionAndZoom)
{
    inWindowProcess([] {
        MVParam p = windowTestCamera(320, 240);
        mvgInit(&p, 1.0, 0, 2, 1, 0);
        std::vector<unsigned char> frame = codedFrame(320, 240);
        std::vector<unsigned char> half = codedFrame(160, 120);
        struct {
            bool half;
            int xwin, ywin;
            float x, y, zoom;
        } cases[] = {
            {false, 0, 0, 0.0f, 359.5f, 1.0f},
            {false, 2, 1, 160.0f, 119.5f, 0.5f},
            {true, 0, 0, 0.0f, 359.5f, 2.0f},
            {true, 1, 1, 0.0f, 119.5f, 1.0f},
        };
        mvgDrawMode2D();
        for (const auto &c : cases) {
            if (c.half) {
                mvgDispHalfImage(half.data(), c.xwin, c.ywin);
            } else {
                mvgDispImage(frame.data(), c.xwin, c.ywin);
            }
            GLfloat zx, zy, pos[4];
            GLint valid;
            glGetFloatv(GL_ZOOM_X, &zx);
            glGetFloatv(GL_ZOOM_Y, &zy);
            glGetFloatv(GL_CURRENT_RASTER_POSITION, pos);
            glGetIntegerv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
            EXPECT_EQ(zx, c.zoom);
            EXPECT_EQ(zy, -c.zoom);
            EXPECT_TRUE(valid);
            EXPECT_FLOAT_EQ(pos[0], c.x);
            EXPECT_FLOAT_EQ(pos[1], c.y);
        }
    });
}

// With lens distortion the textured display shows, at each ideal position,
// the frame pixel that the distortion maps it to.
TEST(FrameDisplay, TexturedDisplayRemovesDistortion)
{
    struct {
        int w, h;
        double f;
    } cases[] = {{320, 240, 300.0}, {640, 480, 40.0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.w);
        inWindowProcess([&] {
            MVParam p = windowTestCamera(c.w, c.h, c.f, 1.0);
            mvgInit(&p, 1.0, 0, 0, 0, 0);
            std::vector<unsigned char> frame = codedFrame(c.w, c.h);
            mvgDrawMode = 1;
            mvgDrawMode2D();
            clearWindow();
            mvgDispImage(frame.data(), 0, 0);
            std::vector<unsigned char> px = readWindow(c.w, c.h);
            Mapping distorted = [&](int X, int Y, double *fx, double *fy) {
                double ix = X + 0.5, iy = c.h - Y - 0.5;
                mvParamIdeal2Observ(p.dist_factor, ix, iy, fx, fy);
                *fx = floor(*fx);
                *fy = floor(*fy);
            };
            // The corners are pulled in (barrel), so check the inner part only.
            int mx = c.w / 8, my = c.h / 8;
            std::string first;
            EXPECT_EQ(badPixels(px, c.w, mx, my, c.w - mx, c.h - my, distorted, 1.0, &first), 0)
                << first;
            // Compared with the undistorted placement the picture has moved by
            // several pixels near the edges.
            int fx, fy;
            ASSERT_TRUE(decodePixel(&px[((size_t)(c.h / 2) * c.w + mx) * 4], &fx, &fy));
            EXPECT_GT(fx - mx, 3);
        });
    }
}

// Texmap mode 1 loads every second row: each odd row shows the even row
// above it. Each switch of the mode defines the texture anew with the other
// height.
TEST(FrameDisplay, HalfRowTexmapMode)
{
    struct {
        int w, h, fullTexHeight;
    } cases[] = {{320, 240, 256}, {640, 480, 512}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.w);
        inWindowProcess([&] {
            MVParam p = windowTestCamera(c.w, c.h);
            mvgInit(&p, 1.0, 0, 0, 0, 0);
            std::vector<unsigned char> frame = codedFrame(c.w, c.h);
            mvgDrawMode = 1;
            for (int k = 0; k < 3; k++) {
                mvgTexmapMode = (k % 2 == 0) ? 1 : 0;
                mvgDrawMode2D();
                clearWindow();
                mvgDispImage(frame.data(), 0, 0);
                int textures = c.w > 512 ? 2 : 1;
                for (int t = 0; t < textures; t++) {
                    glBindTexture(GL_TEXTURE_2D, mvgTexture[t]);
                    GLint th;
                    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &th);
                    EXPECT_EQ(th, mvgTexmapMode == 1 ? c.fullTexHeight / 2 : c.fullTexHeight)
                        << "texture " << t;
                }
                glBindTexture(GL_TEXTURE_2D, 0);
                std::vector<unsigned char> px = readWindow(c.w, c.h);
                Mapping map = [&](int X, int Y, double *fx, double *fy) {
                    *fx = X;
                    *fy = c.h - 1 - Y;
                    if (mvgTexmapMode == 1) *fy = 2 * floor(*fy / 2);
                };
                std::string first;
                EXPECT_EQ(badPixels(px, c.w, 0, 0, c.w, c.h, map, 0.0, &first), 0) << first;
            }
        });
    }
}

// Half-size frames cover the area a full-size frame covers in that slot.
TEST(FrameDisplay, HalfSizeFrames)
{
    const SlotCase cases[] = {
        {"main", 320, 240, 1.0, 2, 1, 0, 0},
        {"sub-window (1,1)", 320, 240, 1.0, 2, 1, 1, 1},
        {"zoom 1.5 sub-window (1,1)", 320, 240, 1.5, 1, 1, 1, 1},
        {"640 wide main", 640, 480, 1.0, 0, 0, 0, 0},
    };
    for (const SlotCase &c : cases) {
        SCOPED_TRACE(c.name);
        inWindowProcess([&] {
            MVParam p = windowTestCamera(c.w, c.h);
            mvgInit(&p, c.zoom, 0, c.cols, c.rows, 0);
            std::vector<unsigned char> half = codedFrame(c.w / 2, c.h / 2);
            int area[4];
            double ox, top, z;
            slotArea(c, area, &ox, &top, &z);
            for (int mode = 0; mode < 2; mode++) {
                SCOPED_TRACE(mode ? "textured" : "pixels");
                mvgDrawMode = mode;
                mvgDrawMode2D();
                clearWindow();
                mvgDispHalfImage(half.data(), c.xwin, c.ywin);
                std::vector<unsigned char> px = readWindow(mvgWindowWidth, mvgWindowHeight);
                std::string first;
                EXPECT_EQ(badPixels(px, mvgWindowWidth, area[0], area[1], area[0] + area[2],
                                    area[1] + area[3], regular(ox, top, 2 * z), 1.0, &first),
                          0)
                    << first;
                EXPECT_EQ(litPixels(px, mvgWindowWidth, 0, 0, mvgWindowWidth, mvgWindowHeight),
                          area[2] * area[3]);
            }
        });
    }
}

// An odd frame size: the half-size frame has (w/2) x (h/2) pixels and is
// read no further (the sanitizer build catches any over-read).
TEST(FrameDisplay, OddSizeHalfFrameReadsOnlyItsPixels)
{
    for (int size : {321, 513}) {
        SCOPED_TRACE(size);
        inWindowProcess([&] {
            MVParam p = windowTestCamera(size, 257);
            mvgInit(&p, 1.0, 0, 0, 0, 0);
            std::vector<unsigned char> half = codedFrame(size / 2, 257 / 2);
            mvgDrawMode = 1;
            mvgDrawMode2D();
            for (int i = 0; i < 2; i++) mvgDispHalfImage(half.data(), 0, 0);
            std::vector<unsigned char> px = readWindow(mvgWindowWidth, mvgWindowHeight);
            int fx, fy;
            ASSERT_TRUE(decodePixel(&px[((size_t)(mvgWindowHeight - 3) * mvgWindowWidth + 2) * 4],
                                    &fx, &fy));
            EXPECT_EQ(fx, 1);
            EXPECT_EQ(fy, 1);
        });
    }
}

// A slot's mesh is compiled on its first use and only called afterwards: a
// later change of the distortion does not reach it, while a slot used for the
// first time gets a mesh of its own.
TEST(FrameDisplay, MeshCompiledOncePerSlot)
{
    struct {
        int w, h;
        bool half;
    } cases[] = {{320, 240, false}, {640, 480, false}, {320, 240, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.w + (c.half ? 1 : 0));
        inWindowProcess([&] {
            MVParam p = windowTestCamera(c.w, c.h);
            mvgInit(&p, 1.0, 0, 2, 1, 0);
            std::vector<unsigned char> frame =
                c.half ? codedFrame(c.w / 2, c.h / 2) : codedFrame(c.w, c.h);
            auto show = [&](int xwin, int ywin) {
                mvgDrawMode2D();
                clearWindow();
                if (c.half) mvgDispHalfImage(frame.data(), xwin, ywin);
                else mvgDispImage(frame.data(), xwin, ywin);
                return readWindow(mvgWindowWidth, mvgWindowHeight);
            };
            mvgDrawMode = 1;
            std::vector<unsigned char> main1 = show(0, 0);
            std::vector<unsigned char> sub1 = show(1, 1);
            mvgCameraParam.dist_factor[2] = 300.0; // strong barrel distortion
            EXPECT_TRUE(show(0, 0) == main1) << "main-area mesh was rebuilt";
            EXPECT_TRUE(show(1, 1) == sub1) << "sub-window mesh was rebuilt";
            EXPECT_FALSE(show(2, 1) == sub1) << "first use of slot (2,1) did not build its mesh";
            // A slot outside the cache table is drawn directly, without a cache entry.
            show(9, 1);
            EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        });
    }
}

// Slot (1, 0) shows the frame in the area of main-area size right of the main
// area, in both display modes.
TEST(FrameDisplay, SlotRightOfMainArea)
{
    inWindowProcess([] {
        MVParam p = windowTestCamera(320, 240);
        mvgInit(&p, 1.0, 0, 4, 1, 0); // window 640 wide
        ASSERT_EQ(mvgWindowWidth, 640);
        std::vector<unsigned char> frame = codedFrame(320, 240);
        for (int mode = 0; mode < 2; mode++) {
            SCOPED_TRACE(mode);
            mvgDrawMode = mode;
            mvgDrawMode2D();
            clearWindow();
            mvgDispImage(frame.data(), 1, 0);
            std::vector<unsigned char> px = readWindow(640, 360);
            std::string first;
            EXPECT_EQ(badPixels(px, 640, 320, 120, 640, 360, regular(320, 360, 1.0), 0.0, &first),
                      0)
                << first;
            EXPECT_EQ(litPixels(px, 640, 0, 0, 640, 360), 320 * 240);
        }
    });
}

} // namespace
