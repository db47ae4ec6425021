// The samples' Escape key.
#ifndef MV_COMMON_ESCAPE_KEY_H
#define MV_COMMON_ESCAPE_KEY_H

#ifdef __cplusplus
extern "C" {
#endif

// When `key` is Escape (27): prints the frame-rate line for `frames`, runs
// `cleanup` and ends the process with code 0. Any other key returns at once.
void quitOnEscape(unsigned char key, int frames, void (*cleanup)(void));

#ifdef __cplusplus
}
#endif

#endif
