// The texts of birdseye's report box: the camera's position in marker
// coordinates, or its position and orientation as a quaternion. Each is cut to
// fit its buffer, however large the numbers.
#ifndef MV_BIRDSEYE_CAMERA_REPORT_H
#define MV_BIRDSEYE_CAMERA_REPORT_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// The report texts' buffer size.
#define CAMERA_REPORT_SIZE 256

// " RAW: Cam Pos x: <x>  y: <y>  z: <z>" (each "%3.1f") into text, at most
// size - 1 characters and a terminator.
void formatPositionReport(char *text, size_t size, const double pos[3]);
// Two lines into text, at most size - 1 characters and a terminator: the
// position line " QUAT: Pos x: <x>  y: <y>  z: <z>" (each "%3.1f") ending in
// a line feed, then "      Quat qx: <x> qy: <y> qz: <z> qw: <w> " (each
// "%3.2f"), each line first made in a buffer of CAMERA_REPORT_SIZE.
void formatQuatReport(char *text, size_t size, const double pos[3], const double quat[4]);

#ifdef __cplusplus
}
#endif

#endif
