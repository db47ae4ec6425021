// Candidate squares: traces the border of every labeled region of plausible
// size, keeps the regions whose border splits into four straight runs, and
// drops the smaller of two candidates with nearly the same centre.
#include <MV/mv.h>

#include "candidates_internal.h"
#include "labeling_internal.h"

#include <cstdio>
#include <cstring>

namespace {

// Result storage of mvDetectMarker2, which returns a pointer into it: the next call overwrites the
// earlier result, and calls must not overlap.
MVMarkerInfo2 g_candidates[MV_MAX_MARKERS];
// Scratch for rotating a border.
int32_t g_rot_x[MV_MAX_CONTOUR];
int32_t g_rot_y[MV_MAX_CONTOUR];

// Border tracer directions, clockwise on the screen from "up".
const int kStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
// With y growing downwards, 0 is up, 2 right, 4 down and 6 left; odd numbers are diagonals, and
// adding 4 modulo 8 gives the opposite direction.
const int kStepY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// Largest distinct border points a trace may store.
const int kMaxBorder = MV_MAX_CONTOUR - 1;

} // namespace

// Finds the point farthest from the chord st-ed and, if it is too far off, splits there and
// recurses into both parts. The first part is handled before v1 is stored, so vertex fills in
// border order; st and ed are not reported. thresh is a squared distance. At most six vertices are
// stored, and a seventh makes the call fail.
int mvSplitContourSegment(int *x_coord, int *y_coord, int st, int ed, double thresh, int *vertex,
                          int *vnum)
{
    const double a = y_coord[ed] - y_coord[st];
    const double b = x_coord[st] - x_coord[ed];
    const double c = static_cast<double>(x_coord[ed]) * y_coord[st] -
                     static_cast<double>(y_coord[ed]) * x_coord[st];
    double dmax = 0.0;
    int v1 = st;
    for (int i = st + 1; i < ed; i++) {
        // d is the distance to the chord times the chord's length, so the division waits until the
        // test below. For a chord from (0, 0) to (10, 0) and the point (5, 3), d is -30 and 900 /
        // 100 gives the squared distance 9.
        const double d = a * x_coord[i] + b * y_coord[i] + c;
        if (d * d > dmax) {
            dmax = d * d;
            v1 = i;
        }
    }
    // If both ends coincide this is 0 / 0, the comparison is false and no split happens.
    if (dmax / (a * a + b * b) > thresh) {
        if (mvSplitContourSegment(x_coord, y_coord, st, v1, thresh, vertex, vnum) < 0) return -1;
        if (*vnum > 5) return -1;
        vertex[*vnum] = v1;
        (*vnum)++;
        if (mvSplitContourSegment(x_coord, y_coord, v1, ed, thresh, vertex, vnum) < 0) return -1;
    }
    return 0;
}

