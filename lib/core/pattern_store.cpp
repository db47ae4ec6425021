// Pattern store: 50 slots of templates read from pattern files, and the eigen
// basis of all colour templates.
//
// A pattern file holds 3072 decimal integers separated by white space: four
// orientation blocks of three planes of 16 rows of 16 values. A value v enters
// the store inverted (255 - v) and made mean-free per orientation.
#include "pattern_internal.h"

#include <MV/matrix.h>

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

int mvPatternCount = -1;
int mvPatternSlotState[MV_MAX_PATTERNS];
int mvPatternTemplate[MV_MAX_PATTERNS][4][MV_PATT_COLOR_LEN];
int mvPatternTemplateMono[MV_MAX_PATTERNS][4][MV_PATT_MONO_LEN];
double mvPatternNorm[MV_MAX_PATTERNS][4];
double mvPatternNormMono[MV_MAX_PATTERNS][4];
double mvPatternBasis[MV_PATT_BASIS_MAX][MV_PATT_COLOR_LEN];
int mvPatternBasisSize;
int mvPatternBasisValid;
double mvPatternCoeff[MV_MAX_PATTERNS][4][MV_PATT_BASIS_MAX];

namespace {

// Template values are 32-bit integers; files may hold any int, so the values
// are formed with two's complement wrap-around instead of overflowing.
inline int add32(int a, int b)
{
    return (int)((uint32_t)a + (uint32_t)b);
}
inline int sub32(int a, int b)
{
    return (int)((uint32_t)a - (uint32_t)b);
}

// Reads one decimal integer, as "%d" does: white space, an optional sign, digits.
// Returns false at the end of the file, at a non-numeric item, and at a number
// that does not fit an int.
bool readInt(FILE *fp, int *out)
{
    int ch;
    do {
        ch = getc(fp);
    } while (ch != EOF && isspace(ch));
    bool negative = false;
    if (ch == '+' || ch == '-') {
        negative = (ch == '-');
        ch = getc(fp);
    }
    if (ch == EOF || !isdigit(ch)) return false;
    // Accumulate the magnitude as a negative number so that INT_MIN fits.
    long long value = 0;
    while (ch != EOF && isdigit(ch)) {
        value = value * 10 - (ch - '0');
        if (value < (long long)INT_MIN) return false;
        ch = getc(fp);
    }
    if (ch != EOF) ungetc(ch, fp);
    if (!negative) {
        if (-value > (long long)INT_MAX) return false;
        value = -value;
    }
    *out = (int)value;
    return true;
}

double normOf(const int *v, int n)
{
    double norm = std::sqrt(mvPattDot(v, v, n));
    return norm == 0.0 ? 1e-7 : norm;
}

// Reads the 3072 values of a pattern file into the tables of one slot.
bool readPattern(FILE *fp, int slot)
{
    for (int o = 0; o < 4; o++) {
        int *color = mvPatternTemplate[slot][o];
        int *mono = mvPatternTemplateMono[slot][o];
        int sum = 0;
        for (int p = 0; p < 3; p++) {
            for (int r = 0; r < MV_TEMPLATE_SIZE; r++) {
                for (int c = 0; c < MV_TEMPLATE_SIZE; c++) {
                    int v;
                    if (!readInt(fp, &v)) return false;
                    int t = sub32(255, v);
                    int cell = r * MV_TEMPLATE_SIZE + c;
                    color[cell * 3 + p] = t;
                    if (p == 0) {
                        mono[cell] = t;
                    } else if (p == 1) {
                        mono[cell] = add32(mono[cell], t);
                    } else {
                        mono[cell] = add32(mono[cell], t) / 3;
                    }
                    sum = add32(sum, t);
                }
            }
        }
        int mean = sum / MV_PATT_COLOR_LEN;
        for (int i = 0; i < MV_PATT_COLOR_LEN; i++) color[i] = sub32(color[i], mean);
        mvPatternNorm[slot][o] = normOf(color, MV_PATT_COLOR_LEN);
        for (int i = 0; i < MV_PATT_MONO_LEN; i++) mono[i] = sub32(mono[i], mean);
        mvPatternNormMono[slot][o] = normOf(mono, MV_PATT_MONO_LEN);
    }
    return true;
}

bool validSlot(int patt_no)
{
    return patt_no >= 0 && patt_no < MV_MAX_PATTERNS;
}

} // namespace

double mvPattDot(const int *a, const int *b, int n)
{
    // Each product fits 64 bits; their sum may not (a file may hold values near
    // +-2^31), so it is kept in 128 bits and rounded once at the end.
    __int128 sum = 0;
    for (int i = 0; i < n; i++) sum += (long long)a[i] * b[i];
    return (double)sum;
}

