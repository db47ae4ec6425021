// The symmetric eigen solver behind the principal-component analysis.
#ifndef MV_CORE_PCA_INTERNAL_H
#define MV_CORE_PCA_INTERNAL_H

#include <MV/matrix.h>

extern "C" {

// Eigenvalues of the symmetric a into d, descending; row i of a becomes the unit
// eigenvector of d[i]. 0, or -1.
int mvMatrixSymEigen(MVMatrix *a, MVVec *d);

} // extern "C"

#endif
