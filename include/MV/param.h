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

/* The installed camera (zero until the first installation). */
MV_API extern MVParam mvParam;
MV_API extern MVSParam mvsParam;
MV_API extern double mvsMatR2L[3][4];
MV_API extern int mvImXsize;
MV_API extern int mvImYsize;

/* ---- Camera model: lens distortion, decomposition and fitting ---- */

MV_END_DECLS

#endif
