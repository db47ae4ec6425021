// Labeling: binarises a frame at a threshold and finds its 8-connected dark
// regions in one raster pass, with the area, centroid and bounding box of each.
#include <MV/mv.h>

#include "labeling_internal.h"
#include "malloc_error.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
MV_API int mvImageProcMode;
MV_API int mvDebug;
MV_API unsigned char *mvImage;
MV_API unsigned char *mvImageL;
MV_API unsigned char *mvImageR;
}

namespace {

MVLabelSet g_left;
MVLabelSet g_right;
// Cells (4 bytes each) that the debug image of each side can hold.
size_t g_debug_cells_left;
size_t g_debug_cells_right;
// Dark flags of the row being scanned.
uint8_t g_row_dark[MV_LABEL_MAX_DIM + 16];

// Class representative of provisional label l (its smallest member); halves the
// path on the way.
inline int representative(int32_t *ref, int l)
{
    while (ref[l - 1] != l) {
        const int up = ref[ref[l - 1] - 1];
        ref[l - 1] = up;
        l = up;
    }
    return l;
}

// Joins the classes of provisional labels a and b; returns the joined class's
// representative, the smaller of the two.
inline int merge(int32_t *ref, int a, int b)
{
    const int ra = representative(ref, a);
    const int rb = representative(ref, b);
    if (ra < rb) {
        ref[rb - 1] = ra;
        return ra;
    }
    if (rb < ra) {
        ref[ra - 1] = rb;
        return rb;
    }
    return ra;
}

// Counts dark cell (i, j) into the accumulator of its provisional label.
inline void addCell(MVLabelAccum &a, int i, int j)
{
    a.area++;
    a.sum_x += i;
    a.sum_y += j;
}

inline void debugCell(unsigned char *dbg, size_t cell, unsigned char v)
{
    unsigned char *d = dbg + cell * 4;
    d[0] = v;
    d[1] = v;
    d[2] = v;
}

// Dark flags of n cells whose pixels lie Stride bytes apart from src on. Pixels
// are read as whole 32-bit words (bytes 0..2 summed, byte 3 ignored), which lets
// the compiler vectorise the loop.
template <int Stride> void darkCells(const unsigned char *src, int n, int thr3, uint8_t *out)
{
    for (int i = 0; i < n; i++) {
        uint32_t v;
        std::memcpy(&v, src + static_cast<size_t>(i) * Stride, 4);
        const int sum = static_cast<int>((v & 0xffu) + ((v >> 8) & 0xffu) + ((v >> 16) & 0xffu));
        out[i] = sum <= thr3;
    }
}

// Dark flags of grid row j: the frame row j * step, every step-th pixel.
void rowFlags(const unsigned char *frame_row, int gw, int step, int thr3, uint8_t *dark)
{
    // Cells 0 and gw - 1 are border cells; their flags are never read.
    const int n = gw - 2;
    if (n > 0) {
        if (step == 1) darkCells<4>(frame_row + 4, n, thr3, dark + 1);
        else darkCells<8>(frame_row + 8, n, thr3, dark + 1);
    }
    // Padding so that the eight-cell skip below never reads stale flags.
    std::memset(dark + gw - 1, 0, 9);
}

// Grid of the frame for the current processing mode; false when the label
// image of a set cannot hold it.
bool gridFits(int *gw, int *gh)
{
    mvLabelGridSize(gw, gh);
    return *gw >= 0 && *gh >= 0 && *gw <= MV_LABEL_MAX_DIM && *gh <= MV_LABEL_MAX_DIM &&
           static_cast<long long>(*gw) * *gh <= MV_LABEL_MAX_CELLS;
}

// The debug image of a side, made on its first debug labeling (cleared over the
// grid) and kept from then on; nullptr while it is too small for this grid.
unsigned char *debugBuffer(bool left, int gw, int gh)
{
    unsigned char *&buf = left ? mvImageL : mvImageR;
    size_t &cells = left ? g_debug_cells_left : g_debug_cells_right;
    const size_t grid = static_cast<size_t>(gw) * gh;
    if (buf == nullptr) {
        size_t full = static_cast<size_t>(mvImXsize > 0 ? mvImXsize : 0) *
                      static_cast<size_t>(mvImYsize > 0 ? mvImYsize : 0);
        if (full < grid) full = grid;
        buf = static_cast<unsigned char *>(std::malloc(full * 4 > 0 ? full * 4 : 4));
        if (buf == nullptr) mvMallocErrorExit();
        cells = full;
        std::memset(buf, 0, grid * 4);
        if (left) mvImage = buf;
    }
    // A buffer sized for an earlier, smaller frame is left alone.
    return cells >= grid ? buf : nullptr;
}

// Three times the threshold, kept within the range of a pixel's byte sum.
int sumThreshold(int thresh)
{
    long long t3 = 3LL * thresh;
    if (t3 < -1) t3 = -1;
    if (t3 > 765) t3 = 765;
    return static_cast<int>(t3);
}

// The raster scan: provisional labels into the set's label image, joined
// classes into label_ref, one accumulator per provisional label. Returns the
// number of provisional labels, or -1 when they run out (the scan stops there).
template <bool Debug>
int scanGrid(const unsigned char *image, int thr3, int gw, int gh, int step, unsigned char *dbg,
             MVLabelSet *set)
{
    int16_t *const img = set->label_image;
    int32_t *const ref = set->label_ref;
    MVLabelAccum *const acc = set->accum;

    // Border cells.
    if (gw > 0 && gh > 0) {
        std::memset(img, 0, static_cast<size_t>(gw) * sizeof(int16_t));
        std::memset(img + static_cast<size_t>(gh - 1) * gw, 0,
                    static_cast<size_t>(gw) * sizeof(int16_t));
        for (int j = 0; j < gh; j++) {
            img[static_cast<size_t>(j) * gw] = 0;
            img[static_cast<size_t>(j) * gw + gw - 1] = 0;
        }
    }

    int count = 0;
    uint8_t *const dark = g_row_dark;
    const size_t frame_row_bytes = static_cast<size_t>(mvImXsize) * 4;
    for (int j = 1; j < gh - 1 && gw >= 3; j++) {
        rowFlags(image + static_cast<size_t>(j) * step * frame_row_bytes, gw, step, thr3, dark);
        int16_t *const row = img + static_cast<size_t>(j) * gw;
        const int16_t *const up = row - gw;
        const size_t cell0 = static_cast<size_t>(j) * gw;
        int i = 1;
        while (i < gw - 1) {
            uint64_t eight;
            std::memcpy(&eight, dark + i, 8);
            if (eight == 0 && i + 8 <= gw - 1) {
                // Eight light cells.
                std::memset(row + i, 0, 8 * sizeof(int16_t));
                if (Debug && dbg)
                    for (int k = 0; k < 8; k++) debugCell(dbg, cell0 + i + k, 0);
                i += 8;
                continue;
            }
            if (!dark[i]) {
                row[i] = 0;
                if (Debug && dbg) debugCell(dbg, cell0 + i, 0);
                i++;
                continue;
            }
            if (Debug && dbg) debugCell(dbg, cell0 + i, 255);

            const int u = up[i];
            int l;
            if (u > 0) {
                l = u;
                MVLabelAccum &a = acc[l - 1];
                a.max_y = j;
                addCell(a, i, j);
            } else {
                const int ur = up[i + 1];
                const int ul = up[i - 1];
                const int lf = row[i - 1];
                if (ur > 0) {
                    if (ul > 0) {
                        l = merge(ref, ur, ul);
                        MVLabelAccum &a = acc[l - 1];
                        a.max_y = j;
                        addCell(a, i, j);
                    } else if (lf > 0) {
                        l = merge(ref, ur, lf);
                        addCell(acc[l - 1], i, j);
                    } else {
                        l = ur;
                        MVLabelAccum &a = acc[l - 1];
                        if (i < a.min_x) a.min_x = i;
                        a.max_y = j;
                        addCell(a, i, j);
                    }
                } else if (ul > 0) {
                    l = ul;
                    MVLabelAccum &a = acc[l - 1];
                    if (i > a.max_x) a.max_x = i;
                    a.max_y = j;
                    addCell(a, i, j);
                } else if (lf > 0) {
                    l = lf;
                    MVLabelAccum &a = acc[l - 1];
                    if (i > a.max_x) a.max_x = i;
                    addCell(a, i, j);
                } else {
                    if (count >= MV_LABEL_MAX_LABELS - 1) {
                        set->provisional_num = count;
                        return -1;
                    }
                    l = ++count;
                    ref[l - 1] = l;
                    acc[l - 1] = MVLabelAccum{1, i, j, i, i, j, j};
                }
            }
            row[i] = static_cast<int16_t>(l);
            i++;
        }
    }
    return count;
}

// Every provisional label to its class representative, then representatives to
// final labels 1.. in the order of their first cells. Returns the final count.
int resolveClasses(int32_t *ref, int count)
{
    for (int k = 1; k <= count; k++) {
        const int p = ref[k - 1];
        if (p != k) ref[k - 1] = ref[p - 1];
    }
    int num = 0;
    for (int k = 1; k <= count; k++) {
        if (ref[k - 1] == k) ref[k - 1] = ++num;
        else ref[k - 1] = ref[ref[k - 1] - 1];
    }
    return num;
}

// Area, centroid and bounding box of the num final labels from the
// accumulators of the count provisional ones.
void fillTables(MVLabelSet *set, int count, int num, int gw, int gh)
{
    const int32_t *const ref = set->label_ref;
    const MVLabelAccum *const acc = set->accum;
    for (int f = 0; f < num; f++) {
        set->area[f] = 0;
        set->pos[f][0] = 0.0;
        set->pos[f][1] = 0.0;
        set->clip[f][0] = gw;
        set->clip[f][1] = 0;
        set->clip[f][2] = gh;
        set->clip[f][3] = 0;
    }
    for (int k = 0; k < count; k++) {
        const int f = ref[k] - 1;
        const MVLabelAccum &a = acc[k];
        set->area[f] += a.area;
        set->pos[f][0] += a.sum_x;
        set->pos[f][1] += a.sum_y;
        int32_t *c = set->clip[f];
        if (a.min_x < c[0]) c[0] = a.min_x;
        if (a.max_x > c[1]) c[1] = a.max_x;
        if (a.min_y < c[2]) c[2] = a.min_y;
        if (a.max_y > c[3]) c[3] = a.max_y;
    }
    for (int f = 0; f < num; f++) {
        set->pos[f][0] /= set->area[f];
        set->pos[f][1] /= set->area[f];
    }
}

template <bool Debug>
int16_t *labelingPass(unsigned char *image, int thresh, int *label_num, int **area, double **pos,
                      int **clip, int **label_ref, int side)
{
    MVLabelSet *set = mvLabelSetOf(side);
    int gw, gh;
    if (!gridFits(&gw, &gh)) return nullptr;
    unsigned char *dbg = Debug ? debugBuffer(side != 0, gw, gh) : nullptr;
    const int step = mvImageProcMode == 1 ? 2 : 1;

    set->provisional_num = 0;
    const int count = scanGrid<Debug>(image, sumThreshold(thresh), gw, gh, step, dbg, set);
    if (count < 0) return nullptr;
    set->provisional_num = count;

    const int num = resolveClasses(set->label_ref, count);
    set->label_num = num;
    *label_num = num;
    if (num == 0) return set->label_image;
    fillTables(set, count, num, gw, gh);

    *area = set->area;
    *pos = &set->pos[0][0];
    *clip = &set->clip[0][0];
    *label_ref = set->label_ref;
    return set->label_image;
}

} // namespace

