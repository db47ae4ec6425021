// Rotation angles and the direct angle search that refines a pose's rotation
// for a fixed translation.
#include <MV/mv.h>

#include "vec3.h"

#include <cmath>

namespace {

// Step of the first iteration of the search: 10 degrees.
const double kStartStep = 0.17453292519943295;
const int kIterations = 10;
// An iteration's best error starts here; only strictly smaller errors win.
const double kMaxError = 1e9;

// Clamps a cosine/sine pair so that acos sees a value within [-1, 1].
void clampPair(double &cs, double &sn)
{
    if (cs > 1.0) {
        cs = 1.0;
        sn = 0.0;
    }
    if (cs < -1.0) {
        cs = -1.0;
        sn = 0.0;
    }
    if (sn > 1.0) {
        sn = 1.0;
        cs = 0.0;
    }
    if (sn < -1.0) {
        sn = -1.0;
        cs = 0.0;
    }
}

double angleOf(double cs, double sn)
{
    clampPair(cs, sn);
    double t = std::acos(cs);
    return sn < 0.0 ? -t : t;
}

// The rotation Rz(a) * Ry(b) * Rz(c - a) from the sines and cosines of the
// three angles. Shared by mvGetRot and the search so that both give the same
// bits for the same angles.
void rotFromSinCos(double sa, double ca, double sb, double cb, double sc, double cc,
                   double rot[3][3])
{
    rot[0][0] = ca * ca * cb * cc + sa * sa * cc + sa * ca * cb * sc - sa * ca * sc;
    rot[0][1] = -ca * ca * cb * sc - sa * sa * sc + sa * ca * cb * cc - sa * ca * cc;
    rot[0][2] = ca * sb;
    rot[1][0] = sa * ca * cb * cc - sa * ca * cc + sa * sa * cb * sc + ca * ca * sc;
    rot[1][1] = -sa * ca * cb * sc + sa * ca * sc + sa * sa * cb * cc + ca * ca * cc;
    rot[1][2] = sa * sb;
    rot[2][0] = -ca * sb * cc - sa * sb * sc;
    rot[2][1] = ca * sb * sc - sa * sb * cc;
    rot[2][2] = cb;
}

// The local camera matrix of a projection: cpara seen through the optional
// extra transform (only the left 3x3 block of cpara takes part then).
void localCamera(double trans2[3][4], double cpara[3][4], double q[3][4])
{
    if (trans2 == nullptr) {
        for (int j = 0; j < 3; j++)
            for (int i = 0; i < 4; i++) q[j][i] = cpara[j][i];
        return;
    }
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 4; i++)
            q[j][i] = cpara[j][0] * trans2[0][i] + cpara[j][1] * trans2[1][i] +
                      cpara[j][2] * trans2[2][i];
}

// result = q * [rot | trans].
void compose(double q[3][4], double rot[3][3], double trans[3], double result[3][4])
{
    for (int j = 0; j < 3; j++) {
        for (int i = 0; i < 3; i++)
            result[j][i] = q[j][0] * rot[0][i] + q[j][1] * rot[1][i] + q[j][2] * rot[2][i];
        result[j][3] = mvVec3Dot(q[j], trans) + q[j][3];
    }
}

// Sum of squared distances between the targets and the projections of the
// model points through combo. A zero third coordinate is not guarded: its
// error is infinite or not a number and never wins a strict comparison.
double projectionError(double combo[3][4], double pos3d[][3], double pos2d[][2], int num)
{
    double err = 0.0;
    for (int i = 0; i < num; i++) {
        double h = mvVec3Dot(combo[2], pos3d[i]) + combo[2][3];
        double x = (mvVec3Dot(combo[0], pos3d[i]) + combo[0][3]) / h;
        double y = (mvVec3Dot(combo[1], pos3d[i]) + combo[1][3]) / h;
        double dx = pos2d[i][0] - x;
        double dy = pos2d[i][1] - y;
        err += dx * dx + dy * dy;
    }
    return err;
}

// One view the search measures a candidate in: its local camera matrix and
// its points.
struct View {
    double q[3][4];
    double (*pos3d)[3];
    double (*pos2d)[2];
    int num;
};

