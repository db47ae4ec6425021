// Vectors, Householder tridiagonalisation, the symmetric eigen solver (shifted
// implicit QR) and principal-component analysis of the rows of a matrix.
#include <MV/matrix.h>

#include "pca_internal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Finds the principal axes of the rows of a matrix through the eigenvectors of a Gram matrix. The
// public PCA calls work on a duplicate of the input, and the core builds whichever of X*X^T and
// X^T*X is smaller. That matrix is reduced in place to tridiagonal form and then rotated towards
// diagonal form, while its own storage turns into eigenvectors held in rows. Eigenvalues leave the
// solver in descending order, which lets the later steps stop at the first negligible one. Last,
// the eigenvalues are divided by their sum.
const double kEigenZero = 1e-16; // eigenvalues below count as zero
// Relative to the two neighbouring diagonal elements: between 3 and 1, a coupling of up to 4e-6 is
// negligible.
const double kCoupling = 1e-6;   // relative size of a negligible off-diagonal element
const int kMaxSweeps = 100;

} // namespace

extern "C" {

// The elements start uninitialised. Length 0 still gets room for one double, because malloc(0) may
// return null and would then look like a failure.
MV_API MVVec *mvVecAlloc(int len)
{
    if (len < 0) return nullptr;
    MVVec *v = (MVVec *)std::malloc(sizeof(MVVec));
    if (v == nullptr) return nullptr;
    v->values = (double *)std::malloc((len ? (size_t)len : 1) * sizeof(double));
    if (v->values == nullptr) {
        std::free(v);
        return nullptr;
    }
    v->len = len;
    return v;
}

// v must be non-null and come from mvVecAlloc. The stack-built views used below borrow storage
// from a matrix row or another vector and must not be passed here.
MV_API int mvVecFree(MVVec *v)
{
    std::free(v->values);
    std::free(v);
    return 0;
}

MV_API int mvVecDisp(MVVec *v)
{
    if (v == nullptr) return -1;
    std::printf(" === vector (%d) ===\n", v->len);
    std::printf(" |");
    for (int i = 0; i < v->len; i++) std::printf(" %10g", v->values[i]);
    std::printf(" |\n");
    std::printf(" ===================\n");
    return 0;
}

// Has no error return: unequal lengths end the process with code 1.
MV_API double mvVecInnerproduct(MVVec *x, MVVec *y)
{
    if (x->len != y->len) std::exit(1);
    double s = 0.0;
    for (int i = 0; i < x->len; i++) s += x->values[i] * y->values[i];
    return s;
}

// Turns x into the vector v of the reflection I - v*v^T, scaled so that v.v = 2, and returns the
// first element that the reflected x would have; its others would be 0. For (3, 4), s = 5, v = (8,
// 4)/sqrt(40) and the result is -5. A zero vector stays unchanged and gives zero.
MV_API double mvVecHousehold(MVVec *x)
{
    double s = std::sqrt(mvVecInnerproduct(x, x));
    if (s != 0.0) {
        // s takes the sign of the first element, so the addition below cannot cancel digits.
        if (x->values[0] < 0) s = -s;
        x->values[0] += s;
        double t = 1.0 / std::sqrt(s * x->values[0]);
        for (int i = 0; i < x->len; i++) x->values[i] *= t;
    }
    return -s;
}

// Reduces symmetric a to diagonal d and off-diagonal e (one shorter than d), reading just the
// upper triangle. On return the rows of a hold the orthonormal basis of the reduction. Until then,
// row k right of the diagonal stores reflection vector k.
MV_API int mvVecTridiagonalize(MVMatrix *a, MVVec *d, MVVec *e)
{
    const int n = a->rows;
    if (a->cols != n || d->len != n || e->len + 1 != n) return -1;
    double *A = a->values;
    double *D = d->values;
    double *E = e->values;

    for (int k = 0; k < n - 2; k++) {
        double *v = &A[k * n];
        D[k] = v[k];
        MVVec wv1 = {&v[k + 1], n - k - 1};
        E[k] = mvVecHousehold(&wv1);
        // Nothing to eliminate: v is all zeros, so the final accumulation leaves the basis
        // unchanged for this k as well.
        if (E[k] == 0.0) continue;

        // D[k+1..] serves as scratch for the product of the remaining block and v. The sum is
        // split at i to fetch elements below the diagonal from their mirror above it.
        for (int i = k + 1; i < n; i++) {
            double s = 0.0;
            for (int j = k + 1; j < i; j++) s += A[j * n + i] * v[j];
            for (int j = i; j < n; j++) s += A[i * n + j] * v[j];
            D[i] = s;
        }
        MVVec wv2 = {&D[k + 1], n - k - 1};
        double t = mvVecInnerproduct(&wv1, &wv2) / 2.0;
        // Rank-two update A -= v*w^T + w*v^T with w = D - t*v. Going downwards matters: row i
        // needs D[j] for j >= i, and these have already been corrected.
        for (int i = n - 1; i > k; i--) {
            double p = v[i];
            D[i] -= t * p;
            double q = D[i];
            for (int j = i; j < n; j++) A[i * n + j] -= p * D[j] + q * v[j];
        }
    }

    if (n >= 2) {
        D[n - 2] = A[(n - 2) * n + (n - 2)];
        E[n - 2] = A[(n - 2) * n + (n - 1)];
    }
    if (n >= 1) D[n - 1] = A[(n - 1) * n + (n - 1)];

    // Builds the basis backwards, so that each reflection is applied to the finished rows below
    // before its own row, which stores v, is overwritten with a unit row.
    for (int k = n - 1; k >= 0; k--) {
        double *v = &A[k * n];
        if (k < n - 2) {
            for (int i = k + 1; i < n; i++) {
                MVVec wv1 = {&v[k + 1], n - k - 1};
                MVVec wv2 = {&A[i * n + k + 1], n - k - 1};
                double t = mvVecInnerproduct(&wv1, &wv2);
                for (int j = k + 1; j < n; j++) A[i * n + j] -= t * v[j];
            }
        }
        for (int i = 0; i < n; i++) v[i] = 0.0;
        v[k] = 1.0;
    }
    return 0;
}

} // extern "C"

