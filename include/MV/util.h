/* Pose, quaternion and timing utilities. */
#ifndef MV_UTIL_H
#define MV_UTIL_H

#include <MV/config.h>

MV_BEGIN_DECLS

/* ---- Pose, quaternion and timing utilities ---- */

/* Poses are 3x4 [R | t] matrices mapping x to R*x + t. */

/* result = a*b (b applies first); result is a third array. Returns 0. */
MV_API int mvUtilMatMul(double a[3][4], double b[3][4], double result[3][4]);
/* result = inverse of the pose s (result may be s). Returns 0, or -1 when s
 * cannot be inverted (singular) or out of memory; on -1 result is left
 * unwritten. */
MV_API int mvUtilMatInv(double s[3][4], double result[3][4]);
/* Pose to quaternion (x, y, z, w) and position; -1 when 1 + trace is negative. */
MV_API int mvUtilMat2QuatPos(double m[3][4], double quat[4], double pos[3]);
/* Quaternion (x, y, z, w) and position to pose; the quaternion is not normalised. */
MV_API int mvUtilQuatPos2Mat(double quat[4], double pos[3], double m[3][4]);

/* Frame-rate timer on the wall clock, millisecond resolution. */
MV_API void mvUtilTimerReset(void);
/* Seconds since the last reset (since the epoch before the first one). */
MV_API double mvUtilTimer(void);
/* Returns at once. */
MV_API void mvUtilSleep(int msec);

MV_END_DECLS

#endif