// Relies on contour point 0 being a corner, as mvGetContour arranges. The point w farthest from it
// is first taken as the opposite corner, and the border is split into the runs 0..w and w..n-1.
// Vertices are stored as contour indices, not coordinates.
int mvFindSquareCorners(int area, MVMarkerInfo2 *mi, double factor)
{
    const int n = mi->contour_len;
    const int *x = mi->contour_x;
    const int *y = mi->contour_y;
    int w = 0;
    int dmax = 0;
    for (int i = 1; i < n - 1; i++) {
        const int dx = x[i] - x[0], dy = y[i] - y[0];
        const int d = dx * dx + dy * dy;
        if (d > dmax) {
            dmax = d;
            w = i;
        }
    }

    // The tolerance grows with the region: area 7500 and factor 1 give 100, so a point must lie
    // more than 10 cells off the chord to count as a corner.
    const double thresh = area / 0.75 * 0.01 * factor;
    int wv1[10], wv2[10];
    int wvnum1 = 0, wvnum2 = 0;
    if (mvSplitContourSegment(mi->contour_x, mi->contour_y, 0, w, thresh, wv1, &wvnum1) < 0)
        return -1;
    if (mvSplitContourSegment(mi->contour_x, mi->contour_y, w, n - 1, thresh, wv2, &wvnum2) < 0)
        return -1;

    if (wvnum1 == 1 && wvnum2 == 1) {
        mi->vertex[1] = wv1[0];
        mi->vertex[2] = w;
        mi->vertex[3] = wv2[0];
    } else if (wvnum1 > 1 && wvnum2 == 0) {
        // Both missing corners lie before w, so w is a neighbour of corner 0 rather than its
        // opposite. Halving that run must leave exactly one corner in each half.
        const int m = w / 2;
        wvnum1 = wvnum2 = 0;
        if (mvSplitContourSegment(mi->contour_x, mi->contour_y, 0, m, thresh, wv1, &wvnum1) < 0)
            return -1;
        if (mvSplitContourSegment(mi->contour_x, mi->contour_y, m, w, thresh, wv2, &wvnum2) < 0)
            return -1;
        if (!(wvnum1 == 1 && wvnum2 == 1)) return -1;
        mi->vertex[1] = wv1[0];
        mi->vertex[2] = wv2[0];
        mi->vertex[3] = w;
    } else if (wvnum1 == 0 && wvnum2 > 1) {
        // The mirrored case: w is the second corner, and the other two are sought in the halves of
        // the run from w to the end.
        const int m = (w + n - 1) / 2;
        wvnum1 = wvnum2 = 0;
        if (mvSplitContourSegment(mi->contour_x, mi->contour_y, w, m, thresh, wv1, &wvnum1) < 0)
            return -1;
        if (mvSplitContourSegment(mi->contour_x, mi->contour_y, m, n - 1, thresh, wv2, &wvnum2) < 0)
            return -1;
        if (!(wvnum1 == 1 && wvnum2 == 1)) return -1;
        mi->vertex[1] = w;
        mi->vertex[2] = wv1[0];
        mi->vertex[3] = wv2[0];
    } else {
        return -1;
    }
    mi->vertex[0] = 0;
    // The last index repeats point 0, so side k runs from vertex[k] to vertex[k + 1] for all four
    // sides.
    mi->vertex[4] = n - 1;
    return 0;
}

