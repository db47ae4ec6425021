// The samples' frame count and frame-rate line.
#ifndef MV_COMMON_FRAME_RATE_H
#define MV_COMMON_FRAME_RATE_H

#ifdef __cplusplus
extern "C" {
#endif

// Counts one handled frame in *frames; the first frame after *frames was set to
// 0 also restarts the timer.
void countFrame(int *frames);
// Prints "*** <rate> (frame/sec)": `frames` divided by the seconds since the
// timer was last restarted.
void printFrameRate(int frames);

#ifdef __cplusplus
}
#endif

#endif
