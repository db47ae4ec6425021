// Module state of the graphics display library, shared by its sources
// (window layout, frame display, overlays) and reachable from its tests.
#ifndef MV_GSUB_INTERNAL_H
#define MV_GSUB_INTERNAL_H

#include <MV/gsub.h>
#include <GL/gl.h>

// Frames wider than this are shown through two textures, split at this column.
const int kSplitColumn = 512;

extern "C" {

// Window layout and camera (set by mvgInit).
extern int mvgHmdMode;
extern double mvgZoom;
extern int mvgImageWidth, mvgImageHeight;
extern int mvgMainWidth, mvgMainHeight;
extern int mvgSubWidth, mvgSubHeight;
extern int mvgSubColumns, mvgSubRows;
extern int mvgWindowWidth, mvgWindowHeight;
extern int mvgWindowId;
extern MVParam mvgCameraParam;
extern double mvgCameraProjection[16];
extern double mvgLeftProjection[16], mvgRightProjection[16];
extern int mvgHmdParamLoaded;

// Callbacks of the main loop.
extern MVgMouseFunc mvgMouseFunc;
extern MVgKeyFunc mvgKeyFunc;
extern MVgMainFunc mvgMainFunc;

// Textures: 0 full-size frame (first 512 columns), 1 columns beyond 512,
// 2 half-size frame, 3 spare. Sizes are powers of two.
extern GLuint mvgTexture[4];
extern int mvgTexWidth, mvgTexWidth2, mvgTexHeight;
extern int mvgHalfTexWidth, mvgHalfTexHeight;

void mvgInitWindow(int fullFlag);
void mvgStartupDisplay(void);
void mvgSetupStencil(void);
void mvgSetStencil(int value);

// Camera matrix (width x height image) to a column-major projection; a matrix
// that cannot be decomposed ends the process with code 1.
void gConvGLcpara(double cparam[3][4], int width, int height, double gnear, double gfar,
                  double m[16]);

// Frame display paths; paramSet 0 selects the distortion of mvgCameraParam.
void mvgDispImageByPixels(const unsigned char *image, int xwin, int ywin);
void mvgDispHalfImageByPixels(const unsigned char *image, int xwin, int ywin);
void mvgDispImageByTexture(const unsigned char *image, int xwin, int ywin, int paramSet);
void mvgDispImageByTexture2(const unsigned char *image, int xwin, int ywin, int paramSet);
void mvgDispHalfImageByTexture(const unsigned char *image, int xwin, int ywin, int paramSet);
}

#endif
