// Vectors, Householder tridiagonalisation, symmetric eigen solver and PCA.
#include <MV/matrix.h>

#include "pca_internal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// Copies v in row-major order, so values[i * cols + j] is row i, column j. v must hold at least
// rows * cols numbers, as its length is not checked. The caller releases the result with
// mvMatrixFree.
MVMatrix *make(int rows, int cols, const std::vector<double> &v)
{
    MVMatrix *m = mvMatrixAlloc(rows, cols);
    for (int i = 0; i < rows * cols; i++) m->values[i] = v[i];
    return m;
}

// The length comes from v itself; the caller releases the result with mvVecFree.
MVVec *vec(const std::vector<double> &v)
{
    MVVec *x = mvVecAlloc((int)v.size());
    for (size_t i = 0; i < v.size(); i++) x->values[i] = v[i];
    return x;
}

// Draws only the diagonal and upper triangle and mirrors each draw, so both halves agree bit for
// bit; n = 3 takes 6 draws. The generator is taken by reference, so successive calls continue one
// repeatable sequence.
std::vector<double> randomSymmetric(int n, std::mt19937 &rng)
{
    std::uniform_real_distribution<double> u(-5, 5);
    std::vector<double> a(n * n);
    for (int i = 0; i < n; i++) {
        for (int j = i; j < n; j++) a[i * n + j] = a[j * n + i] = u(rng);
    }
    return a;
}

// Checks that the rows of q are orthonormal eigenvectors of a with eigenvalues d,
// descending. The solver stops when an off-diagonal element falls below 1e-6 of
// its neighbours, so the residual is of that relative size.
void expectEigenSystem(const std::vector<double> &a, int n, const MVMatrix *q, const MVVec *d,
                       double tol)
{
    for (int i = 0; i < n; i++) {
        // Equality is allowed because repeated eigenvalues such as 5, 5 are valid.
        if (i > 0) { EXPECT_GE(d->values[i - 1], d->values[i]); }
        for (int r = 0; r < n; r++) {
            double av = 0.0;
            // Row i of q is the eigenvector, so av is component r of a times that row.
            for (int c = 0; c < n; c++) av += a[r * n + c] * q->values[i * n + c];
            EXPECT_NEAR(av, d->values[i] * q->values[i * n + r], tol) << "eigenpair " << i;
        }
        for (int j = 0; j < n; j++) {
            double dot = 0.0;
            for (int c = 0; c < n; c++) dot += q->values[i * n + c] * q->values[j * n + c];
            // This bound ignores tol: the rows must be orthonormal to 1e-12 even where the eigen
            // equation holds more loosely. j == i checks unit length.
            EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-12);
        }
    }
}

} // namespace

TEST(Vector, HouseholderReflector)
{
    // The result has the length of x and the sign opposite to its first element: {3, 4} gives -5
    // and {-3, 4} gives 5. A first element of zero counts as positive, so {0, 2, 0, 0} gives -2.
    struct Case {
        std::vector<double> x;
        double result;
    } cases[] = {{{3, 4}, -5}, {{-3, 4}, 5}, {{0, 2, 0, 0}, -2}, {{1, -2, 2}, -3}};
    for (const Case &c : cases) {
        MVVec *x = vec(c.x);
        // The call overwrites x with the reflector v, so the checks below take the input from c.x.
        double r = mvVecHousehold(x);
        EXPECT_DOUBLE_EQ(r, c.result);
        // A squared length of 2 is what makes I - v v^T a reflection with no further scale factor.
        EXPECT_NEAR(mvVecInnerproduct(x, x), 2.0, 1e-14);
        // (I - v v^T) maps the input onto (result, 0, ...).
        double vx = 0.0;
        // vx is v^T times the input. For {3, 4}, v = (8, 4) / sqrt(40) and vx = sqrt(40), so the
        // image is (3 - 8, 4 - 4) = (-5, 0).
        for (size_t i = 0; i < c.x.size(); i++) vx += x->values[i] * c.x[i];
        for (size_t i = 0; i < c.x.size(); i++) {
            EXPECT_NEAR(c.x[i] - x->values[i] * vx, i == 0 ? c.result : 0.0, 1e-13);
        }
        mvVecFree(x);
    }
    MVVec *x = vec({3, 4});
    mvVecHousehold(x);
    // Input minus (result, 0) is (3 + 5, 4) = (8, 4), of squared length 80; dividing by sqrt(40)
    // brings that to 2.
    EXPECT_DOUBLE_EQ(x->values[0], 8.0 / std::sqrt(40.0));
    EXPECT_DOUBLE_EQ(x->values[1], 4.0 / std::sqrt(40.0));
    mvVecFree(x);

    // A zero vector has no direction to reflect: it stays zero and the result is negative zero.
    // EXPECT_EQ treats both zeros as equal, so the sign bit needs its own check.
    MVVec *z = vec({0, 0});
    double r = mvVecHousehold(z);
    EXPECT_EQ(r, 0.0);
    EXPECT_TRUE(std::signbit(r));
    EXPECT_EQ(z->values[0], 0.0);
    EXPECT_EQ(z->values[1], 0.0);
    mvVecFree(z);
}

