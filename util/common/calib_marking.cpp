// Rubber-band marking, listings and help of the dot-grid calibration programs.
#include "calib_marking.h"

#include <stdio.h>

// A view with the board square to the camera tells nothing about the focal
// length (the fit leaves it out): the grab help says so.
static const char kTiltLine[] = " Tilt the board in every view.\n";

void printHelp(CalibHelp situation, const MVCalibImageSet *set, int check_index)
{
    printf("\n-----------\n");
    printf("Mouse Button\n");
    switch (situation) {
    case CALIB_HELP_LIVE_NO_FRAMES:
        printf(" Left   : Grab image.\n");
        printf(" Right  : Quit.\n");
        printf("%s", kTiltLine);
        break;
    case CALIB_HELP_MARKING:
        printf(" Left   : Rubber-bounding of feature. (%d x %d)\n", set->grid_cols, set->grid_rows);
        printf(" Right  : Cansel rubber-bounding & Retry grabbing.\n");
        break;
    case CALIB_HELP_ALL_MARKED:
        printf(" Left   : Save feature position.\n");
        printf(" Right  : Discard & Retry grabbing.\n");
        break;
    case CALIB_HELP_LIVE_WITH_FRAMES:
        printf(" Left   : Grab next image.\n");
        printf(" Right  : Calc parameter.\n");
        printf("%s", kTiltLine);
        break;
    case CALIB_HELP_CHECKING:
        printf(" Left   : Check fittness.\n");
        printf(" Right  :\n");
        // check_index counts from 0 and the printed number from 1: index 0 of 5 frames reads
        // "1/5".
        printf("   %d/%d.\n", check_index + 1, set->frame_num);
        break;
    case CALIB_HELP_STORE_FULL:
        printf(" Left   :\n");
        printf(" Right  : Calc parameter.\n");
        printf("   %d/%d.\n", check_index + 1, set->frame_num);
        break;
    }
    printf("-----------\n");
}

void calibBandRect(int x0, int y0, int x1, int y1, CalibBand *band)
{
    // The smaller coordinate becomes the origin, so dragging up or to the left gives the same
    // rectangle as dragging down or to the right.
    band->left = x0 < x1 ? x0 : x1;
    band->top = y0 < y1 ? y0 : y1;
    // The extra 1 counts both end pixels: corners 10 and 14 give width 5, and a press without
    // movement gives a band of 1 x 1, never an empty one.
    band->width = (x0 < x1 ? x1 - x0 : x0 - x1) + 1;
    band->height = (y0 < y1 ? y1 - y0 : y0 - y1) + 1;
}

int calibClampToFrame(int v, int size)
{
    // For a size of 640, -3 becomes 0 and 640 becomes 639, the last valid column.
    if (v < 0) return 0;
    if (v > size - 1) return size - 1;
    return v;
}

int calibClampThreshold(int threshold)
{
    if (threshold < 0) return 0;
    if (threshold > 255) return 255;
    return threshold;
}

int calibIsDark(const unsigned char *pixel, int threshold)
{
    // The mean darkness of the three bytes, rounded down. Bytes 100, 100, 100 give 465 / 3 = 155:
    // dark at threshold 155, not at 156. Threshold 0 makes every pixel dark; 255 leaves only pure
    // black.
    return (765 - pixel[0] - pixel[1] - pixel[2]) / 3 >= threshold;
}

void calibBinariseBand(const unsigned char *frame, int xsize, const CalibBand *band, int threshold,
                       unsigned char *clip)
{
    unsigned char *out = clip;
    for (int j = 0; j < band->height; j++) {
        // The input steps by whole frame rows while the output runs on without gaps, so clip rows
        // are band->width pixels long. Readers of clip must use the same band, or the rows shift
        // against each other.
        const unsigned char *in = frame + ((size_t)(band->top + j) * xsize + band->left) * 4;
        for (int i = 0; i < band->width; i++, in += 4, out += 4) {
            const unsigned char v = calibIsDark(in, threshold) ? 255 : 0;
            out[0] = out[1] = out[2] = v;
        }
    }
}

int calibBandCentre(const unsigned char *clip, const CalibBand *band, MVCalibPoint *dot)
{
    double sw = 0.0, sx = 0.0, sy = 0.0;
    const unsigned char *p = clip;
    for (int j = 0; j < band->height; j++) {
        for (int i = 0; i < band->width; i++, p += 4) {
            // One byte is enough because calibBinariseBand writes the same value to bytes 0 to 2.
            // The weight is 255 or 0, so the common factor cancels in the division below.
            const double w = p[1];
            sw += w;
            sx += i * w;
            sy += j * w;
        }
    }
    // Without a dark pixel the division would be by zero; the caller learns from the 0 that no dot
    // was found.
    if (sw <= 0.0) return 0;
    // With band->left 100 and dark pixels in band columns 2 and 4 of one row, sx / sw is 1530 /
    // 510 = 3, so x is 103. The result may lie between pixels.
    dot->x = band->left + sx / sw;
    dot->y = band->top + sy / sw;
    return 1;
}

void calibPrintDots(const MVCalibImageSet *set, int k)
{
    printf("### No.%d ###\n", k + 1);
    for (int j = 0; j < set->grid_rows; j++) {
        for (int i = 0; i < set->grid_cols; i++) {
            // Dots are stored row by row: with 6 columns, column 2 of row 1 (both from 0) is entry
            // 8.
            const MVCalibPoint *p = &set->grid_point[k][j * set->grid_cols + i];
            printf("%2d, %2d: %6.2f, %6.2f\n", i + 1, j + 1, p->x, p->y);
        }
    }
    printf("\n\n");
}

void calibPrintDistFactor(const double dist_factor[4])
{
    printf("--------------\n");
    printf("Center X: %f\n", dist_factor[0]);
    printf("       Y: %f\n", dist_factor[1]);
    printf("Dist Factor: %f\n", dist_factor[2]);
    printf("Size Adjust: %f\n", dist_factor[3]);
    printf("--------------\n");
}
