/* Graphics display library: the GLUT window and its main loop, 2D and 3D
 * drawing modes, frame display, overlays, and OpenGL matrices made from
 * camera parameters and poses. */
#ifndef MV_GSUB_H
#define MV_GSUB_H

#include <MV/config.h>
#include <MV/param.h>

MV_BEGIN_DECLS

/* Callbacks of the main loop; they are handed to GLUT unchanged. */
typedef void (*MVgMouseFunc)(int button, int state, int x, int y);
typedef void (*MVgKeyFunc)(unsigned char key, int x, int y);
typedef void (*MVgMainFunc)(void);

/* 0: frames are drawn pixel by pixel (lens distortion kept);
 * any other value: textured, distortion-compensated display. 0 at load. */
MV_API extern int mvgDrawMode;
/* 1: the full-size textured display loads every second frame row only. */
MV_API extern int mvgTexmapMode;

/* ---- Window, main loop and drawing modes ---- */

/* Lays out and opens the window for the camera `param` (frame size
 * param->xsize x param->ysize) at `zoom`, with a grid of `xwin` x `ywin`
 * half-size sub-windows below the main area (at most 8), full screen when
 * `fullFlag` is set, and the 640 x 480 stereo main area when `hmdFlag` is set. */
MV_API void mvgInit(const MVParam *param, double zoom, int fullFlag, int xwin, int ywin,
                    int hmdFlag);
MV_API void mvgInqSetting(int *hmdFlag, int *xwin, int *ywin, MVgMouseFunc *mouseFunc,
                          MVgKeyFunc *keyFunc, MVgMainFunc *mainFunc);
/* Installs the callbacks and runs the GLUT main loop; does not return. */
MV_API void mvgMainLoop(MVgMouseFunc mouseFunc, MVgKeyFunc keyFunc, MVgMainFunc mainFunc);
MV_API void mvgCleanup(void);
MV_API void mvgSwapBuffers(void);
MV_API void mvgDrawMode2D(void);
MV_API void mvgDrawMode3D(void);
MV_API void mvgDraw3dCamera(int xwin, int ywin);
MV_API void mvgDraw2dLeft(void);
MV_API void mvgDraw2dRight(void);
MV_API void mvgDraw3dLeft(void);
MV_API void mvgDraw3dRight(void);
MV_API void mvgLoadHMDparam(const MVParam *lparam, const MVParam *rparam);

/* ---- OpenGL matrices from camera parameters and poses ---- */

/* Pose [R | t] to a column-major OpenGL model-view matrix. */
MV_API void mvgConvGlpara(double para[3][4], double gl_para[16]);
/* Camera parameter to a column-major OpenGL projection for depths gnear..gfar.
 * Ends the process with code 1 after "gConvGLcpara: Parameter error!!" when the
 * camera matrix cannot be decomposed. */
MV_API void mvgConvGLcpara(const MVParam *param, double gnear, double gfar, double m[16]);

/* ---- Frame display ---- */

/* Shows a full-size frame (4 bytes per pixel, BGRA, rows from the top) in
 * window slot (xwin, ywin). Expects 2D drawing mode. */
MV_API void mvgDispImage(const unsigned char *image, int xwin, int ywin);
/* Shows a half-size frame, scaled to the area a full-size frame covers there. */
MV_API void mvgDispHalfImage(const unsigned char *image, int xwin, int ywin);

/* ---- Line and square overlays ---- */

/* Segment between two ideal image points over the frame shown in slot (xwin, ywin). */
MV_API void mvgLineSeg(double x1, double y1, double x2, double y2, int xwin, int ywin);
/* Closed outline of four ideal image corners. */
MV_API void mvgDrawSquare(double vertex[4][2], int xwin, int ywin);
/* Segment in HMD screen pixels (origin bottom-left of the main area, y up). */
MV_API void mvgLineSegHMD(double x1, double y1, double x2, double y2);

MV_END_DECLS

#endif
