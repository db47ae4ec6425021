// Where lenswarp and lenswarp_ds differ: the capture back-end behind their
// one program flow (lenswarp.cpp). Frames are xsize x ysize pixels of 4 bytes.
#ifndef MV_LENSWARP_LENSWARP_CAPTURE_H
#define MV_LENSWARP_LENSWARP_CAPTURE_H

// Opens the video device and reads the frame size; ends the process (code 0)
// when the device cannot be used.
void captureOpen(int argc, char **argv, int *xsize, int *ysize);
// Lets live frames come (at start, and back from marking).
void captureStart(void);
// The live frame for the display callback, or NULL when there is none yet.
unsigned char *captureLiveFrame(void);
// The frame to keep, waited for until one comes.
unsigned char *captureGrab(void);
// Holds the live frames while a frame is marked.
void captureStop(void);
// Ends live capture for good (before the distortion fit, or to quit).
void captureEnd(void);

#endif
