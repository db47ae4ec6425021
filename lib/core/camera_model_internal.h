// Small vector helpers of the camera model.
#ifndef MV_CORE_CAMERA_MODEL_INTERNAL_H
#define MV_CORE_CAMERA_MODEL_INTERNAL_H

extern "C" {

// sqrt(a^2 + b^2 + c^2)
double mvNorm3(double a, double b, double c);
// a*d + b*e + c*f
double mvDot3(double a, double b, double c, double d, double e, double f);

} // extern "C"

#endif
