// Element-array kernels behind the matrix inversion and determinant.
#ifndef MV_CORE_MATRIX_INTERNAL_H
#define MV_CORE_MATRIX_INTERNAL_H

// Largest dimension the in-place inversion accepts (size of its row-exchange table).
#define MV_MATRIX_INV_MAX_DIM 50

extern "C" {

// Inverts the n x n matrix stored at a with `row_len` elements between row starts.
// Returns a, or nullptr when n is 0, above MV_MATRIX_INV_MAX_DIM, or the matrix is
// singular (largest pivot at most 1e-10; a is then left partly transformed).
double *mvMatrixInvertInPlace(double *a, int n, int row_len);

// Determinant of the n x n matrix at a by Gaussian elimination; overwrites a.
double mvMatrixDetInPlace(double *a, int n, int row_len);

} // extern "C"

#endif
