// Edge lines and marker info: internal interface.
#ifndef MV_CORE_MARKER_INFO_INTERNAL_H
#define MV_CORE_MARKER_INFO_INTERNAL_H

#include <MV/mv.h>

extern "C" {
// Worker of mvGetLine and mvsGetLine: fits the four edge lines and corners of
// a border chain with the given distortion factors (x0, y0, f, s).
int mvGetLineFit(const int *x_coord, const int *y_coord, int contour_len, const int vertex[5],
                 double line[4][3], double v[4][2], const double dist_factor[4]);
}

#endif
