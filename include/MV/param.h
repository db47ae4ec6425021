/* Camera parameter records, their file, and the camera model. */
#ifndef MV_PARAM_H
#define MV_PARAM_H

#include <MV/config.h>
#include <stdint.h>

MV_BEGIN_DECLS

/* One calibrated camera. */
typedef struct {
    int32_t xsize;
    int32_t ysize;
    double mat[3][4];
    double dist_factor[4]; /* x0, y0, f, s */
} MVParam;

/* A calibrated stereo pair. */
typedef struct {
    int32_t xsize;
    int32_t ysize;
    double matL[3][4];
    double matR[3][4];
    double matL2R[3][4];
    double dist_factorL[4];
    double dist_factorR[4];
} MVSParam;

/* ---- Camera parameter record and file ---- */

/* Reads num records (the first is param, the others follow as further
 * MVParam pointers) from a camera parameter file; 0, or -1. */
MV_API int mvParamLoad(const char *filename, int num, MVParam *param, ...);
/* Writes num records to a new camera parameter file; 0, or -1. */
MV_API int mvParamSave(const char *filename, int num, MVParam *param, ...);
MV_API int mvsParamLoad(const char *filename, MVSParam *sparam);
MV_API int mvsParamSave(const char *filename, MVSParam *sparam);
/* Rescales source to a new width (the height is stored only); returns 0. */
MV_API int mvParamChangeSize(MVParam *source, int xsize, int ysize, MVParam *newparam);
MV_API int mvsParamChangeSize(MVSParam *source, int xsize, int ysize, MVSParam *newparam);
/* Installs a copy of the record as the library's camera; returns 0. The stereo
 * form also sets mvsMatR2L to the inverse of matL2R, or to zero when matL2R
 * cannot be inverted. */
MV_API int mvInitCparam(MVParam *param);
MV_API int mvsInitCparam(MVSParam *sparam);
/* Prints the record on standard output; returns 0. */
MV_API int mvParamDisp(MVParam *param);
MV_API int mvsParamDisp(MVSParam *sparam);

/* The installed camera (zero until the first installation). */
MV_API extern MVParam mvParam;
MV_API extern MVSParam mvsParam;
MV_API extern double mvsMatR2L[3][4];
MV_API extern int mvImXsize;
MV_API extern int mvImYsize;

/* ---- Camera model: lens distortion, decomposition and fitting ---- */

/* Distortion factors are four doubles x0, y0, f, s (as dist_factor). */
/* Observed (as in the frame) to ideal (distortion-free) image position; returns 0. */
MV_API int mvParamObserv2Ideal(const double dist_factor[4], double ox, double oy, double *ix,
                               double *iy);
/* Ideal to observed image position; returns 0. */
MV_API int mvParamIdeal2Observ(const double dist_factor[4], double ix, double iy, double *ox,
                               double *oy);
/* Splits source->mat into an intrinsic matrix (param->mat) and a pose trans;
 * size and distortion factors are copied. Returns 0. */
MV_API int mvParamDecomp(MVParam *source, MVParam *param, double trans[3][4]);
/* Splits a camera matrix into an upper-triangular intrinsic matrix cpara
 * ([2][2] = 1, fourth column 0) and a pose trans with non-negative z; returns 0. */
MV_API int mvParamDecompMat(double source[3][4], double cpara[3][4], double trans[3][4]);
/* Intrinsics of two camera matrices and the left-to-right transform; 0, or -1. */
MV_API int mvsParamGetMat(double matL[3][4], double matR[3][4], double cparaL[3][4],
                          double cparaR[3][4], double matL2R[3][4]);
/* Least-squares camera matrix ([2][3] fixed to 100) from 6 to 1000 pairs of world
 * points and ideal image points; 0, or -1 (mat untouched). */
MV_API int mvParamGet(double global[][3], double screen[][2], int num, double mat[3][4]);

MV_END_DECLS

#endif
