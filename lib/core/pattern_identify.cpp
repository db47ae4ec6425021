// Pattern sampling and identification: the picture inside a candidate's border
// is sampled through the projective transform of a model square onto its four
// corners, averaged into a 16 x 16 patch of three planes, and matched against
// the active slots of the pattern store in their four orientations.
#include "pattern_internal.h"

#include <MV/matrix.h>

#include <cmath>
#include <cstdint>
#include <cstring>

extern "C" {
// Turns four image corners into a pattern id, an orientation and a confidence. mvGetCode clears a
// patch, lets mvGetPatt fill it and passes it to mvIdentifyPattern, which compares it with the
// templates by normalised correlation. The sampler solves for the projective transform first and
// picks its sampling density from the edge lengths. Matching depends on the shared pattern store
// and on the two mode variables here, which are read on every call; mode 0 compares colour values,
// any other value compares grey ones.
MV_API int mvTemplateMatchingMode = 0;
// The value 1 takes effect only with colour matching and a valid basis; otherwise matching falls
// back to direct correlation.
MV_API int mvMatchingPCAMode = 0;
}

namespace {

// Sets n bytes to 0 (nothing for n <= 0).
void mvZeroFill(unsigned char *p, int n)
{
    // A negative n would turn into a huge size_t in the call below.
    if (n <= 0) return;
    std::memset(p, 0, (size_t)n);
}

// The model square: the marker's outer corners; its middle half is sampled.
const double kWorld[4][2] = {{100.0, 100.0}, {110.0, 100.0}, {110.0, 110.0}, {100.0, 110.0}};
// Sampling runs from 102.5 to 107.5, which leaves a quarter of the square's width as border on
// each side.
const double kInnerStart = 102.5;
const double kInnerSize = 5.0;

// Truncates toward zero into *out; false for values no frame coordinate can
// reach (including NaN), which the caller treats as outside the frame.
bool truncCoord(double v, long long *out)
{
    // Written as a negated range test because NaN fails both comparisons. The bound also keeps the
    // cast within long long, since an out-of-range conversion is undefined.
    if (!(v > -1e15 && v < 1e15)) return false;
    *out = (long long)v;
    return true;
}

// Visits the slots as identification walks them: mvPatternCount visits, each
// past the free slots; inactive slots use up a visit without being compared.
template <typename Compare> void walkActiveSlots(Compare compare)
{
    // k carries over between visits. With slots free, active, inactive, active and a count of 3,
    // the visits land on 1, 2 and 3, and only 1 and 3 are compared. A count of -1 gives no visits.
    int k = -1;
    for (int visit = 0; visit < mvPatternCount; visit++) {
        k++;
        while (k < MV_MAX_PATTERNS && mvPatternSlotState[k] == MV_PATT_FREE) k++;
        if (k >= MV_MAX_PATTERNS) return;
        if (mvPatternSlotState[k] == MV_PATT_INACTIVE) continue;
        for (int o = 0; o < 4; o++) compare(k, o);
    }
}

} // namespace

// Doubles the sample count until it reaches the pixel length of the sampled middle half, with 64
// as the cap. For a 100-pixel edge len2 is 10000 and quarter 2500: 256 and 1024 are both below it,
// so the result is 64. At half resolution 4 * 256 is below but 4 * 1024 is not, so it is 32.
int mvPattAxisSamples(double len2, int half_resolution)
{
    // The squared length enters truncated to an integer, then divided by 4.
    const double quarter = std::floor(std::floor(len2) / 4.0);
    const int scale = half_resolution ? 4 : 1;
    int div = 16;
    while (div < 64 && (double)(scale * div * div) < quarter) div *= 2;
    return div;
}