TEST(Vector, InnerproductLengthMismatchEndsProcess)
{
    MVVec *a = vec({1, 2});
    MVVec *b = vec({3, 4, 5});
    EXPECT_DOUBLE_EQ(mvVecInnerproduct(a, a), 5.0);
    // The mismatch ends the process instead of returning an error. The death test runs the call in
    // a child process, so a and b are still valid here and are freed below.
    EXPECT_EXIT(mvVecInnerproduct(a, b), testing::ExitedWithCode(1), "");
    mvVecFree(a);
    mvVecFree(b);
}

TEST(Vector, DispAndNull)
{
    MVVec *v = vec({1, -0.25, 12345678});
    testing::internal::CaptureStdout();
    EXPECT_EQ(mvVecDisp(v), 0);
    // The null call reports -1 and prints nothing, since the expected text holds only the block
    // for v.
    EXPECT_EQ(mvVecDisp(nullptr), -1);
    std::fflush(stdout);
    // 12345678 has more than six significant digits, so it appears rounded in exponent form.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " === vector (3) ===\n"
                                                      " |          1      -0.25 1.23457e+07 |\n"
                                                      " ===================\n");
    mvVecFree(v);
    EXPECT_EQ(mvVecAlloc(-1), nullptr);
}

TEST(Tridiagonalize, TransformReducesTheMatrix)
{
    std::mt19937 rng(11);
    // n = 1 needs an e of length 0, and n = 2 is tridiagonal as it stands; from n = 3 on there are
    // elements to eliminate.
    for (int n : {1, 2, 3, 5, 8}) {
        std::vector<double> a0 = randomSymmetric(n, rng);
        MVMatrix *a = make(n, n, a0);
        MVVec *d = mvVecAlloc(n);
        MVVec *e = mvVecAlloc(n - 1);
        // a is replaced by the transform, which is why a0 is kept for the product below.
        ASSERT_EQ(mvVecTridiagonalize(a, d, e), 0) << n;
        // Q A Q^T with Q = the overwritten a is tridiagonal (d, e).
        for (int i = 0; i < n; i++) {
            for (int j = 0; j < n; j++) {
                double t = 0.0;
                for (int r = 0; r < n; r++) {
                    for (int c = 0; c < n; c++)
                        t += a->values[i * n + r] * a0[r * n + c] * a->values[j * n + c];
                }
                // want stays 0 for elements more than one place off the diagonal. e[i] couples i
                // and i + 1, so (1, 2) and (2, 1) both expect e[1].
                double want = 0.0;
                if (i == j) want = d->values[i];
                if (j == i + 1) want = e->values[i];
                if (i == j + 1) want = e->values[j];
                EXPECT_NEAR(t, want, 1e-11) << "n=" << n << " (" << i << "," << j << ")";
            }
        }
        mvMatrixFree(a);
        mvVecFree(d);
        mvVecFree(e);
    }

    MVMatrix *a = mvMatrixAllocUnit(3);
    MVVec *d3 = mvVecAlloc(3), *e3 = mvVecAlloc(3), *e2 = mvVecAlloc(2), *d2 = mvVecAlloc(2);
    // Order 3 needs d of length 3 and e of length 2. This call has e too long, the next has d too
    // short, and the last has fitting vectors but a matrix that is not square.
    EXPECT_EQ(mvVecTridiagonalize(a, d3, e3), -1);
    EXPECT_EQ(mvVecTridiagonalize(a, d2, e2), -1);
    MVMatrix *rect = mvMatrixAlloc(3, 2);
    EXPECT_EQ(mvVecTridiagonalize(rect, d3, e2), -1);
    for (MVVec *v : {d3, e3, e2, d2}) mvVecFree(v);
    mvMatrixFree(a);
    mvMatrixFree(rect);
}

