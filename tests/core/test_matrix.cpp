// Matrix library: allocation, products, inversion with pivoting, determinant, dump.
#include <MV/matrix.h>

#include "matrix_internal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// Values are given row by row, and v must hold at least rows * cols of them. The caller owns the
// result and releases it with mvMatrixFree.
MVMatrix *make(int rows, int cols, const std::vector<double> &v)
{
    MVMatrix *m = mvMatrixAlloc(rows, cols);
    EXPECT_NE(m, nullptr);
    for (int i = 0; i < rows * cols; i++) m->values[i] = v[i];
    return m;
}

// Takes a snapshot in row order, so later changes to the matrix do not affect the returned vector.
std::vector<double> values(const MVMatrix *m)
{
    return std::vector<double>(m->values, m->values + m->rows * m->cols);
}

// Textbook Gauss-Jordan on an augmented matrix, for comparison.
std::vector<double> plainInverse(std::vector<double> a, int n)
{
    std::vector<double> inv(n * n, 0.0);
    for (int i = 0; i < n; i++) inv[i * n + i] = 1.0;
    for (int c = 0; c < n; c++) {
        // Looks for the entry of largest magnitude at or below the diagonal, which keeps the
        // divisor large and the reference accurate.
        int p = c;
        for (int r = c + 1; r < n; r++)
            if (std::fabs(a[r * n + c]) > std::fabs(a[p * n + c])) p = r;
        for (int k = 0; k < n; k++) {
            std::swap(a[c * n + k], a[p * n + k]);
            std::swap(inv[c * n + k], inv[p * n + k]);
        }
        // The pivot is saved first because the loop overwrites it: for a row (2, 4) the divisor
        // must stay 2 to give (1, 2), yet the first step already turns the stored 2 into 1.
        double w = a[c * n + c];
        for (int k = 0; k < n; k++) {
            a[c * n + k] /= w;
            inv[c * n + k] /= w;
        }
        for (int r = 0; r < n; r++) {
            if (r == c) continue;
            // Saved for the same reason: the elimination sets this very entry to 0 at k = c, and
            // later columns still need the old factor.
            double f = a[r * n + c];
            for (int k = 0; k < n; k++) {
                a[r * n + k] -= f * a[c * n + k];
                inv[r * n + k] -= f * inv[c * n + k];
            }
        }
    }
    return inv;
}

} // namespace

TEST(Matrix, InverseMatchesPlainGaussJordanAndGivesIdentity)
{
    // A fixed seed makes the same matrices appear on each run.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-10.0, 10.0);
    // 50 is the largest size that can be inverted; 51 is refused in InverseDomainEdges.
    for (int n : {2, 3, 4, 6, 9, 12, 50}) {
        std::vector<double> a(n * n);
        for (double &x : a) x = u(rng);
        MVMatrix *m = make(n, n, a);
        MVMatrix *inv = mvMatrixAllocInv(m);
        ASSERT_NE(inv, nullptr) << n;
        std::vector<double> ref = plainInverse(a, n);
        MVMatrix *prod = mvMatrixAllocMul(m, inv);
        ASSERT_NE(prod, nullptr);
        for (int r = 0; r < n; r++) {
            for (int c = 0; c < n; c++) {
                // The bound is absolute for small entries and relative for large ones, since an
                // ill-conditioned random matrix can have a large inverse.
                EXPECT_NEAR(inv->values[r * n + c], ref[r * n + c],
                            1e-9 * (1 + std::fabs(ref[r * n + c])))
                    << "n=" << n << " (" << r << "," << c << ")";
                EXPECT_NEAR(prod->values[r * n + c], r == c ? 1.0 : 0.0, 1e-9) << n;
            }
        }
        mvMatrixFree(prod);
        mvMatrixFree(inv);
        mvMatrixFree(m);
    }
}

