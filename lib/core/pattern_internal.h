// Pattern store, sampler and matcher: state and helpers shared inside the core library.
#ifndef MV_CORE_PATTERN_INTERNAL_H
#define MV_CORE_PATTERN_INTERNAL_H

#include <MV/mv.h>

extern "C" {

// Values of one colour template (16 x 16 cells, 3 planes) and of one mono template.
constexpr int MV_PATT_COLOR_LEN = MV_TEMPLATE_SIZE * MV_TEMPLATE_SIZE * 3;
constexpr int MV_PATT_MONO_LEN = MV_TEMPLATE_SIZE * MV_TEMPLATE_SIZE;
// Largest number of vectors in the eigen basis of the colour templates.
constexpr int MV_PATT_BASIS_MAX = 10;

// Slot states.
constexpr int MV_PATT_FREE = 0;
constexpr int MV_PATT_ACTIVE = 1;
constexpr int MV_PATT_INACTIVE = 2;

// The pattern store (one instance, module state of the core library).
extern int mvPatternCount; // loaded slots; -1 until the first load
extern int mvPatternSlotState[MV_MAX_PATTERNS];
extern int mvPatternTemplate[MV_MAX_PATTERNS][4][MV_PATT_COLOR_LEN];
extern int mvPatternTemplateMono[MV_MAX_PATTERNS][4][MV_PATT_MONO_LEN];
extern double mvPatternNorm[MV_MAX_PATTERNS][4];
extern double mvPatternNormMono[MV_MAX_PATTERNS][4];
extern double mvPatternBasis[MV_PATT_BASIS_MAX][MV_PATT_COLOR_LEN];
extern int mvPatternBasisSize;
extern int mvPatternBasisValid;
extern double mvPatternCoeff[MV_MAX_PATTERNS][4][MV_PATT_BASIS_MAX];

// Rebuilds the eigen basis and the coefficients of the loaded templates.
void mvBuildPatternBasis(void);
// Sum of a[i] * b[i], summed exactly for any int values and rounded once to the
// nearest double; the store's norms and the matcher's correlations.
double mvPattDot(const int *a, const int *b, int n);

// Samples per axis of the sampler for the squared edge length len2
// (16, 32 or 64; half-resolution processing needs four times the length).
int mvPattAxisSamples(double len2, int half_resolution);

// Projective transform mapping world[i] onto local[i] (i = 0..3), into para
// (para[2][2] = 1). Returns 0, or -1 when the system is singular or memory is short.
int mvSolvePattHomography(const double world[4][2], const double local[4][2], double para[3][3]);

// Matches a 16 x 16 x 3 patch against the active slots. Returns 0, or -1 for a
// patch without contrast (id 0, dir 0, cf -1.0).
int mvIdentifyPattern(const unsigned char ext_pat[16][16][3], int *code, int *dir, double *cf);

} // extern "C"

#endif