TEST(SymEigen, KnownMatrices)
{
    // The eigenvalues are 2 + 1 and 2 - 1, with eigenvectors along (1, 1) and (1, -1).
    MVMatrix *a = make(2, 2, {2, 1, 1, 2});
    MVVec *d = mvVecAlloc(2);
    ASSERT_EQ(mvMatrixSymEigen(a, d), 0);
    EXPECT_NEAR(d->values[0], 3.0, 1e-12);
    EXPECT_NEAR(d->values[1], 1.0, 1e-12);
    const double h = std::sqrt(0.5);
    // An eigenvector's sign is arbitrary, so the size of one component is checked and then its
    // relation to the other.
    EXPECT_NEAR(std::fabs(a->values[0]), h, 1e-12);
    EXPECT_NEAR(a->values[0], a->values[1], 1e-12);
    EXPECT_NEAR(std::fabs(a->values[2]), h, 1e-12);
    EXPECT_NEAR(a->values[2], -a->values[3], 1e-12);
    mvMatrixFree(a);
    mvVecFree(d);

    // Already diagonal: no sweep, only the sort exchanges rows.
    MVMatrix *diag = make(3, 3, {1, 0, 0, 0, 3, 0, 0, 0, 2});
    MVVec *d3 = mvVecAlloc(3);
    ASSERT_EQ(mvMatrixSymEigen(diag, d3), 0);
    EXPECT_EQ(std::vector<double>(d3->values, d3->values + 3), (std::vector<double>{3, 2, 1}));
    // The eigenvalues 3, 2, 1 belong to axes 1, 2, 0, which puts the ones at 0 * 3 + 1 = 1, 1 * 3
    // + 2 = 5 and 2 * 3 + 0 = 6. Either sign passes.
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(std::fabs(diag->values[i]), (i == 1 || i == 5 || i == 6) ? 1.0 : 0.0) << i;
    mvMatrixFree(diag);

    // A 1 x 1 matrix is refused here, although mvVecTridiagonalize accepts order 1.
    MVMatrix *one = make(1, 1, {4});
    MVVec *d1 = mvVecAlloc(1);
    EXPECT_EQ(mvMatrixSymEigen(one, d1), -1);
    MVMatrix *sq = mvMatrixAllocUnit(3);
    MVVec *d2 = mvVecAlloc(2);
    EXPECT_EQ(mvMatrixSymEigen(sq, d2), -1);
    MVMatrix *rect = mvMatrixAlloc(3, 2);
    EXPECT_EQ(mvMatrixSymEigen(rect, d2), -1);
    mvMatrixFree(one);
    mvMatrixFree(sq);
    mvMatrixFree(rect);
    for (MVVec *v : {d1, d2, d3}) mvVecFree(v);
}