int mvMatrixSymEigen(MVMatrix *a, MVVec *d)
{
    const int n = a->rows;
    if (a->cols != n || n < 2 || d->len != n) return -1;

    MVVec *work = mvVecAlloc(n);
    if (work == nullptr) return -1;
    // Shifted by one so that the n - 1 couplings land in elements 1 to n - 1.
    MVVec ev1 = {&work->values[1], n - 1};
    if (mvVecTridiagonalize(a, d, &ev1) < 0) {
        mvVecFree(work);
        return -1;
    }
    work->values[0] = 0.0;

    double *A = a->values;
    double *D = d->values;
    double *E = work->values; // E[j] couples D[j-1] and D[j]

    for (int h = n - 1; h > 0; h--) {
        // Finds the start of the coupled block ending at h. When E[h] is already negligible, j
        // stays at h and D[h] needs no sweeps.
        int j = h;
        while (j > 0 && std::fabs(E[j]) > kCoupling * (std::fabs(D[j - 1]) + std::fabs(D[j]))) j--;
        if (j == h) continue;

        for (int sweep = 0; sweep < kMaxSweeps; sweep++) {
            // The shift is the eigenvalue of the trailing 2 x 2 block nearer to D[h]; giving s the
            // sign of t keeps t + s from cancelling. With diagonals 2, 2 and coupling 1, w/(t + s)
            // = 1 and the shift is 1. A single rotation then yields 3 and 1 with coupling 0.
            double t = (D[h - 1] - D[h]) / 2.0;
            double w = E[h] * E[h];
            double s = std::sqrt(t * t + w);
            if (t < 0) s = -s;
            double x = D[j] - D[h] + w / (t + s);
            double y = E[j + 1];
            for (int k = j; k < h; k++) {
                double c;
                // Chooses c and s so that s*x + c*y = 0. Dividing by the larger magnitude keeps
                // the ratio within -1..1.
                if (std::fabs(x) >= std::fabs(y)) {
                    if (std::fabs(x) > kEigenZero) {
                        t = -y / x;
                        c = 1.0 / std::sqrt(t * t + 1.0);
                        s = t * c;
                    } else {
                        c = 1.0;
                        s = 0.0;
                    }
                } else {
                    t = -x / y;
                    s = 1.0 / std::sqrt(t * t + 1.0);
                    c = t * s;
                }
                t = D[k] - D[k + 1];
                // w moves from one diagonal element to the other, so their sum is preserved.
                w = s * (2.0 * c * E[k + 1] + t * s);
                D[k] -= w;
                D[k + 1] += w;
                if (k > j) E[k] = c * E[k] - s * y;
                E[k + 1] += s * (c * t - 2.0 * s * E[k + 1]);

                // The same rotation on the basis rows keeps them orthonormal and matched to D.
                double *rk = &A[k * n];
                double *rk1 = &A[(k + 1) * n];
                for (int i = 0; i < n; i++) {
                    double p = rk[i];
                    double q = rk1[i];
                    rk[i] = c * p - s * q;
                    rk1[i] = s * p + c * q;
                }
                // The rotation creates an element outside the tridiagonal band; it becomes y,
                // which the next rotation removes.
                if (k < h - 1) {
                    x = E[k + 1];
                    y = -s * E[k + 2];
                    E[k + 2] *= c;
                }
            }
            if (std::fabs(E[h]) <= kCoupling * (std::fabs(D[h - 1]) + std::fabs(D[h]))) break;
        }
    }

    for (int k = 0; k < n - 1; k++) {
        int best = k;
        double big = D[k];
        for (int i = k + 1; i < n; i++) {
            if (D[i] > big) {
                big = D[i];
                best = i;
            }
        }
        // Rows must move with their eigenvalues, or row i would no longer belong to D[i].
        if (best != k) {
            D[best] = D[k];
            D[k] = big;
            double *rk = &A[k * n];
            double *rb = &A[best * n];
            for (int i = 0; i < n; i++) {
                double t = rk[i];
                rk[i] = rb[i];
                rb[i] = t;
            }
        }
    }

    mvVecFree(work);
    return 0;
}

