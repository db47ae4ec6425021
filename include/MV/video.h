/* Capture interface: open a camera, learn the frame size, take frames.
 *
 * Frames are width x height pixels of 4 bytes (blue, green, red, a fourth byte
 * nobody reads), rows top first, back to back. A frame stays valid until the
 * next mvVideoGetImage call; do not free it.
 *
 * The frame source is chosen by the environment variable MV_VIDEO_SOURCE:
 * unset (the first camera) or a V4L2 device path, a folder of .png/.ppm images
 * (taken in name order, over and over) or a single image file. */
#ifndef MV_VIDEO_H
#define MV_VIDEO_H

#include <MV/config.h>

MV_BEGIN_DECLS

/* Opens the frame source; the configuration string is not read. Returns 0; a
 * second call does nothing. Ends the process with code 1 after "Error_exit in
 * Win32video_sub" when no source opens. */
MV_API int mvVideoOpen(const char *config);
/* Returns 0 once opened, -1 before; releases nothing. */
MV_API int mvVideoClose(void);
/* Frame width and height in pixels; -1 (outputs untouched) before the open. */
MV_API int mvVideoInqSize(int *x, int *y);
/* Takes the next frame, waiting at most half a second for it; NULL before the
 * open or when none came in time ("Couldn't get the image" is printed on the
 * first such call, and again only after frames have come in between). */
MV_API unsigned char *mvVideoGetImage(void);
/* These do nothing and return 0. */
MV_API int mvVideoCapStart(void);
MV_API int mvVideoCapStop(void);
MV_API int mvVideoCapNext(void);
MV_API int mvVideoDispOption(void);

MV_END_DECLS

#endif
