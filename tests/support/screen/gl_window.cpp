/*
 * Lets a test trace window pixels back to the frame pixels they came from. codedFrame writes each
 * position into the colour, readWindow fetches what was drawn, and decodePixel recovers the
 * position. litPixels and litBox work on the same read-back and ask only whether a pixel is
 * non-black, so they rely on a black background such as clearWindow leaves.
 */
#include "gl_window.h"

#include "core_state.h"

#include <cstddef>

MVParam windowTestCamera(int w, int h, double f, double s)
{
    const double mat[3][4] = {{400.0, 0.0, w / 2.0, 0.0},
                              {0.0, 400.0, h / 2.0, 0.0},
                              {0.0, 0.0, 1.0, 0.0}};
    const double dist[4] = {w / 2.0, h / 2.0, f, s};
    return mvtest::cameraRecord(w, h, mat, dist);
}

// Blue and green hold the low bytes of x and y, red their high bits and a
// mark bit, so that no frame pixel is black.
std::vector<unsigned char> codedFrame(int w, int h)
{
    std::vector<unsigned char> f((size_t)w * h * 4);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            unsigned char *p = &f[((size_t)y * w + x) * 4];
            p[0] = (unsigned char)(x & 255);
            p[1] = (unsigned char)(y & 255);
            // Bit 0 is the mark, bits 1 to 3 hold x >> 8 and bits from 4 up hold y >> 8, so
            // positions decode correctly up to 2047. Pixel (600, 300) gets blue 88, green 44 and
            // red 1 | 4 | 16 = 21.
            p[2] = (unsigned char)(1 | ((x >> 8) << 1) | ((y >> 8) << 4));
            p[3] = 255;
        }
    }
    return f;
}

// Red comes first here and blue third, the reverse of codedFrame's byte order. Colours must arrive
// unblended: a change of one step in red can alter the position by 256 or more.
bool decodePixel(const unsigned char *rgba, int *x, int *y)
{
    if ((rgba[0] & 1) == 0) return false;
    *x = rgba[2] | (((rgba[0] >> 1) & 7) << 8);
    *y = rgba[1] | (((rgba[0] >> 4) & 7) << 8);
    return true;
}

std::vector<unsigned char> readWindow(int width, int height)
{
    std::vector<unsigned char> px((size_t)width * height * 4);
    // Rows must follow each other without padding, since the readers index pixels as (y * width +
    // x) * 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glFinish();
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

int litPixels(const std::vector<unsigned char> &rgba, int width, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; y++) {
        for (int x = x0; x < x1; x++) {
            const unsigned char *p = &rgba[((size_t)y * width + x) * 4];
            if (p[0] | p[1] | p[2]) n++;
        }
    }
    return n;
}

bool litBox(const std::vector<unsigned char> &rgba, int width, int height, int box[4])
{
    bool any = false;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const unsigned char *p = &rgba[((size_t)y * width + x) * 4];
            if (!(p[0] | p[1] | p[2])) continue;
            // The first lit pixel seeds the box, so box stays untouched when there is none. Its
            // edges are inclusive, unlike the x1 and y1 of litPixels.
            if (!any) {
                box[0] = box[2] = x;
                box[1] = box[3] = y;
                any = true;
            }
            if (x < box[0]) box[0] = x;
            if (x > box[2]) box[2] = x;
            if (y < box[1]) box[1] = y;
            if (y > box[3]) box[3] = y;
        }
    }
    return any;
}

void clearWindow()
{
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}