namespace {

// mean[j] = mean of column j of X; 0, or -1.
int mvMatrixColumnMean(MVMatrix *x, MVVec *mean)
{
    const int rows = x->rows, cols = x->cols;
    if (rows < 1 || cols < 1 || mean->len != cols) return -1;
    for (int j = 0; j < cols; j++) mean->values[j] = 0.0;
    for (int r = 0; r < rows; r++) {
        for (int j = 0; j < cols; j++) mean->values[j] += x->values[r * cols + j];
    }
    for (int j = 0; j < cols; j++) mean->values[j] /= rows;
    return 0;
}

// Subtracts mean from every row of X; 0, or -1.
int mvMatrixSubtractMean(MVMatrix *x, MVVec *mean)
{
    const int rows = x->rows, cols = x->cols;
    if (mean->len != cols) return -1;
    for (int r = 0; r < rows; r++) {
        for (int j = 0; j < cols; j++) x->values[r * cols + j] -= mean->values[j];
    }
    return 0;
}

// g (n x n) = products of the n vectors of x, each len long: vector i starts at
// element i * step and its elements are `stride` apart. Only the upper triangle
// is summed (shared index increasing), then mirrored.
void gram(const MVMatrix *x, MVMatrix *g, int n, int len, int step, int stride)
{
    for (int i = 0; i < n; i++) {
        for (int j = i; j < n; j++) {
            double s = 0.0;
            for (int r = 0; r < len; r++)
                s += x->values[i * step + r * stride] * x->values[j * step + r * stride];
            g->values[i * n + j] = s;
            g->values[j * n + i] = s;
        }
    }
}

// G = X*X^T (rows x rows); 0, or -1.
int mvMatrixGramRows(MVMatrix *x, MVMatrix *g)
{
    if (g->rows != x->rows || g->cols != x->rows) return -1;
    // For a 2 x 3 matrix, row 1 is read at elements 3, 4, 5; in the column variant below, column 1
    // is read at 1, 4.
    gram(x, g, x->rows, x->cols, x->cols, 1);
    return 0;
}

// G = X^T*X (cols x cols); 0, or -1.
int mvMatrixGramCols(MVMatrix *x, MVMatrix *g)
{
    if (g->rows != x->cols || g->cols != x->cols) return -1;
    gram(x, g, x->cols, x->rows, 1, x->cols);
    return 0;
}

// Eigenvalue i and all after it become 0, and so do their rows of evec.
void zeroFrom(int i, MVMatrix *evec, MVVec *ev)
{
    const int c = evec->cols;
    for (; i < ev->len; i++) {
        ev->values[i] = 0.0;
        for (int j = 0; j < c; j++) evec->values[i * c + j] = 0.0;
    }
}

// Rows of evec = unit eigenvectors of X^T*X from the eigenvectors U (rows) of X*X^T
// and their eigenvalues ev; eigenvalues below 1e-16 and all after them become 0.
int mvMatrixEigenvecFromGram(MVMatrix *x, MVMatrix *u, MVMatrix *evec, MVVec *ev)
{
    const int m = x->rows, c = x->cols;
    if (m < 1 || c < 1 || u->rows != m || u->cols != m || evec->rows != m || evec->cols != c ||
        ev->len != m)
        return -1;
    int i = 0;
    for (; i < m; i++) {
        if (ev->values[i] < kEigenZero) break; // not-a-number does not stop here
        // X^T*u has length sqrt(eigenvalue), so this makes it a unit vector: eigenvalue 4 gives
        // length 2 and scale 0.5.
        double scale = 1.0 / std::sqrt(std::fabs(ev->values[i]));
        for (int j = 0; j < c; j++) {
            double s = 0.0;
            for (int r = 0; r < m; r++) s += u->values[i * m + r] * x->values[r * c + j];
            evec->values[i * c + j] = s * scale;
        }
    }
    zeroFrom(i, evec, ev);
    return 0;
}

// A 5 x 3 input needs a 3 x 3 evec and 3 eigenvalues. The minimum of 2 in both directions also
// meets the solver's own lower limit.
bool pcaSizesOk(MVMatrix *input, MVMatrix *evec, MVVec *ev)
{
    const int m = input->rows, c = input->cols;
    const int k = (m < c) ? m : c;
    return m >= 2 && c >= 2 && evec->cols == c && evec->rows == k && ev->len == k;
}

// Makes the values shares of their total: 3 and 1 become 0.75 and 0.25.
void normaliseEigenvalues(MVVec *ev)
{
    double sum = 0.0;
    for (int i = 0; i < ev->len; i++) sum += ev->values[i];
    for (int i = 0; i < ev->len; i++) ev->values[i] /= sum;
}

// Eigen decomposition of the Gram matrix of X (the smaller of X*X^T and X^T*X)
// giving the unit eigenvectors of X^T*X as rows of evec; 0, or -1.
int mvMatrixPCACore(MVMatrix *x, MVMatrix *evec, MVVec *ev)
{
    if (!pcaSizesOk(x, evec, ev)) return -1;
    const int m = x->rows, c = x->cols;
    const int k = (m < c) ? m : c;

    MVMatrix *g = mvMatrixAlloc(k, k);
    if (g == nullptr) return -1;
    int status = (m < c) ? mvMatrixGramRows(x, g) : mvMatrixGramCols(x, g);
    if (status == 0) status = mvMatrixSymEigen(g, ev);
    if (status < 0) {
        mvMatrixFree(g);
        return -1;
    }

    if (m < c) {
        status = mvMatrixEigenvecFromGram(x, g, evec, ev);
    } else {
        // Here k equals c, so rows of g already are eigenvectors of X^T*X and need no conversion.
        int i = 0;
        for (; i < k; i++) {
            if (ev->values[i] < kEigenZero) break;
            for (int j = 0; j < c; j++) evec->values[i * c + j] = g->values[i * k + j];
        }
        zeroFrom(i, evec, ev);
    }
    mvMatrixFree(g);
    return status;
}

} // namespace

