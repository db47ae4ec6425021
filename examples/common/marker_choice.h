// The samples' rule for which detected marker carries a pattern.
#ifndef MV_COMMON_MARKER_CHOICE_H
#define MV_COMMON_MARKER_CHOICE_H

#include <MV/mv.h>

#ifdef __cplusplus
extern "C" {
#endif

// Index of the entry of marker_info[0 .. marker_num - 1] whose id is `patt_id`
// with the highest confidence (the lowest index among equals), or -1 when none
// carries the pattern.
int chooseMarker(const MVMarkerInfo *marker_info, int marker_num, int patt_id);

#ifdef __cplusplus
}
#endif

#endif
