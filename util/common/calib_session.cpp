// Grab-mark-check session of the dot-grid calibration programs.
#include "calib_session.h"

#include "calib_window.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// GLUT's codes for buttons and their state, which appMouse passes on unchanged.
const int kLeftButton = 0;
const int kRightButton = 2;
const int kPressed = 0;
const int kReleased = 1;

int dotTotal(const CalibSession *s)
{
    return s->image_set.grid_cols * s->image_set.grid_rows;
}

bool bandOpen(const CalibSession *s)
{
    // Clamped corners are 0 or more, so -1 cannot be mistaken for a position in the frame.
    return s->band_x0 != -1 && s->band_y0 != -1;
}

void resetBand(CalibSession *s)
{
    s->band_x0 = s->band_y0 = s->band_x1 = s->band_y1 = -1;
}

void currentBand(const CalibSession *s, CalibBand *band)
{
    calibBandRect(s->band_x0, s->band_y0, s->band_x1, s->band_y1, band);
}

void binariseBand(CalibSession *s)
{
    CalibBand band;
    currentBand(s, &band);
    // The frame under marking is already counted in frame_num, so it is the last one. clip_image
    // has room for a whole frame, hence for every clamped band.
    calibBinariseBand(s->image_set.frame[s->image_set.frame_num - 1], s->xsize, &band, s->threshold,
                      s->clip_image);
}

void drawCrosses(const MVCalibPoint *points, int count)
{
    for (int i = 0; i < count; i++) drawDotCross(points[i].x, points[i].y);
}

} // namespace

void calibSessionInit(CalibSession *s, int xsize, int ysize, int threshold)
{
    memset(s, 0, sizeof *s);
    s->image_set.grid_cols = 6;
    s->image_set.grid_rows = 4;
    s->status = CALIB_LIVE;
    // Needed after the memset: corners of 0 would count as an open band at the top left pixel.
    resetBand(s);
    s->threshold = threshold;
    s->xsize = xsize;
    s->ysize = ysize;
    s->clip_image = (unsigned char *)malloc((size_t)xsize * ysize * 4);
    if (s->clip_image == nullptr) exit(1);
}

CalibAction calibMouseAction(const CalibSession *s, int button, int state)
{
    const bool left_up = button == kLeftButton && state == kReleased;
    const bool right_up = button == kRightButton && state == kReleased;
    switch (s->status) {
    case CALIB_LIVE:
        // With the store full a left release does nothing, which keeps calibGrabbedFrame from
        // writing past the frame arrays; the right button still leads to the fit.
        if (left_up && s->image_set.frame_num < MV_CALIB_MAX_FRAMES) return CALIB_ACT_GRAB;
        if (right_up) return s->image_set.frame_num > 0 ? CALIB_ACT_FIT : CALIB_ACT_QUIT;
        break;
    case CALIB_MARKING:
        if (button == kLeftButton && state == kPressed && s->dot_num < dotTotal(s))
            return CALIB_ACT_OPEN_BAND;
        // The action depends on the count before the release. With 24 dots, the release that
        // encloses the last one still sees 23 and closes the band; the following press does
        // nothing and its release keeps the frame.
        if (left_up) return s->dot_num == dotTotal(s) ? CALIB_ACT_KEEP : CALIB_ACT_CLOSE_BAND;
        if (right_up) return CALIB_ACT_DISCARD;
        break;
    case CALIB_CHECKING:
        if (left_up) return CALIB_ACT_NEXT_CHECK;
        break;
    }
    return CALIB_ACT_NONE;
}

void calibGrabbedFrame(CalibSession *s, const unsigned char *frame, int rows, CalibCaptureStep hold)
{
    MVCalibImageSet *set = &s->image_set;
    const int k = set->frame_num;
    // Room for `rows` rows, of which the copy below fills the first ysize; rows beyond that stay
    // uninitialised.
    set->frame[k] = (unsigned char *)malloc((size_t)s->xsize * rows * 4);
    if (set->frame[k] == nullptr) exit(1);
    memcpy(set->frame[k], frame, (size_t)s->xsize * s->ysize * 4);
    if (hold) hold();
    set->grid_point[k] = (MVCalibPoint *)malloc(dotTotal(s) * sizeof(MVCalibPoint));
    if (set->grid_point[k] == nullptr) exit(1);

    // Raised only once both buffers exist. From here until the frame is kept or discarded, index
    // frame_num - 1 means the frame under marking. dot_num is already 0, as starting the flow,
    // keeping and discarding all reset it.
    set->frame_num++;
    s->status = CALIB_MARKING;
    resetBand(s);
    printHelp(CALIB_HELP_MARKING, set, s->check_index);
}

void calibOpenBand(CalibSession *s, int x, int y)
{
    // Both corners start on the pressed pixel, and the band is binarised at once because the next
    // display draws clip_image.
    s->band_x0 = s->band_x1 = calibClampToFrame(x, s->xsize);
    s->band_y0 = s->band_y1 = calibClampToFrame(y, s->ysize);
    binariseBand(s);
}

