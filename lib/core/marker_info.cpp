// Edge lines and marker info: turns candidate squares into marker records by
// fitting a line to each edge of the border (in ideal image coordinates),
// intersecting neighbouring lines into sub-pixel corners and identifying the
// picture inside.
#include "malloc_error.h"
#include "marker_info_internal.h"

namespace {

// Record arrays: the left one is shared by the single-camera calls and the
// stereo calls for the left image; the right one serves the right image.
MVMarkerInfo marker_info_left[MV_MAX_MARKERS];
MVMarkerInfo marker_info_right[MV_MAX_MARKERS];

// Work storage of the fit; the library ends the process when it runs out.
MVMatrix *alloc_matrix_or_die(int rows, int cols)
{
    MVMatrix *m = mvMatrixAlloc(rows, cols);
    if (m == nullptr) mvMallocErrorExit();
    return m;
}

MVVec *alloc_vec_or_die(int len)
{
    MVVec *v = mvVecAlloc(len);
    if (v == nullptr) mvMallocErrorExit();
    return v;
}

MVMarkerInfo *fill_marker_info(const unsigned char *image, MVMarkerInfo2 *marker_info2,
                               int *marker_num, MVMarkerInfo *records, const double *dist_factor)
{
    int j = 0;
    for (int i = 0; i < *marker_num && j < MV_MAX_MARKERS; i++) {
        MVMarkerInfo2 *cand = &marker_info2[i];
        MVMarkerInfo *rec = &records[j];
        rec->area = cand->area;
        rec->pos[0] = cand->pos[0];
        rec->pos[1] = cand->pos[1];
        if (mvGetLineFit(cand->contour_x, cand->contour_y, cand->contour_len, cand->vertex,
                         rec->line, rec->vertex, dist_factor) < 0) {
            continue;
        }
        mvGetCode(image, cand->contour_x, cand->contour_y, cand->vertex, &rec->id, &rec->dir,
                  &rec->cf);
        j++;
    }
    *marker_num = j;
    return records;
}

} // namespace

extern "C" {

int mvGetLineFit(const int *x_coord, const int *y_coord, int /*contour_len*/, const int vertex[5],
                 double line[4][3], double v[4][2], const double dist_factor[4])
{
    double dist[4] = {dist_factor[0], dist_factor[1], dist_factor[2], dist_factor[3]};
    MVMatrix *evec = alloc_matrix_or_die(2, 2);
    MVVec *ev = alloc_vec_or_die(2);
    MVVec *mean = alloc_vec_or_die(2);

    bool fitted = true;
    for (int k = 0; k < 4 && fitted; k++) {
        int s = vertex[k];
        int e = vertex[k + 1];
        // Leave out about 5 % of the edge at each end, where the corners round off.
        double t = (e - s + 1) * 0.05 + 0.5;
        int first = (int)(s + t);
        int last = (int)(e - t);
        int n = last - first + 1;
        if (n < 2) {
            fitted = false;
            break;
        }
        MVMatrix *points = alloc_matrix_or_die(n, 2);
        for (int r = 0; r < n; r++) {
            mvParamObserv2Ideal(dist, (double)x_coord[first + r], (double)y_coord[first + r],
                                &points->values[r * 2], &points->values[r * 2 + 1]);
        }
        if (mvMatrixPCA(points, evec, ev, mean) < 0) {
            fitted = false;
        } else {
            // The first eigenvector is the edge direction; its normal is the line's (a, b).
            line[k][0] = evec->values[1];
            line[k][1] = -evec->values[0];
            line[k][2] = -(line[k][0] * mean->values[0] + line[k][1] * mean->values[1]);
        }
        mvMatrixFree(points);
    }
    mvMatrixFree(evec);
    mvVecFree(ev);
    mvVecFree(mean);
    if (!fitted) return -1;

    for (int k = 0; k < 4; k++) {
        int p = (k + 3) % 4;
        double d = line[p][0] * line[k][1] - line[k][0] * line[p][1];
        if (d == 0.0) return -1;
        v[k][0] = (line[p][1] * line[k][2] - line[k][1] * line[p][2]) / d;
        v[k][1] = (line[k][0] * line[p][2] - line[p][0] * line[k][2]) / d;
    }
    return 0;
}

MV_API int mvGetLine(const int *x_coord, const int *y_coord, int contour_len, const int vertex[5],
                     double line[4][3], double v[4][2])
{
    return mvGetLineFit(x_coord, y_coord, contour_len, vertex, line, v, mvParam.dist_factor);
}

MV_API int mvsGetLine(const int *x_coord, const int *y_coord, int contour_len, const int vertex[5],
                      double line[4][3], double v[4][2], int side)
{
    return mvGetLineFit(x_coord, y_coord, contour_len, vertex, line, v,
                        side ? mvsParam.dist_factorL : mvsParam.dist_factorR);
}

MV_API MVMarkerInfo *mvGetMarkerInfo(const unsigned char *image, MVMarkerInfo2 *marker_info2,
                                     int *marker_num)
{
    return fill_marker_info(image, marker_info2, marker_num, marker_info_left, mvParam.dist_factor);
}

MV_API MVMarkerInfo *mvsGetMarkerInfo(const unsigned char *image, MVMarkerInfo2 *marker_info2,
                                      int *marker_num, int side)
{
    if (side) {
        return fill_marker_info(image, marker_info2, marker_num, marker_info_left,
                                mvsParam.dist_factorL);
    }
    return fill_marker_info(image, marker_info2, marker_num, marker_info_right,
                            mvsParam.dist_factorR);
}

} // extern "C"
