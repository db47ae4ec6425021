// Start-up, shutdown, marker choice and the cube shared by the single-marker
// samples (cubeshow, contshow).
#ifndef EXAMPLES_SINGLE_MARKER_H
#define EXAMPLES_SINGLE_MARKER_H

#include <MV/mv.h>

extern char videoConfig[];
extern int threshold;
extern int frameCount;
extern int imageXsize;
extern int imageYsize;
extern MVParam camera_param;
extern int patternId;

// Opens capture, installs the camera parameter, loads the sample pattern and
// opens the window; ends the process with code 0 on any failure.
void appInit(void);
// Stops and closes capture and cleans up the graphics library.
void appCleanup(void);
// Index of the detected marker that carries `patt_id` with the highest
// confidence (the lowest index among equals), or -1 when none does.
int chooseMarker(const MVMarkerInfo *marker_info, int marker_num, int patt_id);
// The lit blue cube of side 50 standing on the marker plane of `trans`.
void drawCubeOn(double trans[3][4]);
// Prints the frame-rate line: frames counted since the timer reset per second.
void printFrameRate(void);

#endif
