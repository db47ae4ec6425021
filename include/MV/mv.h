/* Core tracking library: marker detection, identification and pose. */
#ifndef MV_MV_H
#define MV_MV_H

#include <MV/config.h>
#include <MV/param.h>
#include <MV/matrix.h>
#include <MV/util.h>
#include <stdint.h>

MV_BEGIN_DECLS

#define MV_MAX_MARKERS 30
#define MV_MAX_CONTOUR 10000

/* One detected marker. */
typedef struct {
    int32_t area;
    int32_t id;
    int32_t dir;
    double cf;
    double pos[2];
    double line[4][3];
    double vertex[4][2];
} MVMarkerInfo;

/* One candidate square before identification. */
typedef struct {
    int32_t area;
    double pos[2];
    int32_t contour_len;
    int32_t contour_x[MV_MAX_CONTOUR];
    int32_t contour_y[MV_MAX_CONTOUR];
    int32_t vertex[5];
} MVMarkerInfo2;

/* ---- Labeling ---- */

/* 1 selects the half-resolution labeling grid (every second pixel of every second row). */
MV_API extern int mvImageProcMode;
/* Non-zero: labeling also writes the binarised frame into the debug image. */
MV_API extern int mvDebug;
/* Debug images (4 bytes per grid cell), allocated by the first debug labeling of each side;
 * mvImage is the left one. */
MV_API extern unsigned char *mvImage;
MV_API extern unsigned char *mvImageL;
MV_API extern unsigned char *mvImageR;

/* Labels the dark 8-connected regions of a frame into the left result set. Returns the
 * label image (provisional labels, one int16 per grid cell), NULL on failure. */
MV_API int16_t *mvLabeling(unsigned char *image, int thresh, int *label_num, int **area,
                           double **pos, int **clip, int **label_ref);
/* The same into the left set (side non-zero) or the right set (side 0). */
MV_API int16_t *mvsLabeling(unsigned char *image, int thresh, int *label_num, int **area,
                            double **pos, int **clip, int **label_ref, int side);
/* The last results of the left set, or of the chosen set. */
MV_API void mvGetImgFeature(int *num, int **area, int **clip, double **pos);
MV_API void mvsGetImgFeature(int *num, int **area, int **clip, double **pos, int side);

/* ---- Candidate squares ---- */

/* ---- Edge lines and marker info ---- */

/* ---- Pattern store and pattern file ---- */

#define MV_MAX_PATTERNS 50
#define MV_TEMPLATE_SIZE 16

/* Reads a pattern file into the lowest free slot and makes it active.
 * Returns the slot number (the pattern id), or -1. */
MV_API int mvLoadPatt(const char *filename);
/* Frees a loaded slot and rebuilds the eigen basis; 1, or -1 for a free slot. */
MV_API int mvFreePatt(int patt_no);
/* Lets a loaded slot take part in matching again; 1, or -1 for a free slot. */
MV_API int mvActivatePatt(int patt_no);
/* Keeps a loaded slot but leaves it out of matching; 1, or -1 for a free slot. */
MV_API int mvDeactivatePatt(int patt_no);

/* ---- Pattern sampling and identification ---- */

/* 0: colour matching over the 768 values of a patch; otherwise mono matching. */
MV_API extern int mvTemplateMatchingMode;
/* 1: colour matching chooses by distance in the eigen basis while it is valid. */
MV_API extern int mvMatchingPCAMode;

/* Samples the picture inside a candidate's border (corners vertex[0..3] of the
 * contour, observed frame coordinates) into a 16 x 16 patch of three planes.
 * Returns 0, or -1 (patch left unwritten) when the corners give no projection. */
MV_API int mvGetPatt(const unsigned char *image, const int *x_coord, const int *y_coord,
                     const int *vertex, unsigned char ext_pat[16][16][3]);
/* Samples and identifies a candidate: pattern id (-1 for none), orientation
 * dir and confidence cf. Always returns 0. */
MV_API int mvGetCode(const unsigned char *image, const int *x_coord, const int *y_coord,
                     const int *vertex, int *code, int *dir, double *cf);

/* ---- Marker detection with frame history ---- */

/* ---- Rotation angles and angle-search refinement ---- */

/* ---- Initial rotation from edge lines ---- */

/* ---- Marker pose estimation ---- */

/* ---- Continuous pose ---- */

/* ---- Pattern file writer ---- */

MV_END_DECLS

#endif
