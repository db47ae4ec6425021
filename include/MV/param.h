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
/* Installs a copy of the record as the library's camera; returns 0. */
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

MV_END_DECLS

#endif
