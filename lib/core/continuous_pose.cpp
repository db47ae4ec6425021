// Pose of a marker tracked in the previous frame: the fit starts from the
// previous rotation, with the one-shot estimate as a fallback.
#include <MV/mv.h>

#include "continuous_pose_internal.h"
#include "marker_pose_internal.h"

#include <cstring>

double mvGetTransMatFromPrev(MVMarkerInfo *marker_info, double prev_conv[3][4], double center[2],
                             double width, double conv[3][4])
{
    // Copied before anything is written: conv may be prev_conv.
    double rot[3][3];
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 3; i++) rot[j][i] = prev_conv[j][i];
    double ppos2d[4][2], ppos3d[4][2];
    mvMarkerCornerPairs(marker_info, center, width, ppos2d, ppos3d);
    return mvFitMarkerRepeated(rot, ppos2d, ppos3d, conv);
}

double mvGetTransMatContWith(MVFromPrevFit from_prev, MVOneShotFit one_shot,
                             MVMarkerInfo *marker_info, double prev_conv[3][4], double center[2],
                             double width, double conv[3][4])
{
    double err = from_prev(marker_info, prev_conv, center, width, conv);
    // Only an error strictly above 1.0 tries the one-shot estimate, and only a
    // strictly smaller error replaces the continuous one.
    if (err > 1.0) {
        double wtrans[3][4];
        double err2 = one_shot(marker_info, center, width, wtrans);
        if (err2 < err) {
            // A failed one-shot estimate (-1.0) wrote no pose: conv keeps the
            // continuous estimate while the result reports the failure.
            if (err2 >= 0.0) std::memcpy(conv, wtrans, sizeof wtrans);
            err = err2;
        }
    }
    return err;
}

extern "C" MV_API double mvGetTransMatCont(MVMarkerInfo *marker_info, double prev_conv[3][4],
                                           double center[2], double width, double conv[3][4])
{
    return mvGetTransMatContWith(mvGetTransMatFromPrev, mvGetTransMat, marker_info, prev_conv,
                                 center, width, conv);
}
