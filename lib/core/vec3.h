// 3-vector arithmetic of the camera model and the pose estimation. Each sum is
// taken in index order, so every caller gets the same bits for the same input.
#ifndef MV_CORE_VEC3_H
#define MV_CORE_VEC3_H

#include <math.h>

extern "C" {

// a*d + b*e + c*f
static inline double mvDot3(double a, double b, double c, double d, double e, double f)
{
    return a * d + b * e + c * f;
}

// sqrt(a^2 + b^2 + c^2)
static inline double mvNorm3(double a, double b, double c)
{
    return sqrt(mvDot3(a, b, c, a, b, c));
}

// The same on arrays of three.
static inline double mvVec3Dot(const double u[3], const double v[3])
{
    return mvDot3(u[0], u[1], u[2], v[0], v[1], v[2]);
}

static inline double mvVec3Norm(const double u[3])
{
    return mvNorm3(u[0], u[1], u[2]);
}

// out = u x v; out must not be u or v.
static inline void mvVec3Cross(const double u[3], const double v[3], double out[3])
{
    out[0] = u[1] * v[2] - u[2] * v[1];
    out[1] = u[2] * v[0] - u[0] * v[2];
    out[2] = u[0] * v[1] - u[1] * v[0];
}

} // extern "C"

#endif
