// Small helpers of the pose tests: poses built from angles by plain matrix
// products, pinhole projection, and marker records made from a known pose.
#ifndef MV_TESTS_POSE_FIXTURE_H
#define MV_TESTS_POSE_FIXTURE_H

#include <MV/mv.h>

#include "core_state.h"
#include "frame_render.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace posefix {

const double kPi = 3.14159265358979323846;

inline double deg(double d)
{
    return d * kPi / 180.0;
}

// The matrix of the standard test camera (640x480, off-centre principal
// point, unequal focal lengths) with a little skew added, so that a fault in
// the use of any entry shows.
inline void testCamera(double cpara[3][4])
{
    const MVParam cam = mvtest::standardTestCamera();
    std::memcpy(cpara, cam.mat, sizeof cam.mat);
    cpara[0][1] = 1.5;
}

// That camera as the record of a 640x480 frame with the given distortion factors.
inline MVParam testParam(const double dist[4])
{
    double m[3][4];
    testCamera(m);
    return mvtest::cameraRecord(640, 480, m, dist);
}

inline void matMul3(const double a[3][3], const double b[3][3], double r[3][3])
{
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
}

// Rotation by `angle` radians about the axis (ax, ay, az) (any length but 0).
inline void axisRotation(double ax, double ay, double az, double angle, double r[3][3])
{
    double n = std::sqrt(ax * ax + ay * ay + az * az);
    double x = ax / n, y = ay / n, z = az / n;
    double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    double m[3][3] = {{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
                      {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
                      {t * x * z - s * y, t * y * z + s * x, t * z * z + c}};
    std::memcpy(r, m, sizeof m);
}

inline void rotZ(double t, double r[3][3])
{
    const double m[3][3] = {{std::cos(t), -std::sin(t), 0},
                            {std::sin(t), std::cos(t), 0},
                            {0, 0, 1}};
    std::memcpy(r, m, sizeof m);
}

inline void rotY(double t, double r[3][3])
{
    const double m[3][3] = {{std::cos(t), 0, std::sin(t)},
                            {0, 1, 0},
                            {-std::sin(t), 0, std::cos(t)}};
    std::memcpy(r, m, sizeof m);
}

inline void rotX(double t, double r[3][3])
{
    const double m[3][3] = {{1, 0, 0},
                            {0, std::cos(t), -std::sin(t)},
                            {0, std::sin(t), std::cos(t)}};
    std::memcpy(r, m, sizeof m);
}

// Rz(a) * Ry(b) * Rz(c - a) by plain products.
inline void rotFromAngles(double a, double b, double c, double r[3][3])
{
    double za[3][3], yb[3][3], zc[3][3], t[3][3];
    rotZ(a, za);
    rotY(b, yb);
    rotZ(c - a, zc);
    matMul3(za, yb, t);
    matMul3(t, zc, r);
}

// A marker facing the camera: turned by `spin` about its own Z axis, tilted
// by `tilt` about the axis at angle `tilt_dir` in its plane, at (tx, ty, tz).
inline void markerPose(double spin, double tilt, double tilt_dir, double tx, double ty, double tz,
                       double conv[3][4])
{
    double flip[3][3], s[3][3], d[3][3], dn[3][3], tl[3][3], t1[3][3], t2[3][3], t3[3][3], r[3][3];
    rotX(kPi, flip); // model Z towards the camera, model Y up on the screen
    rotZ(spin, s);
    rotZ(tilt_dir, d);
    rotZ(-tilt_dir, dn);
    rotX(tilt, tl);
    matMul3(d, tl, t1);
    matMul3(t1, dn, t2); // tilt about the in-plane axis at tilt_dir
    matMul3(flip, t2, t3);
    matMul3(t3, s, r);
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) conv[i][j] = r[i][j];
    }
    conv[0][3] = tx;
    conv[1][3] = ty;
    conv[2][3] = tz;
}