extern "C" {

MV_API int mvLoadPatt(const char *filename)
{
    if (mvPatternCount == -1) {
        for (int i = 0; i < MV_MAX_PATTERNS; i++) mvPatternSlotState[i] = MV_PATT_FREE;
        mvPatternCount = 0;
    }
    int slot = 0;
    while (slot < MV_MAX_PATTERNS && mvPatternSlotState[slot] != MV_PATT_FREE) slot++;
    if (slot == MV_MAX_PATTERNS) return -1;

    FILE *fp = std::fopen(filename, "r");
    if (fp == nullptr) {
        std::printf("\"%s\" not found!!\n", filename);
        return -1;
    }
    if (!readPattern(fp, slot)) {
        std::printf("Pattern Data read error!!\n");
        std::fclose(fp);
        return -1;
    }
    std::fclose(fp);

    mvPatternSlotState[slot] = MV_PATT_ACTIVE;
    mvPatternCount++;
    return slot;
}

MV_API int mvFreePatt(int patt_no)
{
    if (!validSlot(patt_no) || mvPatternSlotState[patt_no] == MV_PATT_FREE) return -1;
    mvPatternSlotState[patt_no] = MV_PATT_FREE;
    mvPatternCount--;
    mvBuildPatternBasis();
    return 1;
}

MV_API int mvActivatePatt(int patt_no)
{
    if (!validSlot(patt_no) || mvPatternSlotState[patt_no] == MV_PATT_FREE) return -1;
    mvPatternSlotState[patt_no] = MV_PATT_ACTIVE;
    return 1;
}

MV_API int mvDeactivatePatt(int patt_no)
{
    if (!validSlot(patt_no) || mvPatternSlotState[patt_no] == MV_PATT_FREE) return -1;
    mvPatternSlotState[patt_no] = MV_PATT_INACTIVE;
    return 1;
}

} // extern "C"

void mvBuildPatternBasis(void)
{
    if (mvPatternCount < 4) {
        mvPatternBasisValid = 0;
        return;
    }
    const int n = 4 * mvPatternCount;
    MVMatrix *data = mvMatrixAlloc(n, MV_PATT_COLOR_LEN);
    MVMatrix *evec = mvMatrixAlloc(n, MV_PATT_COLOR_LEN);
    MVVec *ev = mvVecAlloc(n);
    if (data == nullptr || evec == nullptr || ev == nullptr) {
        if (data != nullptr) mvMatrixFree(data);
        if (evec != nullptr) mvMatrixFree(evec);
        if (ev != nullptr) mvVecFree(ev);
        mvPatternBasisValid = 0;
        return;
    }

    // One row per loaded slot and orientation: the template scaled to unit length.
    int row = 0;
    for (int s = 0; s < MV_MAX_PATTERNS && row < n; s++) {
        if (mvPatternSlotState[s] == MV_PATT_FREE) continue;
        for (int o = 0; o < 4 && row < n; o++, row++) {
            double *dst = data->values + (size_t)row * MV_PATT_COLOR_LEN;
            for (int i = 0; i < MV_PATT_COLOR_LEN; i++) {
                dst[i] = mvPatternTemplate[s][o][i] / mvPatternNorm[s][o];
            }
        }
    }
    // Rows of a count that disagrees with the slots stay zero rather than undefined.
    for (; row < n; row++) {
        std::memset(data->values + (size_t)row * MV_PATT_COLOR_LEN, 0,
                    sizeof(double) * MV_PATT_COLOR_LEN);
    }

    if (mvMatrixPCA2(data, evec, ev) < 0) {
        mvMatrixFree(data);
        mvMatrixFree(evec);
        mvVecFree(ev);
        mvPatternBasisValid = 0;
        return;
    }

    double sum = 0.0;
    int l = 0;
    for (; l < MV_PATT_BASIS_MAX - 1; l++) {
        sum += ev->values[l];
        if (sum > 0.9) break;
    }
    mvPatternBasisSize = l + 1;

    for (int b = 0; b < mvPatternBasisSize; b++) {
        std::memcpy(mvPatternBasis[b], evec->values + (size_t)b * MV_PATT_COLOR_LEN,
                    sizeof(double) * MV_PATT_COLOR_LEN);
    }
    for (int s = 0; s < MV_MAX_PATTERNS; s++) {
        if (mvPatternSlotState[s] == MV_PATT_FREE) continue;
        for (int o = 0; o < 4; o++) {
            for (int b = 0; b < mvPatternBasisSize; b++) {
                double c = 0.0;
                for (int i = 0; i < MV_PATT_COLOR_LEN; i++) {
                    c += mvPatternTemplate[s][o][i] * mvPatternBasis[b][i] / mvPatternNorm[s][o];
                }
                mvPatternCoeff[s][o][b] = c;
            }
        }
    }

    mvMatrixFree(data);
    mvMatrixFree(evec);
    mvVecFree(ev);
    mvPatternBasisValid = 1;
}