TEST(SymEigen, RandomAndRepeatedEigenvalues)
{
    std::mt19937 rng(5);
    std::vector<std::vector<double>> mats;
    std::vector<int> dims;
    for (int n : {2, 3, 4, 7, 12, 20}) {
        mats.push_back(randomSymmetric(n, rng));
        dims.push_back(n);
    }
    // Eigenvalues 5, 5, 1 (a repeated pair) and a rank-one matrix.
    mats.push_back(
        {11.0 / 3, 4.0 / 3, 4.0 / 3, 4.0 / 3, 11.0 / 3, -4.0 / 3, 4.0 / 3, -4.0 / 3, 11.0 / 3});
    dims.push_back(3);
    // This is the outer product of (1, 2, 3) with itself, with eigenvalues 14, 0, 0, so zero is
    // the repeated one.
    mats.push_back({1, 2, 3, 2, 4, 6, 3, 6, 9});
    dims.push_back(3);
    for (size_t t = 0; t < mats.size(); t++) {
        int n = dims[t];
        MVMatrix *a = make(n, n, mats[t]);
        MVVec *d = mvVecAlloc(n);
        ASSERT_EQ(mvMatrixSymEigen(a, d), 0);
        double trace = 0.0, sum = 0.0;
        for (int i = 0; i < n; i++) {
            trace += mats[t][i * n + i];
            sum += d->values[i];
        }
        // The eigenvalues sum to the trace, 11 for the matrix with 5, 5, 1.
        EXPECT_NEAR(sum, trace, 1e-9) << "case " << t;
        // a now holds the eigenvectors, so the original comes from mats[t]. The tolerance grows
        // with the leading eigenvalue: 14 allows 2e-5 * 15 = 3e-4.
        expectEigenSystem(mats[t], n, a, d, 2e-5 * (1 + std::fabs(d->values[0])));
        mvMatrixFree(a);
        mvVecFree(d);
    }
}

TEST(PCA, PointsOnALine)
{
    // Three points (0, 0), (2, 0), (4, 0): the mean is (2, 0) and all the spread lies along x.
    MVMatrix *in = make(3, 2, {0, 0, 2, 0, 4, 0});
    MVMatrix *evec = mvMatrixAlloc(2, 2);
    MVVec *ev = mvVecAlloc(2), *mean = mvVecAlloc(2);
    ASSERT_EQ(mvMatrixPCA(in, evec, ev, mean), 0);
    // The input must come back unchanged although the analysis works on centred data.
    EXPECT_EQ(std::vector<double>(in->values, in->values + 6),
              (std::vector<double>{0, 0, 2, 0, 4, 0}));
    EXPECT_EQ(mean->values[0], 2.0);
    EXPECT_EQ(mean->values[1], 0.0);
    // ev holds shares of the total variance, not raw eigenvalues, hence exactly 1 and 0.
    EXPECT_EQ(ev->values[0], 1.0);
    EXPECT_EQ(ev->values[1], 0.0);
    EXPECT_EQ(std::fabs(evec->values[0]), 1.0);
    EXPECT_EQ(evec->values[1], 0.0);
    // A direction without variance gets a zero vector, not a unit vector, so callers cannot count
    // on a full orthonormal basis.
    EXPECT_EQ(evec->values[2], 0.0);
    EXPECT_EQ(evec->values[3], 0.0);

    // An edge of a marker: noisy points along a direction give that direction.
    std::mt19937 rng(9);
    std::normal_distribution<double> noise(0.0, 0.3);
    const double ang = 0.6;
    const int m = 40;
    MVMatrix *edge = mvMatrixAlloc(m, 2);
    for (int i = 0; i < m; i++) {
        edge->values[2 * i] = 100 + i * 3.0 * std::cos(ang) + noise(rng);
        edge->values[2 * i + 1] = 50 + i * 3.0 * std::sin(ang) + noise(rng);
    }
    ASSERT_EQ(mvMatrixPCA(edge, evec, ev, mean), 0);
    // The product with the unit direction is the cosine of the angle between them, up to sign.
    // 1e-4 below 1 allows about 0.014 radians.
    EXPECT_NEAR(std::fabs(evec->values[0] * std::cos(ang) + evec->values[1] * std::sin(ang)), 1.0,
                1e-4);
    EXPECT_NEAR(ev->values[0] + ev->values[1], 1.0, 1e-15);
    // Forty points 3 apart have a variance of about 1199 along the line, against 0.09 from the
    // noise across it.
    EXPECT_GT(ev->values[0], 0.99);
    EXPECT_NEAR(evec->values[0] * evec->values[2] + evec->values[1] * evec->values[3], 0.0, 1e-12);
    mvMatrixFree(edge);
    mvMatrixFree(in);
    mvMatrixFree(evec);
    mvVecFree(ev);
    mvVecFree(mean);
}

