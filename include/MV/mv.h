/* Core tracking library: marker detection, identification and pose. */
#ifndef MV_MV_H
#define MV_MV_H

#include <MV/config.h>
#include <MV/frame_limits.h>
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

/* Candidate squares of the labeled regions (tables of mvLabeling): regions within the area
 * limits, clear of the frame edge, whose border splits into four straight runs. Writes the
 * count (0 to MV_MAX_MARKERS) to marker_num and returns the library's candidate array. */
MV_API MVMarkerInfo2 *mvDetectMarker2(int16_t *limage, int label_num, int *label_ref, int *warea,
                                      double *wpos, int *wclip, int area_max, int area_min,
                                      double factor, int *marker_num);
/* Traces the border of final label `label` (clip: its min x, max x, min y, max y) into the
 * candidate's contour. Returns 0, -1 on failure. */
MV_API int mvGetContour(int16_t *limage, int *label_ref, int label, int clip[4],
                        MVMarkerInfo2 *marker_info2);

/* ---- Edge lines and marker info ---- */

/* Fits the edge lines and corners of each candidate and identifies it.
 * marker_num: number of candidates in, number of records out (candidates
 * whose lines cannot be fitted are left out). Returns the library's record
 * array (valid until the next call that writes it), never NULL. */
MV_API MVMarkerInfo *mvGetMarkerInfo(const unsigned char *image, MVMarkerInfo2 *marker_info2,
                                     int *marker_num);
/* The same for one image of a stereo pair: side non-zero for the left image
 * (sharing the array of mvGetMarkerInfo), 0 for the right one. */
MV_API MVMarkerInfo *mvsGetMarkerInfo(const unsigned char *image, MVMarkerInfo2 *marker_info2,
                                      int *marker_num, int side);
/* Fits the four edge lines (a*x + b*y + c = 0, (a, b) of unit length) and the
 * four corners of a border chain with corner indices vertex[0..4], in ideal
 * image coordinates of the installed camera. contour_len is not used.
 * Returns 0, or -1 when an edge is too short or two neighbouring lines are
 * parallel (line and v may then hold partial results). */
MV_API int mvGetLine(const int *x_coord, const int *y_coord, int contour_len, const int vertex[5],
                     double line[4][3], double v[4][2]);
/* The same with the distortion of the left (side non-zero) or right (side 0)
 * camera of the installed stereo pair. */
MV_API int mvsGetLine(const int *x_coord, const int *y_coord, int contour_len, const int vertex[5],
                      double line[4][3], double v[4][2], int side);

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

/* Detects the markers of a frame at a binarisation threshold. The full form
 * steadies identifications with the markers of the last frames and reports a
 * lost marker, as last seen, for two more frames. On success *marker_info
 * receives the library's record array (valid until the next detection) and
 * *marker_num the number of records; returns 0, or -1 when labeling fails (a
 * frame larger than MV/frame_limits.h allows, or too many dark regions;
 * *marker_num is then 0 and *marker_info not written). */
MV_API int mvDetectMarker(const unsigned char *image, int thresh, MVMarkerInfo **marker_info,
                          int *marker_num);
/* The same without frame history. */
MV_API int mvDetectMarkerLite(const unsigned char *image, int thresh, MVMarkerInfo **marker_info,
                              int *marker_num);
/* Stereo forms: side 1 for the left image, 0 for the right; the full form
 * keeps one history per side. */
MV_API int mvsDetectMarker(const unsigned char *image, int thresh, MVMarkerInfo **marker_info,
                           int *marker_num, int side);
MV_API int mvsDetectMarkerLite(const unsigned char *image, int thresh, MVMarkerInfo **marker_info,
                               int *marker_num, int side);

/* ---- Rotation angles and angle-search refinement ---- */

/* The angles a, b, c (radians) of rot = Rz(a) * Ry(b) * Rz(c - a); clamps
 * rot[2][2] to [-1, 1] in place. Returns 0. */