// The search shared by the single-camera and the stereo form. Returns the
// summed error of the chosen angles (not yet divided by the point count).
double searchAngles(double rot[3][3], double trans[3], View *views, int view_num)
{
    double a, b, c;
    mvGetAngle(rot, &a, &b, &c);
    double step = kStartStep;
    double minerr = kMaxError;
    double ma = a, mb = b, mc = c;

    for (int iter = 0; iter < kIterations; iter++) {
        // Sines and cosines of the three values each angle takes in this
        // iteration, computed once instead of once per candidate.
        double sn[3][3], cs[3][3];
        const double base[3] = {a, b, c};
        for (int k = 0; k < 3; k++)
            for (int t = 0; t < 3; t++) {
                double v = base[k] + (t - 1) * step;
                sn[k][t] = std::sin(v);
                cs[k][t] = std::cos(v);
            }

        minerr = kMaxError;
        bool found = false;
        int s1 = 0, s2 = 0, s3 = 0;
        double current_err = 0.0;
        for (int t1 = -1; t1 <= 1; t1++)
            for (int t2 = -1; t2 <= 1; t2++)
                for (int t3 = -1; t3 <= 1; t3++) {
                    double r[3][3];
                    rotFromSinCos(sn[0][t1 + 1], cs[0][t1 + 1], sn[1][t2 + 1], cs[1][t2 + 1],
                                  sn[2][t3 + 1], cs[2][t3 + 1], r);
                    double err = 0.0;
                    for (int v = 0; v < view_num; v++) {
                        double combo[3][4];
                        compose(views[v].q, r, trans, combo);
                        err += projectionError(combo, views[v].pos3d, views[v].pos2d, views[v].num);
                    }
                    if (t1 == 0 && t2 == 0 && t3 == 0) current_err = err;
                    if (err < minerr) {
                        minerr = err;
                        ma = a + t1 * step;
                        mb = b + t2 * step;
                        mc = c + t3 * step;
                        s1 = t1;
                        s2 = t2;
                        s3 = t3;
                        found = true;
                    }
                }
        if (!found) {
            // No candidate came below the limit: stay where the iteration
            // started and report that rotation's own error.
            ma = a;
            mb = b;
            mc = c;
            minerr = current_err;
        }
        if (s1 == 0 && s2 == 0 && s3 == 0) step *= 0.5;
        a = ma;
        b = mb;
        c = mc;
    }
    mvGetRot(ma, mb, mc, rot);
    return minerr;
}

} // namespace

extern "C" {

MV_API int mvGetAngle(double rot[3][3], double *wa, double *wb, double *wc)
{
    if (rot[2][2] > 1.0) rot[2][2] = 1.0;
    else if (rot[2][2] < -1.0) rot[2][2] = -1.0;

    double b = std::acos(rot[2][2]);
    double sb = std::sin(b);
    double a, c;
    if (b >= 1e-6) {
        a = angleOf(rot[0][2] / sb, rot[1][2] / sb);
        double n = rot[0][2] * rot[0][2] + rot[1][2] * rot[1][2];
        if (n != 0.0) {
            double sc = (rot[2][1] * rot[0][2] - rot[2][0] * rot[1][2]) / n;
            double cc = -(rot[0][2] * rot[2][0] + rot[1][2] * rot[2][1]) / n;
            c = angleOf(cc, sc);
        } else {
            // The model's Z axis points exactly against the camera's z axis
            // (b = pi): rot = Ry(pi) * Rz(c - 2a), so with a = 0 the turn is
            // read from the first column, as on the other pole.
            a = 0.0;
            c = angleOf(-rot[0][0], rot[1][0]);
        }
    } else {
        a = 0.0;
        b = 0.0;
        c = angleOf(rot[0][0], rot[1][0]);
    }
    *wa = a;
    *wb = b;
    *wc = c;
    return 0;
}

MV_API int mvGetRot(double a, double b, double c, double rot[3][3])
{
    rotFromSinCos(std::sin(a), std::cos(a), std::sin(b), std::cos(b), std::sin(c), std::cos(c),
                  rot);
    return 0;
}

MV_API int mvGetNewMatrix(double a, double b, double c, double trans[3], double trans2[3][4],
                          double cpara[3][4], double ret[3][4])
{
    double r[3][3], q[3][4];
    mvGetRot(a, b, c, r);
    localCamera(trans2, cpara, q);
    compose(q, r, trans, ret);
    return 0;
}

MV_API double mvModifyMatrix(double rot[3][3], double trans[3], double cpara[3][4],
                             double vertex[][3], double pos2d[][2], int num)
{
    View view;
    localCamera(nullptr, cpara, view.q);
    view.pos3d = vertex;
    view.pos2d = pos2d;
    view.num = num;
    return searchAngles(rot, trans, &view, 1) / num;
}

MV_API double mvsModifyMatrix(double rot[3][3], double trans[3], MVSParam *sparam,
                              double pos3dL[][3], double pos2dL[][2], int numL, double pos3dR[][3],
                              double pos2dR[][2], int numR)
{
    View views[2];
    localCamera(nullptr, sparam->matL, views[0].q);
    views[0].pos3d = pos3dL;
    views[0].pos2d = pos2dL;
    views[0].num = numL;
    localCamera(sparam->matL2R, sparam->matR, views[1].q);
    views[1].pos3d = pos3dR;
    views[1].pos2d = pos2dR;
    views[1].num = numR;
    return searchAngles(rot, trans, views, 2) / (numL + numR);
}

} // extern "C"