TEST(PCA, AllEqualRowsGiveZeroVectorsAndNotANumber)
{
    MVMatrix *in = make(4, 3, {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3});
    MVMatrix *evec = mvMatrixAlloc(3, 3);
    MVVec *ev = mvVecAlloc(3), *mean = mvVecAlloc(3);
    // Centring leaves only zeros, so the total variance is 0 and no share of it is defined. The
    // call still returns 0, so a caller has to test ev for NaN itself.
    EXPECT_EQ(mvMatrixPCA(in, evec, ev, mean), 0);
    for (int i = 0; i < 9; i++) EXPECT_EQ(evec->values[i], 0.0);
    for (int i = 0; i < 3; i++) EXPECT_TRUE(std::isnan(ev->values[i]));
    // The mean is filled in even when there is no variance.
    EXPECT_EQ(mean->values[2], 3.0);
    mvMatrixFree(in);
    mvMatrixFree(evec);
    mvVecFree(ev);
    mvVecFree(mean);
}

TEST(PCA, WideMatrixUsesRowGram)
{
    // 2 x 3 of rank 2, without centring: eigenvectors of X^T X of length 3.
    std::vector<double> x = {1, 2, 2, 3, -1, 0.5};
    MVMatrix *in = make(2, 3, x);
    // There are min(2, 3) = 2 eigenvectors, each as long as a row of the input.
    MVMatrix *evec = mvMatrixAlloc(2, 3);
    MVVec *ev = mvVecAlloc(2);
    ASSERT_EQ(mvMatrixPCA2(in, evec, ev), 0);
    EXPECT_NEAR(ev->values[0] + ev->values[1], 1.0, 1e-15);
    double xtx[9] = {0};
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            for (int r = 0; r < 2; r++) xtx[i * 3 + j] += x[r * 3 + i] * x[r * 3 + j];
        }
    }
    // The trace is the sum of the eigenvalues, here 9 + 10.25 = 19.25. Multiplying a share in ev
    // by it gives back the eigenvalue of xtx.
    double total = xtx[0] + xtx[4] + xtx[8];
    for (int k = 0; k < 2; k++) {
        const double *v = &evec->values[k * 3];
        EXPECT_NEAR(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 1.0, 1e-12);
        for (int i = 0; i < 3; i++) {
            double av = xtx[i * 3] * v[0] + xtx[i * 3 + 1] * v[1] + xtx[i * 3 + 2] * v[2];
            EXPECT_NEAR(av, ev->values[k] * total * v[i], 1e-10);
        }
    }
    EXPECT_GT(ev->values[0], ev->values[1]);

    // Same data, tall form: the column Gram path gives the same spectrum.
    MVMatrix *tall = make(3, 2, {1, 3, 2, -1, 2, 0.5});
    MVMatrix *evec2 = mvMatrixAlloc(2, 2);
    MVVec *ev2 = mvVecAlloc(2);
    ASSERT_EQ(mvMatrixPCA2(tall, evec2, ev2), 0);
    EXPECT_NEAR(ev2->values[0], ev->values[0], 1e-12);
    mvMatrixFree(in);
    mvMatrixFree(evec);
    mvMatrixFree(tall);
    mvMatrixFree(evec2);
    mvVecFree(ev);
    mvVecFree(ev2);
}

