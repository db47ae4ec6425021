// Building blocks of the principal-component analysis and the symmetric eigen solver.
#ifndef MV_CORE_PCA_INTERNAL_H
#define MV_CORE_PCA_INTERNAL_H

#include <MV/matrix.h>

extern "C" {

// Eigen decomposition of the Gram matrix of X (the smaller of X*X^T and X^T*X)
// giving the unit eigenvectors of X^T*X as rows of evec; 0, or -1.
int mvMatrixPCACore(MVMatrix *x, MVMatrix *evec, MVVec *ev);
// mean[j] = mean of column j of X; 0, or -1.
int mvMatrixColumnMean(MVMatrix *x, MVVec *mean);
// Subtracts mean from every row of X; 0, or -1.
int mvMatrixSubtractMean(MVMatrix *x, MVVec *mean);
// G = X*X^T (rows x rows); 0, or -1.
int mvMatrixGramRows(MVMatrix *x, MVMatrix *g);
// G = X^T*X (cols x cols); 0, or -1.
int mvMatrixGramCols(MVMatrix *x, MVMatrix *g);
// Rows of evec = unit eigenvectors of X^T*X from the eigenvectors U (rows) of X*X^T
// and their eigenvalues ev; eigenvalues below 1e-16 and all after them become 0.
int mvMatrixEigenvecFromGram(MVMatrix *x, MVMatrix *u, MVMatrix *evec, MVVec *ev);
// Eigenvalues of the symmetric a into d, descending; row i of a becomes the unit
// eigenvector of d[i]. 0, or -1.
int mvMatrixSymEigen(MVMatrix *a, MVVec *d);

} // extern "C"

#endif
