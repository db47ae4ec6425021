// Internal interface of the continuous pose.
#ifndef MV_CORE_CONTINUOUS_POSE_INTERNAL_H
#define MV_CORE_CONTINUOUS_POSE_INTERNAL_H

#include <MV/mv.h>

extern "C" {

// The marker pose fitted from the rotation of prev_conv alone (its
// translation is not read); prev_conv and conv may be the same array.
// Writes conv and returns the error of the last fit.
double mvGetTransMatFromPrev(MVMarkerInfo *marker_info, double prev_conv[3][4], double center[2],
                             double width, double conv[3][4]);

// The two estimates the continuous pose chooses between.
typedef double (*MVFromPrevFit)(MVMarkerInfo *marker_info, double prev_conv[3][4], double center[2],
                                double width, double conv[3][4]);
typedef double (*MVOneShotFit)(MVMarkerInfo *marker_info, double center[2], double width,
                               double conv[3][4]);

// The choice of mvGetTransMatCont, made between the given estimates.
double mvGetTransMatContWith(MVFromPrevFit from_prev, MVOneShotFit one_shot,
                             MVMarkerInfo *marker_info, double prev_conv[3][4], double center[2],
                             double width, double conv[3][4]);

} // extern "C"

#endif
