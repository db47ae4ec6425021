// The samples' debug-view switch.
#ifndef MV_COMMON_DEBUG_TOGGLE_H
#define MV_COMMON_DEBUG_TOGGLE_H

#ifdef __cplusplus
extern "C" {
#endif

// Switches the core's debug image (mvDebug) on or off. Switching it off clears
// both buffers of the window to black, so that no debug picture stays behind
// where the frames no longer draw.
void toggleDebugView(void);

#ifdef __cplusplus
}
#endif

#endif