void calibMoveBand(CalibSession *s, int x, int y)
{
    // Motion also arrives for drags that opened no band, for instance with the right button held.
    if (s->status != CALIB_MARKING || !bandOpen(s)) return;
    s->band_x1 = calibClampToFrame(x, s->xsize);
    s->band_y1 = calibClampToFrame(y, s->ysize);
    binariseBand(s);
}

void calibCloseBand(CalibSession *s)
{
    MVCalibImageSet *set = &s->image_set;
    // A release without a band of its own (no press seen while marking)
    // encloses nothing.
    if (bandOpen(s)) {
        CalibBand band;
        currentBand(s, &band);
        // Uses the picture from the last press or move; the position of the release itself is not
        // taken. If nothing in the band is dark, dot_num stays and the next band is for the same
        // dot.
        if (calibBandCentre(s->clip_image, &band, &set->grid_point[set->frame_num - 1][s->dot_num]))
            s->dot_num++;
    }
    resetBand(s);
    printf(" # %d/%d\n", s->dot_num, dotTotal(s));
    if (s->dot_num == dotTotal(s)) printHelp(CALIB_HELP_ALL_MARKED, set, s->check_index);
}

void calibKeepDots(CalibSession *s, CalibCaptureStep resume)
{
    MVCalibImageSet *set = &s->image_set;
    s->status = CALIB_LIVE;
    // Clears only the counter for the next frame; the marked points stay in the set, and the
    // listing reads them there.
    s->dot_num = 0;
    if (resume) resume();
    calibPrintDots(set, set->frame_num - 1);
    printHelp(set->frame_num < MV_CALIB_MAX_FRAMES ? CALIB_HELP_LIVE_WITH_FRAMES
                                                   : CALIB_HELP_STORE_FULL,
              set, s->check_index);
}

void calibDiscardFrame(CalibSession *s, CalibCaptureStep resume)
{
    MVCalibImageSet *set = &s->image_set;
    // Lowered first, so that the count is now the index of the discarded frame and its slot is
    // free for the next grab. At most 19 frames can remain, so the help for a full store is never
    // due here.
    set->frame_num--;
    free(set->grid_point[set->frame_num]);
    free(set->frame[set->frame_num]);
    set->grid_point[set->frame_num] = nullptr;
    set->frame[set->frame_num] = nullptr;
    s->status = CALIB_LIVE;
    s->dot_num = 0;
    if (resume) resume();
    printHelp(set->frame_num == 0 ? CALIB_HELP_LIVE_NO_FRAMES : CALIB_HELP_LIVE_WITH_FRAMES, set,
              s->check_index);
}

void calibStartChecking(CalibSession *s)
{
    calibPrintDistFactor(s->dist_factor);
    s->status = CALIB_CHECKING;
    s->check_index = 0;
    printHelp(CALIB_HELP_CHECKING, &s->image_set, s->check_index);
}

int calibNextCheckView(CalibSession *s, const char *last_line)
{
    s->check_index++;
    // With 3 frames the first release prints "2/3", the second prints last_line and the third
    // returns 1. check_index is then one past the last frame, so the checking view must not be
    // drawn again.
    if (s->check_index == s->image_set.frame_num) return 1;
    if (s->check_index + 1 == s->image_set.frame_num) {
        printf("%s", last_line);
    } else {
        printf("   %d/%d.\n", s->check_index + 1, s->image_set.frame_num);
    }
    return 0;
}

void calibThresholdKey(CalibSession *s, unsigned char key)
{
    if (key == '1') {
        s->threshold -= 5;
    } else if (key == '2') {
        s->threshold += 5;
    }
    // Lowering 3 by 5 gives -2, which becomes 0. An open band is not binarised again here; its
    // next move picks up the new threshold.
    s->threshold = calibClampThreshold(s->threshold);
}

void calibDrawSession(const CalibSession *s, void (*draw_frame)(const unsigned char *frame))
{
    const MVCalibImageSet *set = &s->image_set;
    if (s->status == CALIB_MARKING) {
        draw_frame(set->frame[set->frame_num - 1]);
        // Only the first dot_num points are filled; the rest of the array is still uninitialised
        // memory.
        drawCrosses(set->grid_point[set->frame_num - 1], s->dot_num);
        if (bandOpen(s)) {
            CalibBand band;
            currentBand(s, &band);
            // Window y counts from the bottom: in a frame of 480 rows, band top 0 becomes 479.
            drawClip(band.left, s->ysize - 1 - band.top, band.width, band.height, s->clip_image);
        }
    } else if (s->status == CALIB_CHECKING) {
        draw_frame(set->frame[s->check_index]);
        // A frame is kept only with all its dots marked, so the whole grid can be read here.
        drawCrosses(set->grid_point[s->check_index], dotTotal(s));
        drawCheckLines(set->grid_point[s->check_index], set->grid_cols, set->grid_rows,
                       s->dist_factor);
    }
}