TEST(Matrix, InverseUndoesRowExchangesOnColumns)
{
    // Permutation matrices force an exchange at every step; the inverse is the transpose.
    MVMatrix *swap2 = make(2, 2, {0, 1, 1, 0});
    ASSERT_EQ(mvMatrixSelfInv(swap2), 0);
    EXPECT_EQ(values(swap2), (std::vector<double>{0, 1, 1, 0}));
    mvMatrixFree(swap2);

    MVMatrix *cyc = make(3, 3, {0, 0, 2, 4, 0, 0, 0, 8, 0});
    ASSERT_EQ(mvMatrixSelfInv(cyc), 0);
    // The rows read 2z, 4x and 8y, so solving back gives x = b/4, y = c/8 and z = a/2. Powers of
    // two divide without rounding, which allows an exact comparison.
    EXPECT_EQ(values(cyc), (std::vector<double>{0, 0.25, 0, 0, 0, 0.125, 0.5, 0, 0}));
    mvMatrixFree(cyc);
}

// The limit applies to the magnitude and is inclusive: 1e-10 and -1e-10 are refused, a value just
// above is accepted.
TEST(Matrix, InversePivotLimit)
{
    struct Case {
        double pivot;
        int result;
    } cases[] = {{1e-10, -1}, {-1e-10, -1}, {1.0000001e-10, 0}, {0.0, -1}};
    for (const Case &c : cases) {
        MVMatrix *m = make(2, 2, {c.pivot, 0, 0, 1});
        EXPECT_EQ(mvMatrixSelfInv(m), c.result) << c.pivot;
        if (c.result == 0) { EXPECT_DOUBLE_EQ(m->values[0], 1.0 / c.pivot); }
        mvMatrixFree(m);
    }
    // The singular matrix fails at a later step too, leaving it partly transformed.
    MVMatrix *s = make(2, 2, {2, 4, 1, 2});
    // The first pivot, 2, is fine; the second row then becomes 2 - 1 * 2 = 0 at its diagonal and
    // the inversion stops. A caller who needs the matrix after a failure has to keep a copy.
    EXPECT_EQ(mvMatrixSelfInv(s), -1);
    EXPECT_NE(values(s), (std::vector<double>{2, 4, 1, 2}));
    mvMatrixFree(s);
}

