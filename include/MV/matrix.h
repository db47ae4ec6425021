/* Heap matrices and vectors, principal components and eigen decomposition. */
#ifndef MV_MATRIX_H
#define MV_MATRIX_H

#include <MV/config.h>

MV_BEGIN_DECLS

/* Row-major matrix; made by mvMatrixAlloc and companions, owned by the caller. */
typedef struct {
    double *values;
    int rows;
    int cols;
} MVMatrix;

/* Vector; made by mvVecAlloc, owned by the caller. */
typedef struct {
    double *values;
    int len;
} MVVec;

/* ---- Matrix library ---- */

/* ---- Vectors, principal components and eigen decomposition ---- */

MV_END_DECLS

#endif
