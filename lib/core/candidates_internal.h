// Corner search of the candidate squares, for the tests.
#ifndef MV_CORE_CANDIDATES_INTERNAL_H
#define MV_CORE_CANDIDATES_INTERNAL_H

#include <MV/mv.h>

extern "C" {

// Finds the four corners on the candidate's border and writes vertex[0..4].
// Returns 0, -1 when the border is not a quadrilateral.
int mvFindSquareCorners(int area, MVMarkerInfo2 *marker_info2, double factor);

// Splits the border stretch from index st to ed at the points farther than
// sqrt(thresh) from its chord, recursively; appends split indices in border order.
// Returns 0, -1 when a stretch needs more than six splits.
int mvSplitContourSegment(int *x_coord, int *y_coord, int st, int ed, double thresh, int *vertex,
                          int *vnum);

} // extern "C"

#endif
