// Marking the dots of a grabbed frame, shared by the dot-grid calibration
// programs: the rubber band and its binarised picture, the dot it encloses,
// the console listings and the mouse help.
#ifndef MV_COMMON_CALIB_MARKING_H
#define MV_COMMON_CALIB_MARKING_H

#include "calibration.h"

extern "C" {

// The situations of the mouse help.
typedef enum {
    CALIB_HELP_LIVE_NO_FRAMES,   // at start, and after discarding the only frame
    CALIB_HELP_MARKING,          // after a grab
    CALIB_HELP_ALL_MARKED,       // every dot of the frame marked
    CALIB_HELP_LIVE_WITH_FRAMES, // 1 to 19 frames kept
    CALIB_HELP_CHECKING,         // after the distortion fit
    CALIB_HELP_STORE_FULL        // 20 frames kept
} CalibHelp;

// Prints the mouse help for the situation; the counter lines show
// check_index + 1 and the set's frame_num. The help for grabbing also asks
// for a tilted board.
void printHelp(CalibHelp situation, const MVCalibImageSet *set, int check_index);

// The band rectangle between two corners (either may be the first), both ends
// included, in frame pixels.
typedef struct {
    int left;
    int top;
    int width;
    int height;
} CalibBand;

void calibBandRect(int x0, int y0, int x1, int y1, CalibBand *band);

// A band corner brought into the frame: 0 to size - 1.
int calibClampToFrame(int v, int size);

// The darkness threshold brought into 0 to 255.
int calibClampThreshold(int threshold);

// True when the pixel (blue, green, red first) is dark for the calibrations'
// threshold: (765 - b0 - b1 - b2) / 3 is at least threshold.
int calibIsDark(const unsigned char *pixel, int threshold);

// Binarises the band of the frame (xsize pixels a row; the band inside the
// frame) into clip, packed at the band's width: bytes 0 to 2 of each clip
// pixel become 255 for a dark pixel, 0 otherwise; byte 3 is not written.
void calibBinariseBand(const unsigned char *frame, int xsize, const CalibBand *band, int threshold,
                       unsigned char *clip);

// The mean position of the dark pixels of a binarised band, in frame pixels.
// Returns 1 with *dot filled, or 0 (dot untouched) when no pixel is dark.
int calibBandCentre(const unsigned char *clip, const CalibBand *band, MVCalibPoint *dot);

// Lists the dots of saved frame k (its number k + 1 first, columns and rows
// counted from 1).
void calibPrintDots(const MVCalibImageSet *set, int k);

// Prints the distortion factors found by the search.
void calibPrintDistFactor(const double dist_factor[4]);

} // extern "C"

#endif