MV_API int mvGetAngle(double rot[3][3], double *wa, double *wb, double *wc);
/* The rotation of the angles a, b, c. Returns 0. */
MV_API int mvGetRot(double a, double b, double c, double rot[3][3]);
/* ret = Q * [rotation of a, b, c | trans], where Q is cpara, or, with an extra
 * transform trans2, the left 3x3 block of cpara times trans2. Returns 0. */
MV_API int mvGetNewMatrix(double a, double b, double c, double trans[3], double trans2[3][4],
                          double cpara[3][4], double ret[3][4]);
/* Refines rot for the fixed translation trans so that the model points
 * project onto the targets; returns the mean squared reprojection error
 * (pixels^2) of the refined rotation. num must be at least 1. */
MV_API double mvModifyMatrix(double rot[3][3], double trans[3], double cpara[3][4],
                             double vertex[][3], double pos2d[][2], int num);
/* The same over both images of the installed stereo pair sparam (trans in
 * left-camera coordinates); the error is the mean over all points. */
MV_API double mvsModifyMatrix(double rot[3][3], double trans[3], MVSParam *sparam,
                              double pos3dL[][3], double pos2dL[][2], int numL, double pos3dR[][3],
                              double pos2dR[][2], int numR);

/* ---- Initial rotation from edge lines ---- */

/* Start rotation of a marker from its edge lines and corners. Returns 0, or
 * -1 when the geometry is degenerate (rot is then not written). */
MV_API int mvGetInitRot(MVMarkerInfo *marker_info, double cpara[3][4], double rot[3][3]);

/* ---- Marker pose estimation ---- */

/* Most points one fit takes. */
#define MV_MAX_POSE_POINTS 500

/* 1 (the default): fit to the observed (distorted) positions of the given
 * image points; any other value: fit to the points as given. */
MV_API extern int mvFittingMode;

/* Pose of a square marker of side width centred on center in its plane Z = 0,
 * with the installed camera. Returns the mean squared reprojection error
 * (pixels^2), or -1.0 when no pose can be found (conv is then not written). */
MV_API double mvGetTransMat(MVMarkerInfo *marker_info, double center[2], double width,
                            double conv[3][4]);
/* One fit of num planar model points (Z = 0) from the start rotation rot
 * (refined in place), with the installed camera. */
MV_API double mvGetTransMat2(double rot[3][3], double ppos2d[][2], double ppos3d[][2], int num,
                             double conv[3][4]);
/* The same with the given distortion factors and camera matrix. */
MV_API double mvGetTransMat3(double rot[3][3], double ppos2d[][2], double ppos3d[][2], int num,
                             double conv[3][4], double *dist_factor, double cpara[3][4]);
/* One fit of num three-dimensional model points, with the installed camera. */
MV_API double mvGetTransMat4(double rot[3][3], double ppos2d[][2], double ppos3d[][3], int num,
                             double conv[3][4]);
/* The same with the given distortion factors and camera matrix.
 * The general fits return -1.0, writing neither rot nor conv, for fewer than 2
 * or more than MV_MAX_POSE_POINTS points and for a singular system. */
MV_API double mvGetTransMat5(double rot[3][3], double ppos2d[][2], double ppos3d[][3], int num,
                             double conv[3][4], double *dist_factor, double cpara[3][4]);

/* ---- Continuous pose ---- */

/* Pose of a marker seen in the previous frame, fitted from the rotation of
 * prev_conv (which may be conv itself); when that error is above 1.0 the
 * one-shot estimate replaces it if strictly better. Returns the error, or -1.0
 * when the one-shot estimate failed (conv then keeps the continuous pose). */
MV_API double mvGetTransMatCont(MVMarkerInfo *marker_info, double prev_conv[3][4], double center[2],
                                double width, double conv[3][4]);

/* ---- Pattern file writer ---- */

/* Writes the pattern file of a marker found by the latest detection, sampled
 * in the given frame (the frame of that detection). Returns 0, or -1 when the
 * marker is not among the latest candidates or the file cannot be written. */
MV_API int mvSavePatt(const unsigned char *image, const MVMarkerInfo *marker_info,
                      const char *filename);

MV_END_DECLS

#endif