TEST(PCA, RefusesBadSizesWithoutWriting)
{
    // For a 3 x 2 input the accepted sizes are a 2 x 2 evec and a length of 2 for both ev and
    // mean; the last four cases depart from these.
    struct Case {
        int in_rows, in_cols, evec_rows, evec_cols, ev_len, mean_len;
    } cases[] = {
        {1, 3, 1, 3, 1, 3}, // one row
        {3, 1, 1, 1, 1, 1}, // one column
        {3, 2, 3, 2, 3, 2}, // evec rows must be min(m, c)
        {3, 2, 2, 3, 2, 2}, // evec cols must be c
        {3, 2, 2, 2, 3, 2}, // ev length
        {3, 2, 2, 2, 2, 3}, // mean length (PCA only)
    };
    for (const Case &c : cases) {
        MVMatrix *in = mvMatrixAlloc(c.in_rows, c.in_cols);
        for (int i = 0; i < c.in_rows * c.in_cols; i++) in->values[i] = i * i;
        MVMatrix *evec = mvMatrixAlloc(c.evec_rows, c.evec_cols);
        MVVec *ev = mvVecAlloc(c.ev_len), *mean = mvVecAlloc(c.mean_len);
        // The outputs are preset to 7, and finding 7 afterwards shows that a refused call wrote to
        // none of them.
        for (int i = 0; i < c.evec_rows * c.evec_cols; i++) evec->values[i] = 7;
        for (int i = 0; i < c.ev_len; i++) ev->values[i] = 7;
        for (int i = 0; i < c.mean_len; i++) mean->values[i] = 7;
        EXPECT_EQ(mvMatrixPCA(in, evec, ev, mean), -1) << c.in_rows << "x" << c.in_cols;
        // mvMatrixPCA2 takes no mean, so the sizes of the last case are valid for it. It would not
        // refuse them and could overwrite the 7s, so that call is skipped.
        bool mean_only = c.mean_len != c.in_cols && c.in_rows >= 2 && c.in_cols >= 2 &&
                         c.ev_len == 2 && c.evec_rows == 2 && c.evec_cols == 2;
        if (!mean_only) { EXPECT_EQ(mvMatrixPCA2(in, evec, ev), -1); }
        for (int i = 0; i < c.evec_rows * c.evec_cols; i++) EXPECT_EQ(evec->values[i], 7);
        for (int i = 0; i < c.ev_len; i++) EXPECT_EQ(ev->values[i], 7);
        for (int i = 0; i < c.mean_len; i++) EXPECT_EQ(mean->values[i], 7);
        mvMatrixFree(in);
        mvMatrixFree(evec);
        mvVecFree(ev);
        mvVecFree(mean);
    }
}

TEST(PCA, CentresOnTheColumnMeanAndSumsTheGram)
{
    const std::vector<double> values = {1, 2, 3, 4, 5, 6};
    MVMatrix *x = make(2, 3, values);
    MVMatrix *evec = mvMatrixAlloc(2, 3);
    MVVec *ev = mvVecAlloc(2), *mean = mvVecAlloc(3);

    // Centred, the rows are -+1.5 (1, 1, 1): one principal direction holds it all.
    ASSERT_EQ(mvMatrixPCA(x, evec, ev, mean), 0);
    EXPECT_EQ(std::vector<double>(mean->values, mean->values + 3),
              (std::vector<double>{2.5, 3.5, 4.5}));
    EXPECT_EQ(std::vector<double>(x->values, x->values + 6), values);
    // Two centred rows are opposites of each other, so at most one direction has variance.
    EXPECT_NEAR(ev->values[0], 1.0, 1e-12);
    const double third = std::sqrt(1.0 / 3);
    for (int j = 0; j < 3; j++) EXPECT_NEAR(std::fabs(evec->values[j]), third, 1e-12) << j;
    EXPECT_NEAR(evec->values[0], evec->values[1], 1e-12);
    EXPECT_NEAR(evec->values[0], evec->values[2], 1e-12);

    // Not centred: X X^T = [[14, 32], [32, 77]] (trace 91, determinant 54), and
    // the tall form takes the same matrix as X^T X.
    const double root = std::sqrt(91.0 * 91.0 - 4 * 54.0);
    const double want[2] = {(91.0 + root) / 2 / 91.0, (91.0 - root) / 2 / 91.0};
    ASSERT_EQ(mvMatrixPCA2(x, evec, ev), 0);
    EXPECT_NEAR(ev->values[0], want[0], 1e-12);
    EXPECT_NEAR(ev->values[1], want[1], 1e-12);
    // The transpose of x; ev can be reused because both forms yield two shares.
    MVMatrix *tall = make(3, 2, {1, 4, 2, 5, 3, 6});
    MVMatrix *evec2 = mvMatrixAlloc(2, 2);
    ASSERT_EQ(mvMatrixPCA2(tall, evec2, ev), 0);
    EXPECT_NEAR(ev->values[0], want[0], 1e-12);
    EXPECT_NEAR(ev->values[1], want[1], 1e-12);

    for (MVMatrix *m : {x, evec, tall, evec2}) mvMatrixFree(m);
    mvVecFree(ev);
    mvVecFree(mean);
}