MVLabelSet *mvLabelSetOf(int side)
{
    return side != 0 ? &g_left : &g_right;
}

void mvLabelGridSize(int *gw, int *gh)
{
    if (mvImageProcMode == 1) {
        *gw = mvImXsize / 2;
        *gh = mvImYsize / 2;
    } else {
        *gw = mvImXsize;
        *gh = mvImYsize;
    }
}

int16_t *mvLabelingScan(unsigned char *image, int thresh, int *label_num, int **area, double **pos,
                        int **clip, int **label_ref, int side)
{
    return labelingPass<false>(image, thresh, label_num, area, pos, clip, label_ref, side);
}

int16_t *mvLabelingScanDebug(unsigned char *image, int thresh, int *label_num, int **area,
                             double **pos, int **clip, int **label_ref, int side)
{
    return labelingPass<true>(image, thresh, label_num, area, pos, clip, label_ref, side);
}

extern "C" {

MV_API int16_t *mvsLabeling(unsigned char *image, int thresh, int *label_num, int **area,
                            double **pos, int **clip, int **label_ref, int side)
{
    if (mvDebug == 0)
        return mvLabelingScan(image, thresh, label_num, area, pos, clip, label_ref, side);
    return mvLabelingScanDebug(image, thresh, label_num, area, pos, clip, label_ref, side);
}

MV_API int16_t *mvLabeling(unsigned char *image, int thresh, int *label_num, int **area,
                           double **pos, int **clip, int **label_ref)
{
    return mvsLabeling(image, thresh, label_num, area, pos, clip, label_ref, 1);
}

MV_API void mvsGetImgFeature(int *num, int **area, int **clip, double **pos, int side)
{
    MVLabelSet *set = mvLabelSetOf(side);
    *num = set->label_num;
    *area = set->area;
    *clip = &set->clip[0][0];
    *pos = &set->pos[0][0];
}

MV_API void mvGetImgFeature(int *num, int **area, int **clip, double **pos)
{
    mvsGetImgFeature(num, area, clip, pos, 1);
}

} // extern "C"
