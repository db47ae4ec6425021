/* Largest frames that marker detection takes.
 *
 * The labeling grid holds at most MV_GRID_MAX_SIDE cells on a side and
 * MV_GRID_MAX_CELLS cells in all. At full resolution (mvImageProcMode 0) a grid
 * cell is a pixel, so frames of up to 1920 x 1080 (either way round) are taken;
 * at half resolution (mvImageProcMode 1) a cell is every second pixel of every
 * second row, so frames of up to 3840 x 2160. Detection fails on larger frames. */
#ifndef MV_FRAME_LIMITS_H
#define MV_FRAME_LIMITS_H

#define MV_GRID_MAX_SIDE 1920
#define MV_GRID_MAX_CELLS (1920 * 1080)

#endif