TEST(Matrix, InverseDomainEdges)
{
    MVMatrix *zero1 = make(1, 1, {0.0});
    // A 1x1 matrix bypasses the pivot limit: it is simply replaced by its reciprocal, so 0 becomes
    // infinity and the call still reports success.
    EXPECT_EQ(mvMatrixSelfInv(zero1), 0);
    EXPECT_TRUE(std::isinf(zero1->values[0]));
    mvMatrixFree(zero1);

    MVMatrix *empty = mvMatrixAlloc(0, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(mvMatrixSelfInv(empty), -1);
    // The empty determinant is 1, the value of an empty product, although the empty matrix cannot
    // be inverted.
    EXPECT_DOUBLE_EQ(mvMatrixDet(empty), 1.0);
    mvMatrixFree(empty);

    MVMatrix *big = mvMatrixAllocUnit(51);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(mvMatrixSelfInv(big), -1);
    MVMatrix *bigInv = mvMatrixAllocInv(big);
    EXPECT_EQ(bigInv, nullptr);
    mvMatrixFree(big);

    MVMatrix *rect = make(2, 3, {1, 2, 3, 4, 5, 6});
    // A non-square matrix is turned away before any element changes, unlike a singular one, which
    // is found out midway.
    EXPECT_EQ(mvMatrixSelfInv(rect), -1);
    EXPECT_EQ(values(rect), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(mvMatrixAllocInv(rect), nullptr);
    mvMatrixFree(rect);
}

TEST(Matrix, InvRefusesWrongDestinationUntouched)
{
    MVMatrix *src = make(2, 2, {1, 2, 3, 4});
    MVMatrix *dest = make(3, 3, {9, 9, 9, 9, 9, 9, 9, 9, 9});
    // The size check comes before the copy into dest, so all nine values survive.
    EXPECT_EQ(mvMatrixInv(dest, src), -1);
    EXPECT_EQ(values(dest), std::vector<double>(9, 9.0));
    MVMatrix *ok = mvMatrixAlloc(2, 2);
    ASSERT_EQ(mvMatrixInv(ok, src), 0);
    EXPECT_EQ(values(src), (std::vector<double>{1, 2, 3, 4}));
    // The determinant is 1 * 4 - 2 * 3 = -2, so the inverse is (4, -2, -3, 1) / -2. The source
    // keeps its values because the elimination runs in the destination.
    EXPECT_NEAR(ok->values[0], -2.0, 1e-15);
    EXPECT_NEAR(ok->values[1], 1.0, 1e-15);
    EXPECT_NEAR(ok->values[2], 1.5, 1e-15);
    EXPECT_NEAR(ok->values[3], -0.5, 1e-15);
    mvMatrixFree(ok);
    mvMatrixFree(dest);
    mvMatrixFree(src);
}

TEST(Matrix, Determinant)
{
    struct Case {
        int n;
        std::vector<double> a;
        double det;
    } cases[] = {
        {1, {-3.5}, -3.5},
        {2, {0, 1, 1, 0}, -1.0},
        {2, {1, 2, 3, 4}, -2.0},
        {3, {2, 0, 1, 1, 3, 2, 1, 1, 2}, 6.0},
        {3, {0, 0, 2, 4, 0, 0, 0, 8, 0}, 64.0},
        {3, {1, 2, 3, 2, 4, 6, 1, 1, 1}, 0.0},
    };
    // In the 64 case the product 2 * 4 * 8 sits on a cyclic permutation, which takes two row
    // exchanges, so the sign stays positive. In the last case row two is twice row one; the zero
    // turns up only as the final pivot and is never divided by.
    for (const Case &c : cases) {
        MVMatrix *m = make(c.n, c.n, c.a);
        EXPECT_NEAR(mvMatrixDet(m), c.det, 1e-12) << c.n;
        mvMatrixFree(m);
    }
    MVMatrix *swap2 = make(2, 2, {0, 1, 1, 0});
    mvMatrixDet(swap2);
    // The determinant is computed by elimination in the matrix itself, so the argument is used up.
    // Callers that still need it must pass a duplicate.
    EXPECT_NE(values(swap2), (std::vector<double>{0, 1, 1, 0}));
    mvMatrixFree(swap2);

    MVMatrix *rect = make(2, 3, {1, 2, 3, 4, 5, 6});
    // For a non-square matrix the result is 0.0, the same number a singular matrix can give, so
    // the return value alone does not tell the two apart.
    EXPECT_EQ(mvMatrixDet(rect), 0.0);
    EXPECT_EQ(values(rect), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    mvMatrixFree(rect);

    // A zero pivot is not tested: it propagates as not-a-number.
    MVMatrix *z = make(2, 2, {0, 1, 0, 1});
    // The whole first column is zero, so no row exchange can help and the elimination factor is 0
    // / 0.
    EXPECT_TRUE(std::isnan(mvMatrixDet(z)));
    mvMatrixFree(z);
}

TEST(Matrix, ProductTransposeCopyUnit)
{
    MVMatrix *a = make(2, 3, {1, 2, 3, 4, 5, 6});
    MVMatrix *b = make(3, 2, {7, 8, 9, 10, 11, 12});
    MVMatrix *ab = mvMatrixAllocMul(a, b);
    ASSERT_NE(ab, nullptr);
    EXPECT_EQ(ab->rows, 2);
    EXPECT_EQ(ab->cols, 2);
    // First entry: 1 * 7 + 2 * 9 + 3 * 11 = 58.
    EXPECT_EQ(values(ab), (std::vector<double>{58, 64, 139, 154}));

    MVMatrix *at = mvMatrixAllocTrans(a);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->rows, 3);
    EXPECT_EQ(values(at), (std::vector<double>{1, 4, 2, 5, 3, 6}));

    MVMatrix *dup = mvMatrixAllocDup(a);
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(values(dup), values(a));
    // The duplicate must have storage of its own, otherwise freeing both matrices below would
    // release one block twice.
    EXPECT_NE(dup->values, a->values);

    MVMatrix *u = mvMatrixAllocUnit(3);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(values(u), (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));

    // Size mismatches write nothing.
    MVMatrix *d = make(2, 2, {5, 5, 5, 5});
    // The calls fail for different reasons: a times a has inner sizes 3 and 2, at times a would be
    // 3x3, the transpose of a is 3x2, and a itself is 2x3, none of which fits the 2x2 destination.
    EXPECT_EQ(mvMatrixMul(d, a, a), -1);
    EXPECT_EQ(mvMatrixMul(d, at, a), -1);
    EXPECT_EQ(mvMatrixTrans(d, a), -1);
    EXPECT_EQ(mvMatrixDup(d, a), -1);
    EXPECT_EQ(values(d), std::vector<double>(4, 5.0));
    EXPECT_EQ(mvMatrixAllocMul(a, a), nullptr);
    EXPECT_EQ(mvMatrixUnit(a), -1);
    EXPECT_EQ(values(a), (std::vector<double>{1, 2, 3, 4, 5, 6}));

    for (MVMatrix *m : {a, b, ab, at, dup, u, d}) EXPECT_EQ(mvMatrixFree(m), 0);
}

TEST(Matrix, OperationsWorkOnViewsWithoutOwnership)
{
    double store[6] = {1, 2, 3, 4, 5, 6};
    double out[6] = {0};
    // A matrix header may be laid over any row-ordered array. Such views own nothing and are not
    // passed to mvMatrixFree.
    MVMatrix src = {store, 3, 2};
    MVMatrix dst = {out, 2, 3};
    ASSERT_EQ(mvMatrixTrans(&dst, &src), 0);
    EXPECT_EQ(std::vector<double>(out, out + 6), (std::vector<double>{1, 3, 5, 2, 4, 6}));

    double sq[4] = {4, 7, 2, 6};
    MVMatrix s = {sq, 2, 2};
    ASSERT_EQ(mvMatrixSelfInv(&s), 0);
    // The determinant is 4 * 6 - 7 * 2 = 10, so the expected inverse is (6, -7, -2, 4) / 10.
    EXPECT_NEAR(sq[0], 0.6, 1e-15);
    EXPECT_NEAR(sq[1], -0.7, 1e-15);
    EXPECT_NEAR(sq[2], -0.2, 1e-15);
    EXPECT_NEAR(sq[3], 0.4, 1e-15);
}

TEST(Matrix, InPlaceKernelsHonourRowLength)
{
    // A 2x2 block inside rows of length 3: the third column must stay untouched.
    double a[6] = {0, 2, 99, 4, 0, 99};
    // The arguments are the size 2 and the row length 3, so element (r, c) sits at r * 3 + c.
    // Success is reported by returning the array pointer itself.
    ASSERT_EQ(mvMatrixInvertInPlace(a, 2, 3), a);
    EXPECT_EQ(std::vector<double>(a, a + 6), (std::vector<double>{0, 0.25, 99, 0.5, 0, 99}));
    double d[6] = {0, 2, 99, 4, 0, 99};
    // 0 * 0 - 2 * 4 = -8. The elimination has to step by row length as well, or it would take 99
    // for a matrix element.
    EXPECT_DOUBLE_EQ(mvMatrixDetInPlace(d, 2, 3), -8.0);
    EXPECT_EQ(d[2], 99.0);
    EXPECT_EQ(d[5], 99.0);
}

TEST(Matrix, AllocRefusesNegativeSizes)
{
    EXPECT_EQ(mvMatrixAlloc(-1, 3), nullptr);
    EXPECT_EQ(mvMatrixAlloc(3, -1), nullptr);
    EXPECT_EQ(mvMatrixAllocUnit(-2), nullptr);
}

TEST(Matrix, DispFormat)
{
    MVMatrix *m = make(1, 2, {1, 0.5});
    testing::internal::CaptureStdout();
    EXPECT_EQ(mvMatrixDisp(m), 0);
    // Output still held in the stdio buffer has to be pushed out before the capture is read.
    std::fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, " === matrix (1,2) ===\n"
                   " |          1        0.5 |\n"
                   " ======================\n");
    mvMatrixFree(m);
}
