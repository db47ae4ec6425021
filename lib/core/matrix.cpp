// Dense matrices of doubles: allocation, copy, product, transpose, identity,
// inversion, determinant and a console dump.
#include <MV/matrix.h>

#include "matrix_internal.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Gauss-Jordan inversion with row pivoting. row_len is the distance between row starts in doubles,
// so a may be a block of a wider matrix. Returns a, or nullptr when n is out of range or a pivot
// is too small; in the latter case a may already be partly transformed.
double *mvMatrixInvertInPlace(double *a, int n, int row_len)
{
    if (n <= 0 || n > MV_MATRIX_INV_MAX_DIM) return nullptr;
    if (n == 1) {
        a[0] = 1.0 / a[0];
        return a;
    }

    // nos[i] is the original index of the row now at place i; its fixed size is the reason for the
    // upper limit on n.
    int nos[MV_MATRIX_INV_MAX_DIM];
    for (int i = 0; i < n; i++) nos[i] = i;

    // Compact Gauss-Jordan: every step shifts the working columns one place to
    // the left and appends the new column of the inverse at the right, so the
    // pivot column is always column 0.
    for (int i = 0; i < n; i++) {
        int ip = i;
        double p = 0.0;
        // Rows above i have already served as pivot rows, so only the rest are candidates.
        for (int r = i; r < n; r++) {
            double v = std::fabs(a[r * row_len]);
            if (p < v) {
                p = v;
                ip = r;
            }
        }
        // The limit is absolute, not relative to the entries: a 2x2 diagonal matrix of 1e-11 is
        // refused as singular.
        if (p <= 1.0e-10) return nullptr;

        int t = nos[i];
        nos[i] = nos[ip];
        nos[ip] = t;
        if (ip != i) {
            double *ri = a + i * row_len;
            double *rp = a + ip * row_len;
            // The whole row moves, including the columns of the inverse built so far.
            for (int c = 0; c < n; c++) {
                double w = ri[c];
                ri[c] = rp[c];
                rp[c] = w;
            }
        }

        double *pr = a + i * row_len;
        // The pivot is saved first because the shift overwrites pr[0] at once; f below is saved
        // for the same reason.
        double w = pr[0];
        for (int c = 1; c < n; c++) pr[c - 1] = pr[c] / w;
        pr[n - 1] = 1.0 / w;

        for (int r = 0; r < n; r++) {
            if (r == i) continue;
            double *row = a + r * row_len;
            double f = row[0];
            for (int c = 1; c < n; c++) row[c - 1] = row[c] - f * pr[c - 1];
            row[n - 1] = -f * pr[n - 1];
        }
    }

    // Undo the permutation that the row exchanges left on the columns.
    for (int j = 0; j < n; j++) {
        // For rows (2, 1) and (4, 3) the loop above leaves (-0.5, 1.5) and (1, -2) with nos = {1,
        // 0}. Exchanging the two columns gives the inverse, (1.5, -0.5) and (-2, 1).
        int k = j;
        while (k < n && nos[k] != j) k++;
        // The column moved from j to k keeps its tag; nos[j] is not read again.
        nos[k] = nos[j];
        for (int r = 0; r < n; r++) {
            double *row = a + r * row_len;
            double w = row[k];
            row[k] = row[j];
            row[j] = w;
        }
    }
    return a;
}

// Reduces a to triangular form and multiplies the diagonal, overwriting a. Rows (2, 1) and (4, 3)
// are exchanged once, leaving the diagonal 4, -0.5; the product -2 changes sign to 2.
double mvMatrixDetInPlace(double *a, int n, int row_len)
{
    int exchanges = 0;
    for (int i = 0; i < n - 1; i++) {
        int b = i;
        for (int k = i + 1; k < n; k++) {
            if (std::fabs(a[k * row_len + i]) > std::fabs(a[b * row_len + i])) b = k;
        }
        if (b != i) {
            // Columns left of i are already eliminated and are not read again, so they need no
            // exchange.
            for (int l = i; l < n; l++) {
                double w = a[i * row_len + l];
                a[i * row_len + l] = a[b * row_len + l];
                a[b * row_len + l] = w;
            }
            exchanges++;
        }
        for (int k = i + 1; k < n; k++) {
            double f = a[k * row_len + i] / a[i * row_len + i];
            // Column i below the pivot keeps its old values instead of being set to zero, as only
            // the diagonal and what lies right of it are still used.
            for (int l = i + 1; l < n; l++) a[k * row_len + l] -= a[i * row_len + l] * f;
        }
    }
    double det = 1.0;
    for (int i = 0; i < n; i++) det *= a[i * row_len + i];
    for (int i = 0; i < exchanges; i++) det *= -1.0;
    return det;
}

namespace {

// A new rows x cols matrix filled by `fill` (one of the operations into a
// caller's matrix); nullptr, with nothing left allocated, when either fails.
template <typename Fill> MVMatrix *allocFilled(int rows, int cols, Fill fill)
{
    MVMatrix *m = mvMatrixAlloc(rows, cols);
    if (m == nullptr) return nullptr;
    if (fill(m) < 0) {
        mvMatrixFree(m);
        return nullptr;
    }
    return m;
}

} // namespace

