// Start-up, shutdown, marker choice and the cube shared by the single-marker
// samples (cubeshow, contshow).
#ifndef MV_EXAMPLES_SINGLE_MARKER_H
#define MV_EXAMPLES_SINGLE_MARKER_H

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
// The common start of the frame callbacks: takes the next frame (when there is
// none: a short sleep, *had_frame = 0 and NULL), counts it, shows it as
// background and detects markers in it (a failed detection shuts down and ends
// the process). Returns the chosen marker (chooseMarker), or NULL when no marker
// carries the pattern.
MVMarkerInfo *nextFrameMarker(int *had_frame);
// The single-marker samples' keys: Escape prints the frame rate, shuts down
// and ends the process with code 0; other keys do nothing.
void escapeKey(unsigned char key, int x, int y);
// main() of the single-marker samples: start-up, capture start, main loop.
int runSample(void (*keyFunc)(unsigned char, int, int), void (*idleFunc)(void));
// Index of the detected marker that carries `patt_id` with the highest
// confidence (the lowest index among equals), or -1 when none does.
int chooseMarker(const MVMarkerInfo *marker_info, int marker_num, int patt_id);
// The lit blue cube of side 50 standing on the marker plane of `trans`.
void drawCubeOn(double trans[3][4]);
// Prints the frame-rate line: frames counted since the timer reset per second.
void printFrameRate(void);

#endif