extern "C" {

// Walks the region's outer border clockwise and stores it as a closed chain. clip holds the least
// and greatest x, then the least and greatest y. Neighbours are read without a bounds check, so
// the region must keep clear of the grid's edge; mvDetectMarker2 skips those that do not.
MV_API int mvGetContour(int16_t *limage, int *label_ref, int label, int clip[4], MVMarkerInfo2 *mi)
{
    int gw, gh;
    mvLabelGridSize(&gw, &gh);

    // Start point: the first cell of the label in the top row of its box.
    const int sy = clip[2];
    int sx = -1;
    {
        const int16_t *row = limage + static_cast<size_t>(sy) * gw;
        for (int i = clip[0]; i <= clip[1]; i++) {
            // A positive cell value is a provisional label, and label_ref maps it, counted from 1,
            // to the region's final label.
            const int p = row[i];
            if (p > 0 && label_ref[p - 1] == label) {
                sx = i;
                break;
            }
        }
    }
    if (sx < 0) {
        std::printf("??? 1\n");
        return -1;
    }

    int32_t *cx = mi->contour_x;
    int32_t *cy = mi->contour_y;
    cx[0] = sx;
    cy[0] = sy;
    int count = 1;
    int dir = 5;
    for (;;) {
        const int px = cx[count - 1], py = cy[count - 1];
        // Turns back (+4) and one step further, so the search starts just past the cell the walk
        // came from. After a move right (2) it starts at 7, up-left. The initial 5 makes the very
        // first search start at 2, right.
        dir = (dir + 5) % 8;
        int k;
        for (k = 0; k < 8; k++) {
            const int nx = px + kStepX[dir], ny = py + kStepY[dir];
            if (limage[static_cast<size_t>(ny) * gw + nx] > 0) break;
            dir = (dir + 1) % 8;
        }
        // All eight neighbours are empty: the region is a single cell and has no border to follow.
        if (k == 8) {
            std::printf("??? 2\n");
            return -1;
        }
        cx[count] = px + kStepX[dir];
        cy[count] = py + kStepY[dir];
        if (cx[count] == sx && cy[count] == sy) break;
        count++;
        // Stopping here keeps a slot free for the closing point added at the end.
        if (count == kMaxBorder) {
            std::printf("??? 3\n");
            return -1;
        }
    }

    // Start the chain at the point farthest from the start point.
    const int n = count;
    // The start cell may lie in the middle of a side, but the point of a convex quadrilateral
    // farthest from it is a corner, which is what mvFindSquareCorners needs at index 0. With n = 8
    // and far = 3, old point 3 moves to index 0 and old point 0 to index 5.
    int far = 0;
    int dmax = 0;
    for (int i = 1; i < n; i++) {
        const int dx = cx[i] - sx, dy = cy[i] - sy;
        const int d = dx * dx + dy * dy;
        if (d > dmax) {
            dmax = d;
            far = i;
        }
    }
    for (int i = 0; i < n; i++) {
        g_rot_x[i] = cx[(i + far) % n];
        g_rot_y[i] = cy[(i + far) % n];
    }
    std::memcpy(cx, g_rot_x, static_cast<size_t>(n) * sizeof(int32_t));
    std::memcpy(cy, g_rot_y, static_cast<size_t>(n) * sizeof(int32_t));
    cx[n] = cx[0];
    cy[n] = cy[0];
    mi->contour_len = n + 1;
    return 0;
}

// Region i has label i + 1, with its area, centre and box at i, 2i and 4i. The returned records
// stay in static storage and are replaced by the next call.
MV_API MVMarkerInfo2 *mvDetectMarker2(int16_t *limage, int label_num, int *label_ref, int *warea,
                                      double *wpos, int *wclip, int area_max, int area_min,
                                      double factor, int *marker_num)
{
    int gw, gh;
    mvLabelGridSize(&gw, &gh);
    if (mvImageProcMode == 1) {
        // In this mode the label grid has half the scale of the results, so areas shrink by four
        // (70 becomes 17 in integer division). The end of the function scales the results back.
        area_max /= 4;
        area_min /= 4;
    }

    int num = 0;
    for (int i = 0; i < label_num && num < MV_MAX_MARKERS; i++) {
        if (warea[i] < area_min || warea[i] > area_max) continue;
        const int *clip = &wclip[i * 4];
        if (clip[0] == 1 || clip[1] == gw - 2 || clip[2] == 1 || clip[3] == gh - 2) continue;
        MVMarkerInfo2 *mi = &g_candidates[num];
        // num advances only after both steps succeed, so a rejected region's slot is reused by the
        // next one.
        if (mvGetContour(limage, label_ref, i + 1, &wclip[i * 4], mi) < 0) continue;
        if (mvFindSquareCorners(warea[i], mi, factor) < 0) continue;
        mi->area = warea[i];
        mi->pos[0] = wpos[i * 2];
        mi->pos[1] = wpos[i * 2 + 1];
        num++;
    }

    // Of two candidates with nearly the same centre the smaller goes (the
    // earlier on equal areas); a dropped candidate has area 0.
    for (int i = 0; i < num; i++) {
        for (int j = i + 1; j < num; j++) {
            const double dx = g_candidates[i].pos[0] - g_candidates[j].pos[0];
            const double dy = g_candidates[i].pos[1] - g_candidates[j].pos[1];
            const double d = dx * dx + dy * dy;
            // d is a squared distance, so the limit is half the side of a square with the larger
            // area: for area 400, centres less than 10 cells apart. A dropped candidate, with area
            // 0, cannot remove another.
            if (g_candidates[i].area > g_candidates[j].area) {
                if (g_candidates[i].area / 4 > d) g_candidates[j].area = 0;
            } else {
                if (g_candidates[j].area / 4 > d) g_candidates[i].area = 0;
            }
        }
    }
    int kept = 0;
    for (int i = 0; i < num; i++) {
        if (g_candidates[i].area == 0) continue;
        // kept never exceeds i, so moving records down overwrites only dropped or already moved
        // ones and preserves their order.
        if (kept != i) std::memcpy(&g_candidates[kept], &g_candidates[i], sizeof(MVMarkerInfo2));
        kept++;
    }

    if (mvImageProcMode == 1) {
        for (int i = 0; i < kept; i++) {
            MVMarkerInfo2 *mi = &g_candidates[i];
            mi->area *= 4;
            mi->pos[0] *= 2.0;
            mi->pos[1] *= 2.0;
            // contour_len counts the closing point, so the chain stays closed. The vertex entries
            // are indices and need no scaling.
            for (int k = 0; k < mi->contour_len; k++) {
                mi->contour_x[k] *= 2;
                mi->contour_y[k] *= 2;
            }
        }
    }

    *marker_num = kept;
    return g_candidates;
}

} // extern "C"