extern "C" {

// The entries are left uninitialised. The caller releases the result with mvMatrixFree.
MV_API MVMatrix *mvMatrixAlloc(int rows, int cols)
{
    if (rows < 0 || cols < 0) return nullptr;
    size_t count = (size_t)rows * (size_t)cols;
    // Keeps the byte count passed to malloc from wrapping around.
    if (count > SIZE_MAX / sizeof(double)) return nullptr;
    MVMatrix *m = (MVMatrix *)std::malloc(sizeof(MVMatrix));
    if (m == nullptr) return nullptr;
    // malloc(0) may return a null pointer, which would look like a failure, so an empty matrix
    // still gets one element.
    m->values = (double *)std::malloc((count ? count : 1) * sizeof(double));
    if (m->values == nullptr) {
        std::free(m);
        return nullptr;
    }
    m->rows = rows;
    m->cols = cols;
    return m;
}

// m must be a non-null matrix from the allocating functions, as both the values and the struct are
// freed.
MV_API int mvMatrixFree(MVMatrix *m)
{
    std::free(m->values);
    std::free(m);
    return 0;
}

MV_API int mvMatrixDup(MVMatrix *dest, MVMatrix *source)
{
    if (dest->rows != source->rows || dest->cols != source->cols) return -1;
    int count = source->rows * source->cols;
    for (int i = 0; i < count; i++) dest->values[i] = source->values[i];
    return 0;
}

// dest must not share storage with a or b: its entries are cleared and summed while the operands
// are still being read.
MV_API int mvMatrixMul(MVMatrix *dest, MVMatrix *a, MVMatrix *b)
{
    if (a->cols != b->rows || dest->rows != a->rows || dest->cols != b->cols) return -1;
    for (int r = 0; r < a->rows; r++) {
        for (int c = 0; c < b->cols; c++) {
            double *d = &dest->values[r * dest->cols + c];
            *d = 0.0;
            for (int k = 0; k < a->cols; k++) {
                *d += a->values[r * a->cols + k] * b->values[k * b->cols + c];
            }
        }
    }
    return 0;
}

// dest needs its own storage here too, even for a square matrix, since entries are copied one way
// and not exchanged.
MV_API int mvMatrixTrans(MVMatrix *dest, MVMatrix *source)
{
    if (dest->rows != source->cols || dest->cols != source->rows) return -1;
    for (int r = 0; r < dest->rows; r++) {
        for (int c = 0; c < dest->cols; c++) {
            dest->values[r * dest->cols + c] = source->values[c * source->cols + r];
        }
    }
    return 0;
}

MV_API int mvMatrixUnit(MVMatrix *m)
{
    if (m->rows != m->cols) return -1;
    for (int r = 0; r < m->rows; r++) {
        for (int c = 0; c < m->cols; c++) m->values[r * m->cols + c] = (r == c) ? 1.0 : 0.0;
    }
    return 0;
}

// Replaces m by its inverse; after a failed pivot test the old values may be gone.
MV_API int mvMatrixSelfInv(MVMatrix *m)
{
    if (m->rows != m->cols) return -1;
    if (mvMatrixInvertInPlace(m->values, m->rows, m->rows) == nullptr) return -1;
    return 0;
}

// Works on the copy in dest, so source is preserved as long as the two have separate storage.
MV_API int mvMatrixInv(MVMatrix *dest, MVMatrix *source)
{
    if (mvMatrixDup(dest, source) < 0) return -1;
    return mvMatrixSelfInv(dest);
}

// The elimination runs on m itself, so its values are lost; duplicate the matrix first if they are
// still needed. A matrix that is not square yields 0.0, the same as a singular one can.
MV_API double mvMatrixDet(MVMatrix *m)
{
    if (m->rows != m->cols) return 0.0;
    return mvMatrixDetInPlace(m->values, m->rows, m->rows);
}

MV_API MVMatrix *mvMatrixAllocDup(MVMatrix *source)
{
    return allocFilled(source->rows, source->cols,
                       [source](MVMatrix *m) { return mvMatrixDup(m, source); });
}

MV_API MVMatrix *mvMatrixAllocInv(MVMatrix *source)
{
    // Sized rows x rows, so a source that is not square fails the shape check in mvMatrixDup and
    // gives nullptr.
    return allocFilled(source->rows, source->rows,
                       [source](MVMatrix *m) { return mvMatrixInv(m, source); });
}

MV_API MVMatrix *mvMatrixAllocMul(MVMatrix *a, MVMatrix *b)
{
    // If the inner dimensions differ, mvMatrixMul refuses and the new matrix is freed again.
    return allocFilled(a->rows, b->cols, [a, b](MVMatrix *m) { return mvMatrixMul(m, a, b); });
}

MV_API MVMatrix *mvMatrixAllocTrans(MVMatrix *source)
{
    return allocFilled(source->cols, source->rows,
                       [source](MVMatrix *m) { return mvMatrixTrans(m, source); });
}

MV_API MVMatrix *mvMatrixAllocUnit(int dim)
{
    return allocFilled(dim, dim, mvMatrixUnit);
}

MV_API int mvMatrixDisp(MVMatrix *m)
{
    std::printf(" === matrix (%d,%d) ===\n", m->rows, m->cols);
    for (int r = 0; r < m->rows; r++) {
        std::printf(" |");
        for (int c = 0; c < m->cols; c++) std::printf(" %10g", m->values[r * m->cols + c]);
        std::printf(" |\n");
    }
    std::printf(" ======================\n");
    return 0;
}

} // extern "C"