int mvSolvePattHomography(const double world[4][2], const double local[4][2], double para[3][3])
{
    MVMatrix *a = mvMatrixAlloc(8, 8);
    MVMatrix *b = mvMatrixAlloc(8, 1);
    MVMatrix *h = mvMatrixAlloc(8, 1);
    int result = -1;
    if (a != nullptr && b != nullptr && h != nullptr) {
        // Each corner gives two linear equations, from x * (h6 * X + h7 * Y + 1) = h0 * X + h1 * Y
        // + h2 and its counterpart for y. Four corners thus fix the eight unknowns.
        for (int i = 0; i < 4; i++) {
            const double X = world[i][0], Y = world[i][1];
            const double x = local[i][0], y = local[i][1];
            double *r0 = a->values + (2 * i) * 8;
            double *r1 = a->values + (2 * i + 1) * 8;
            r0[0] = X;
            r0[1] = Y;
            r0[2] = 1.0;
            r0[3] = 0.0;
            r0[4] = 0.0;
            r0[5] = 0.0;
            r0[6] = -X * x;
            r0[7] = -Y * x;
            r1[0] = 0.0;
            r1[1] = 0.0;
            r1[2] = 0.0;
            r1[3] = X;
            r1[4] = Y;
            r1[5] = 1.0;
            r1[6] = -X * y;
            r1[7] = -Y * y;
            b->values[2 * i] = x;
            b->values[2 * i + 1] = y;
        }
        // The inverse replaces a, so the product must follow it; para is written only when both
        // succeed.
        if (mvMatrixSelfInv(a) == 0 && mvMatrixMul(h, a, b) == 0) {
            const double *v = h->values;
            para[0][0] = v[0];
            para[0][1] = v[1];
            para[0][2] = v[2];
            para[1][0] = v[3];
            para[1][1] = v[4];
            para[1][2] = v[5];
            para[2][0] = v[6];
            para[2][1] = v[7];
            para[2][2] = 1.0;
            result = 0;
        }
    }
    if (a != nullptr) mvMatrixFree(a);
    if (b != nullptr) mvMatrixFree(b);
    if (h != nullptr) mvMatrixFree(h);
    return result;
}

// Inverts the patch and subtracts its mean, as the store does with its templates, so a uniform
// brightness shift hardly affects the score. The result is 0 even when no slot matches; code and
// dir are then -1.
int mvIdentifyPattern(const unsigned char ext_pat[16][16][3], int *code, int *dir, double *cf)
{
    const unsigned char *pat = &ext_pat[0][0][0];
    int sum = 0;
    for (int i = 0; i < MV_PATT_COLOR_LEN; i++) sum += 255 - pat[i];
    const int ave = sum / MV_PATT_COLOR_LEN;

    const bool color = (mvTemplateMatchingMode == 0);
    int input[MV_PATT_COLOR_LEN];
    const int len = color ? MV_PATT_COLOR_LEN : MV_PATT_MONO_LEN;
    if (color) {
        for (int i = 0; i < MV_PATT_COLOR_LEN; i++) input[i] = 255 - pat[i] - ave;
    } else {
        for (int i = 0; i < MV_PATT_MONO_LEN; i++) {
            const unsigned char *px = pat + i * 3;
            input[i] = ((255 - px[0]) + (255 - px[1]) + (255 - px[2])) / 3 - ave;
        }
    }
    // Stays within int: at most 768 values of magnitude up to 255 give 49,939,200.
    int pw = 0;
    for (int i = 0; i < len; i++) pw += input[i] * input[i];
    const double datapow = std::sqrt((double)pw);
    // A uniform patch equals its own mean, so every input is 0. Leaving here also prevents a
    // division by zero below.
    if (datapow == 0.0) {
        *code = 0;
        *dir = 0;
        *cf = -1.0;
        return -1;
    }

    int res = -1;
    int best_dir = -1;
    double best_cf = 0.0;

    if (color && mvMatchingPCAMode == 1 && mvPatternBasisValid) {
        double invec[MV_PATT_BASIS_MAX];
        const int size = mvPatternBasisSize;
        for (int l = 0; l < size; l++) {
            double s = 0.0;
            for (int i = 0; i < MV_PATT_COLOR_LEN; i++) s += input[i] * mvPatternBasis[l][i];
            // Dividing by the patch's norm matches the stored coefficients, which come from
            // templates scaled to unit length.
            invec[l] = s / datapow;
        }
        double min = 10000.0;
        walkActiveSlots([&](int k, int o) {
            double dist = 0.0;
            for (int l = 0; l < size; l++) {
                const double d = invec[l] - mvPatternCoeff[k][o][l];
                dist += d * d;
            }
            // The strict comparison keeps the earliest slot and orientation on a tie.
            if (dist < min) {
                min = dist;
                res = k;
                best_dir = o;
            }
        });
        if (res >= 0) {
            // The reduced space only picks the winner; the confidence is recomputed from all
            // colour values, so it has the same scale as in the direct branch.
            const double dot =
                mvPattDot(input, mvPatternTemplate[res][best_dir], MV_PATT_COLOR_LEN);
            best_cf = dot / mvPatternNorm[res][best_dir] / datapow;
        }
    } else {
        // Starting at 0 means a template with zero or negative correlation is never chosen.
        double max = 0.0;
        walkActiveSlots([&](int k, int o) {
            const double dot =
                color ? mvPattDot(input, mvPatternTemplate[k][o], MV_PATT_COLOR_LEN)
                      : mvPattDot(input, mvPatternTemplateMono[k][o], MV_PATT_MONO_LEN);
            const double norm = color ? mvPatternNorm[k][o] : mvPatternNormMono[k][o];
            const double score = dot / norm / datapow;
            if (score > max) {
                max = score;
                res = k;
                best_dir = o;
            }
        });
        best_cf = max;
    }

    *code = res;
    *dir = best_dir;
    *cf = best_cf;
    return 0;
}

