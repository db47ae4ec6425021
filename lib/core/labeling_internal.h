// Labeling result sets and passes, shared with the candidate search and the tests.
#ifndef MV_CORE_LABELING_INTERNAL_H
#define MV_CORE_LABELING_INTERNAL_H

#include <MV/frame_limits.h>
#include <stdint.h>

// Grid capacity: every frame up to 1920 x 1080 (either way round) at full resolution.
// A grid wider or higher than MV_LABEL_MAX_DIM cells, or of more than MV_LABEL_MAX_CELLS
// cells, is refused (the accumulator sums stay within 32 bits for every accepted grid).
#define MV_LABEL_MAX_DIM MV_GRID_MAX_SIDE
#define MV_LABEL_MAX_CELLS MV_GRID_MAX_CELLS
// Provisional labels: label cells are signed 16-bit values.
#define MV_LABEL_MAX_LABELS 32768

extern "C" {

// One accumulator per provisional label.
struct MVLabelAccum {
    int32_t area;
    int32_t sum_x;
    int32_t sum_y;
    int32_t min_x;
    int32_t max_x;
    int32_t min_y;
    int32_t max_y;
};

// One labeling result set (left or right side).
struct MVLabelSet {
    int16_t label_image[MV_LABEL_MAX_CELLS];
    int32_t label_ref[MV_LABEL_MAX_LABELS];
    MVLabelAccum accum[MV_LABEL_MAX_LABELS];
    int32_t area[MV_LABEL_MAX_LABELS];
    double pos[MV_LABEL_MAX_LABELS][2];
    int32_t clip[MV_LABEL_MAX_LABELS][4];
    int32_t label_num;
    int32_t provisional_num; // provisional labels of the last scan
};

// The set of a side: non-zero the left set, 0 the right set.
MVLabelSet *mvLabelSetOf(int side);

// Grid size for the current frame size and processing mode.
void mvLabelGridSize(int *gw, int *gh);

// The two labeling passes; same arguments as mvsLabeling.
int16_t *mvLabelingScan(unsigned char *image, int thresh, int *label_num, int **area, double **pos,
                        int **clip, int **label_ref, int side);
int16_t *mvLabelingScanDebug(unsigned char *image, int thresh, int *label_num, int **area,
                             double **pos, int **clip, int **label_ref, int side);

} // extern "C"

#endif