// Ideal image position of the model point p under the pose conv.
inline void project(const double cpara[3][4], const double conv[3][4], const double p[3],
                    double out[2])
{
    double c[3];
    for (int i = 0; i < 3; i++)
        c[i] = conv[i][0] * p[0] + conv[i][1] * p[1] + conv[i][2] * p[2] + conv[i][3];
    double u = cpara[0][0] * c[0] + cpara[0][1] * c[1] + cpara[0][2] * c[2] + cpara[0][3];
    double v = cpara[1][0] * c[0] + cpara[1][1] * c[1] + cpara[1][2] * c[2] + cpara[1][3];
    double h = cpara[2][0] * c[0] + cpara[2][1] * c[1] + cpara[2][2] * c[2] + cpara[2][3];
    out[0] = u / h;
    out[1] = v / h;
}

// Model corner k of a square of the given width centred on center.
inline void modelCorner(int k, const double center[2], double width, double p[3])
{
    const double sx[4] = {-1, 1, 1, -1}, sy[4] = {1, 1, -1, -1};
    p[0] = center[0] + sx[k] * width / 2;
    p[1] = center[1] + sy[k] * width / 2;
    p[2] = 0.0;
}

// Unit-normal line through two points.
inline void lineThrough(const double p[2], const double q[2], double l[3])
{
    double ex = q[0] - p[0], ey = q[1] - p[1];
    double n = std::sqrt(ex * ex + ey * ey);
    l[0] = ey / n;
    l[1] = -ex / n;
    l[2] = -(l[0] * p[0] + l[1] * p[1]);
}

// Fills the corners and lines of a record from its corners: corner k starts
// edge k.
inline void linesFromCorners(MVMarkerInfo *info)
{
    for (int k = 0; k < 4; k++)
        lineThrough(info->vertex[k], info->vertex[(k + 1) % 4], info->line[k]);
}

// The record of a marker of the given width and centre seen at pose conv and
// reported with orientation dir: model corner k lands in corner (k + 4 - dir) % 4.
// `jitter` moves the corners by a fixed small pattern (pixels), so that the
// corners are not an exact projection.
inline MVMarkerInfo markerRecord(const double cpara[3][4], const double conv[3][4],
                                 const double center[2], double width, int dir, double jitter = 0.0)
{
    const double jx[4] = {0.31, -0.17, 0.23, -0.29}, jy[4] = {-0.21, 0.27, 0.13, -0.33};
    MVMarkerInfo info;
    std::memset(&info, 0, sizeof info);
    info.id = 0;
    info.dir = dir;
    info.cf = 1.0;
    for (int k = 0; k < 4; k++) {
        double p[3], x[2];
        modelCorner(k, center, width, p);
        project(cpara, conv, p, x);
        int v = (k + 4 - dir) % 4;
        info.vertex[v][0] = x[0] + jitter * jx[k];
        info.vertex[v][1] = x[1] + jitter * jy[k];
    }
    linesFromCorners(&info);
    return info;
}

// The record base (a dir-0 record) reported with orientation dir: its entries
// m hold entries (m + dir) % 4 of base, so that it describes the same marker.
inline MVMarkerInfo turnedRecord(const MVMarkerInfo &base, int dir)
{
    MVMarkerInfo turned = base;
    turned.dir = dir;
    for (int m = 0; m < 4; m++) {
        std::memcpy(turned.vertex[m], base.vertex[(m + dir) % 4], sizeof turned.vertex[m]);
        std::memcpy(turned.line[m], base.line[(m + dir) % 4], sizeof turned.line[m]);
    }
    return turned;
}

// Angle in degrees of the rotation that takes r1 into r2.
inline double rotationErrorDeg(const double r1[3][3], const double r2[3][3])
{
    double tr = 0.0;
    for (int i = 0; i < 3; i++)
        for (int k = 0; k < 3; k++) tr += r1[k][i] * r2[k][i];
    double c = std::max(-1.0, std::min(1.0, (tr - 1.0) / 2.0));
    return std::acos(c) * 180.0 / kPi;
}

inline void rotOf(const double conv[3][4], double r[3][3])
{
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) r[i][j] = conv[i][j];
}

} // namespace posefix

#endif
