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

/* Allocation: each returns a new matrix owned by the caller, or NULL. */
MV_API MVMatrix *mvMatrixAlloc(int rows, int cols);
MV_API MVMatrix *mvMatrixAllocDup(MVMatrix *source);
MV_API MVMatrix *mvMatrixAllocInv(MVMatrix *source);
MV_API MVMatrix *mvMatrixAllocMul(MVMatrix *a, MVMatrix *b);
MV_API MVMatrix *mvMatrixAllocTrans(MVMatrix *source);
MV_API MVMatrix *mvMatrixAllocUnit(int dim);
/* Releases a matrix made by the allocation functions; returns 0. */
MV_API int mvMatrixFree(MVMatrix *m);

/* Operations into a caller's matrix (never the same as an operand):
 * 0 on success, -1 on a size mismatch (nothing written) or a singular matrix. */
MV_API int mvMatrixDup(MVMatrix *dest, MVMatrix *source);
MV_API int mvMatrixInv(MVMatrix *dest, MVMatrix *source);
MV_API int mvMatrixMul(MVMatrix *dest, MVMatrix *a, MVMatrix *b);
MV_API int mvMatrixSelfInv(MVMatrix *m);
MV_API int mvMatrixTrans(MVMatrix *dest, MVMatrix *source);
MV_API int mvMatrixUnit(MVMatrix *m);
/* Determinant; 0.0 for a non-square matrix. Overwrites m's elements. */
MV_API double mvMatrixDet(MVMatrix *m);
/* Prints m on standard output; returns 0. */
MV_API int mvMatrixDisp(MVMatrix *m);

/* ---- Vectors, principal components and eigen decomposition ---- */

/* New vector of len (uninitialised) elements, owned by the caller; NULL on failure. */
MV_API MVVec *mvVecAlloc(int len);
/* Releases a vector made by mvVecAlloc; returns 0. */
MV_API int mvVecFree(MVVec *v);
/* Prints v on standard output; 0, or -1 for NULL. */
MV_API int mvVecDisp(MVVec *v);
/* Sum of x[i]*y[i]. Ends the process (exit code 1) when the lengths differ. */
MV_API double mvVecInnerproduct(MVVec *x, MVVec *y);
/* Turns x into a Householder reflector vector in place; returns minus its signed norm. */
MV_API double mvVecHousehold(MVVec *x);
/* Tridiagonalises the symmetric n x n matrix a (upper triangle read): diagonal into
 * d (n), off-diagonal into e (n-1), a replaced by the transform; 0, or -1. */
MV_API int mvVecTridiagonalize(MVMatrix *a, MVVec *d, MVVec *e);
/* Principal components of the rows of input (m x c) around their mean: evec
 * (k x c, k = min(m, c)) holds unit eigenvectors as rows, ev (k) the eigenvalues
 * as fractions of the total, mean (c) the column means; 0, or -1. */
MV_API int mvMatrixPCA(MVMatrix *input, MVMatrix *evec, MVVec *ev, MVVec *mean);
/* As mvMatrixPCA without centring and scaling. */
MV_API int mvMatrixPCA2(MVMatrix *input, MVMatrix *evec, MVVec *ev);

MV_END_DECLS

#endif