extern "C" {

MV_API int mvMatrixPCA(MVMatrix *input, MVMatrix *evec, MVVec *ev, MVVec *mean)
{
    if (!pcaSizesOk(input, evec, ev) || mean->len != input->cols) return -1;
    MVMatrix *work = mvMatrixAllocDup(input);
    if (work == nullptr) return -1;
    if (mvMatrixColumnMean(work, mean) < 0 || mvMatrixSubtractMean(work, mean) < 0) {
        mvMatrixFree(work);
        return -1;
    }
    // Makes X^T*X the covariance with divisor rows. The factor cancels when the eigenvalues are
    // normalised, but it does affect which of them fall below kEigenZero.
    const double root = std::sqrt((double)work->rows);
    for (int i = 0; i < work->rows * work->cols; i++) work->values[i] /= root;

    int status = mvMatrixPCACore(work, evec, ev);
    mvMatrixFree(work);
    normaliseEigenvalues(ev);
    return status;
}

// Neither centres nor scales the data, so the axes describe spread about the origin unless the
// caller has already subtracted the mean.
MV_API int mvMatrixPCA2(MVMatrix *input, MVMatrix *evec, MVVec *ev)
{
    if (!pcaSizesOk(input, evec, ev)) return -1;
    MVMatrix *work = mvMatrixAllocDup(input);
    if (work == nullptr) return -1;
    int status = mvMatrixPCACore(work, evec, ev);
    mvMatrixFree(work);
    normaliseEigenvalues(ev);
    return status;
}

} // extern "C"