extern "C" {

MV_API int mvGetPatt(const unsigned char *image, const int *x_coord, const int *y_coord,
                     const int *vertex, unsigned char ext_pat[16][16][3])
{
    double local[4][2];
    for (int i = 0; i < 4; i++) {
        // vertex holds indices into the contour arrays, and its order decides the patch's
        // orientation.
        local[i][0] = x_coord[vertex[i]];
        local[i][1] = y_coord[vertex[i]];
    }
    double para[3][3];
    if (mvSolvePattHomography(kWorld, local, para) < 0) return -1;

    auto len2 = [&](int p, int q) {
        const double dx = local[p][0] - local[q][0];
        const double dy = local[p][1] - local[q][1];
        return std::floor(dx * dx + dy * dy);
    };
    // Edges 0-1 and 2-3 run along the model's X axis; the longer one sets the density.
    const double lx = std::fmax(len2(0, 1), len2(2, 3));
    const double ly = std::fmax(len2(1, 2), len2(3, 0));
    const int half = (mvImageProcMode != 0);
    const int xdiv2 = mvPattAxisSamples(lx, half);
    const int ydiv2 = mvPattAxisSamples(ly, half);
    const int xdiv = xdiv2 / MV_TEMPLATE_SIZE;
    const int ydiv = ydiv2 / MV_TEMPLATE_SIZE;

    int ext_pat2[16][16][3];
    mvZeroFill(reinterpret_cast<unsigned char *>(ext_pat2), (int)sizeof(ext_pat2));

    for (int j = 0; j < ydiv2; j++) {
        // The 0.5 places samples at the centres of their steps: with 16 steps the first lies at
        // 102.65625.
        const double Y = kInnerStart + kInnerSize * (j + 0.5) / ydiv2;
        for (int i = 0; i < xdiv2; i++) {
            const double X = kInnerStart + kInnerSize * (i + 0.5) / xdiv2;
            const double w = para[2][0] * X + para[2][1] * Y + para[2][2];
            // The point has no finite image position. ext_pat is still untouched, as it is written
            // only after the loops.
            if (w == 0.0) return -1;
            long long x, y;
            if (!truncCoord((para[0][0] * X + para[0][1] * Y + para[0][2]) / w, &x)) continue;
            if (!truncCoord((para[1][0] * X + para[1][1] * Y + para[1][2]) / w, &y)) continue;
            if (mvImageProcMode == 1) {
                // Rounds odd coordinates up to even ones, 7 to 8 while 6 stays. This must precede
                // the bounds check: in a 640-wide image 639 becomes 640 and is skipped.
                x = ((x + 1) / 2) * 2;
                y = ((y + 1) / 2) * 2;
            }
            if (x < 0 || x >= mvImXsize || y < 0 || y >= mvImYsize) continue;
            const unsigned char *px = image + ((size_t)y * (size_t)mvImXsize + (size_t)x) * 4;
            // With 64 samples per axis, 0 to 3 fall in cell 0 and 60 to 63 in cell 15.
            int *cell = ext_pat2[j / ydiv][i / xdiv];
            cell[0] += px[0];
            cell[1] += px[1];
            cell[2] += px[2];
        }
    }

    // Skipped samples still count in the divisor and so act as black.
    const int count = xdiv * ydiv;
    for (int r = 0; r < 16; r++) {
        for (int c = 0; c < 16; c++) {
            for (int b = 0; b < 3; b++)
                ext_pat[r][c][b] = (unsigned char)(ext_pat2[r][c][b] / count);
        }
    }
    return 0;
}

MV_API int mvGetCode(const unsigned char *image, const int *x_coord, const int *y_coord,
                     const int *vertex, int *code, int *dir, double *cf)
{
    // A patch that cannot be sampled stays cleared and so has no contrast.
    unsigned char ext_pat[16][16][3];
    mvZeroFill(&ext_pat[0][0][0], (int)sizeof(ext_pat));
    // The status can be ignored: on failure the patch is all zeros, each inverted value equals the
    // mean of 255, and matching reports id 0, dir 0 and cf -1.0.
    mvGetPatt(image, x_coord, y_coord, vertex, ext_pat);
    mvIdentifyPattern(ext_pat, code, dir, cf);
    return 0;
}

} // extern "C"
