// Run-time mode switches of the samples that print their modes: the state
// lines of the core's and the graphics library's mode globals, the cycle of
// frame display modes and the view keys.
#ifndef MV_COMMON_MODE_SWITCH_H
#define MV_COMMON_MODE_SWITCH_H

#ifdef __cplusplus
extern "C" {
#endif

// Prints four lines: the fitting mode (Z), the processing mode (X), the drawing
// mode (C) and the template matching mode (M).
void printModeLines(void);
// Steps the frame display on: pixel drawing, textures at full resolution,
// textures at half resolution, pixel drawing again.
void cycleDrawMode(void);
// The view keys of these samples: 'd' switches the debug view, 'c' steps the
// frame display; both print the frame-rate line for `frames`. Returns 1 when
// `key` is one of them, else 0 with nothing done.
int switchViewMode(unsigned char key, int frames);

#ifdef __cplusplus
}
#endif

#endif
