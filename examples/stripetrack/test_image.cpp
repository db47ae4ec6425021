/*
 * Computes each pixel's value from its coordinates alone and writes it to three of its bytes.
 */
#include "test_image.h"

#include <stddef.h>

namespace {

unsigned char testPixel(int mode, int x, int y, int xsize, int ysize)
{
    bool light = false;
    switch (mode) {
    case TEST_ROWS:
        light = y % 2 == 0;
        break;
    case TEST_COLUMNS:
        light = x % 2 == 0;
        break;
    default:
        // At 640 x 480 the multiples stop at column 576 and row 432; the size terms close the
        // grid.
        light = x % 64 == 0 || y % 48 == 0 || x == xsize - 1 || y == ysize - 1;
        break;
    }
    return light ? 255 : 0;
}

} // namespace

void fillTestImage(unsigned char *image, int xsize, int ysize, int mode)
{
    // Needed because testPixel would draw an unknown mode as the grid.
    if (mode != TEST_ROWS && mode != TEST_COLUMNS && mode != TEST_GRID) return;
    for (int y = 0; y < ysize; y++) {
        // The cast makes the whole product size_t, beyond int's range.
        unsigned char *p = image + (size_t)y * xsize * 4;
        for (int x = 0; x < xsize; x++, p += 4) {
            unsigned char v = testPixel(mode, x, y, xsize, ysize);
            p[0] = v;
            p[1] = v;
            p[2] = v;
        }
    }
}
