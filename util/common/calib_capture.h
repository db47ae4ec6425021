// The capture back-end of a calibration program, chosen at link time:
// capture_video.cpp (the capture interface: dotboard, lenswarp) or
// capture_grabber.cpp (the DirectShow frame grabber: lenswarp_ds). Frames are
// xsize x ysize pixels of 4 bytes.
#ifndef MV_COMMON_CALIB_CAPTURE_H
#define MV_COMMON_CALIB_CAPTURE_H

#include <stddef.h>

extern "C" {

// Opens the video device and reads the frame size; the capture interface is
// configured from the command line (calibVideoConfig, at most config_size - 1
// characters). Ends the process (code 1) when the command line is too long or
// the device cannot be used.
void calibCaptureOpen(int argc, char **argv, size_t config_size, int *xsize, int *ysize);
// Lets live frames come (at start, and back from marking).
void calibCaptureStart(void);
// The live frame for the display callback, or NULL when there is none.
unsigned char *calibCaptureLiveFrame(void);
// The frame to keep, waited for until one comes.
unsigned char *calibCaptureGrab(void);
// Holds the live frames while a frame is marked.
void calibCaptureStop(void);
// Ends live capture for good (before the distortion fit, or to quit).
void calibCaptureEnd(void);

// The capture interface's configuration (capture_video.cpp only; the frame
// grabber reads no command line): a blank and the argument for every
// command-line argument after the program name, in order ("" without
// arguments). Returns 0, or -1 (config then "") when it would not fit in
// size - 1 characters.
int calibVideoConfig(int argc, char **argv, char *config, size_t size);

} // extern "C"

#endif
