/*
 * One pass keeps the best index so far; the strict comparison lets the earlier of equals stand.
 */
#include "marker_choice.h"

int chooseMarker(const MVMarkerInfo *marker_info, int marker_num, int patt_id)
{
    int k = -1;
    for (int j = 0; j < marker_num; j++) {
        if (marker_info[j].id != patt_id) continue;
        if (k == -1 || marker_info[k].cf < marker_info[j].cf) k = j;
    }
    return k;
}
