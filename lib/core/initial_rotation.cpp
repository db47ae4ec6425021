// Start rotation of a marker from its four edge lines: the images of two
// opposite edges meet in a vanishing point whose viewing ray is the direction
// of those edges in camera coordinates.
#include <MV/mv.h>

#include "initial_rotation_internal.h"
#include "marker_pose_internal.h"
#include "vec3.h"

#include <cfloat>
#include <cmath>
#include <utility>

namespace {

// One solution pair of the orthogonalisation: the two unit vectors p with
// p . n = 0 and p . v = ca. Returns false when none can be found.
bool turnInPlane(const double v_in[3], const double n_in[3], double ca, double p_plus[3],
                 double p_minus[3])
{
    double v[3] = {v_in[0], v_in[1], v_in[2]};
    double n[3] = {n_in[0], n_in[1], n_in[2]};
    // Which coordinates are solved for: 0 and 1 as they are, or after
    // exchanging 1 and 2, or after exchanging 0 and 2; the pair whose 2x2
    // system has the largest determinant (the first of equal ones), so that
    // axes close to a coordinate plane keep their precision.
    const double det[3] = {n[1] * v[0] - v[1] * n[0], n[2] * v[0] - v[2] * n[0],
                           n[1] * v[2] - v[1] * n[2]};
    int pick = 0;
    for (int k = 1; k < 3; k++)
        if (std::fabs(det[k]) > std::fabs(det[pick])) pick = k;
    int swap_a = -1, swap_b = -1;
    if (pick == 1) {
        swap_a = 1;
        swap_b = 2;
    } else if (pick == 2) {
        swap_a = 0;
        swap_b = 2;
    }
    if (swap_a >= 0) {
        std::swap(v[swap_a], v[swap_b]);
        std::swap(n[swap_a], n[swap_b]);
    }
    double d = n[1] * v[0] - v[1] * n[0];
    if (d == 0.0) return false;

    double k1 = (v[1] * n[2] - n[1] * v[2]) / d;
    double k2 = (n[1] * ca) / d;
    double k3 = (v[0] * n[2] - n[0] * v[2]) / (n[0] * v[1] - v[0] * n[1]);
    double k4 = (n[0] * ca) / (n[0] * v[1] - v[0] * n[1]);

    double qa = k1 * k1 + k3 * k3 + 1.0;
    double qb = k1 * k2 + k3 * k4;
    double qc = k2 * k2 + k4 * k4 - 1.0;
    double disc = qb * qb - qa * qc;
    // Axes orthogonal up to rounding give a double root, and the discriminant
    // then lands a few ulps either side of 0: the image of a perfect square
    // would often be refused. Below 0 by less than the rounding
    // of its terms it is 0. The bound is taken against qa * (k2^2 + k4^2 + 1),
    // which bounds both qb^2 and qa * qc and carries the cancellation in qc;
    // over random cameras and poses the exact corners of a square reach
    // -2 ulps of it, so 16 leaves room while an axis a millionth short of unit
    // length, which no unit vector can turn to a right angle, still misses by
    // millions.
    const double scale = qa * (k2 * k2 + k4 * k4 + 1.0);
    if (disc < 0.0 && disc >= -16.0 * DBL_EPSILON * scale) disc = 0.0;
    // A discriminant that is not a number (axes that differ from parallel by
    // rounding only) is refused like a negative one.
    if (!(disc >= 0.0)) return false;
    double root = std::sqrt(disc);

    p_plus[2] = (-qb + root) / qa;
    p_plus[0] = k1 * p_plus[2] + k2;
    p_plus[1] = k3 * p_plus[2] + k4;
    p_minus[2] = (-qb - root) / qa;
    p_minus[0] = k1 * p_minus[2] + k2;
    p_minus[1] = k3 * p_minus[2] + k4;

    if (swap_a >= 0) {
        std::swap(p_plus[swap_a], p_plus[swap_b]);
        std::swap(p_minus[swap_a], p_minus[swap_b]);
    }
    return true;
}

} // namespace

int mvInitRotOrientAxis(double dir[3], double st[2], double ed[2], double cpara[3][4])
{
    MVMatrix *inv = mvMatrixAlloc(3, 3);
    if (inv == nullptr) return -1;
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 3; i++) inv->values[j * 3 + i] = cpara[j][i];
    if (mvMatrixSelfInv(inv) < 0) {
        mvMatrixFree(inv);
        return -1;
    }

    // The point at depth 10 on the viewing ray of the start corner, and that
    // point moved along the axis.
    double world[2][3];
    const double ray[3] = {10.0 * st[0], 10.0 * st[1], 10.0};
    for (int j = 0; j < 3; j++) {
        const double *row = inv->values + j * 3;
        world[0][j] = mvVec3Dot(row, ray);
        world[1][j] = world[0][j] + dir[j];
    }
    mvMatrixFree(inv);

    double camera[2][2];
    for (int k = 0; k < 2; k++) {
        double h = mvVec3Dot(cpara[2], world[k]);
        if (h == 0.0) return -1;
        camera[k][0] = mvVec3Dot(cpara[0], world[k]) / h;
        camera[k][1] = mvVec3Dot(cpara[1], world[k]) / h;
    }

    double v[2] = {ed[0] - st[0], ed[1] - st[1]};
    if (v[0] * (camera[1][0] - camera[0][0]) + v[1] * (camera[1][1] - camera[0][1]) < 0.0) {
        dir[0] = -dir[0];
        dir[1] = -dir[1];
        dir[2] = -dir[2];
    }
    return 0;
}

int mvInitRotOrthogonalize(double wdir[3][3])
{
    const double *a = wdir[0];
    const double *b = wdir[1];
    double n[3];
    mvVec3Cross(a, b, n);
    double len = mvVec3Norm(n);
    if (len == 0.0) return -1;
    n[0] /= len;
    n[1] /= len;
    n[2] /= len;

    double cb = std::fabs(mvVec3Dot(a, b));
    double ca = (std::sqrt(cb + 1.0) + std::sqrt(1.0 - cb)) * 0.5;

    double p_plus[3], p_minus[3], q_plus[3], q_minus[3];
    if (!turnInPlane(a, n, ca, p_plus, p_minus)) return -1;
    if (!turnInPlane(b, n, ca, q_plus, q_minus)) return -1;

    double e1 = std::fabs(mvVec3Dot(p_plus, q_plus));
    double e2 = std::fabs(mvVec3Dot(p_plus, q_minus));
    double e3 = std::fabs(mvVec3Dot(p_minus, q_plus));
    double e4 = std::fabs(mvVec3Dot(p_minus, q_minus));
    // Of equal values the later pair wins.
    const double *p, *q;
    if (e1 < e2 && e1 < e3 && e1 < e4) {
        p = p_plus;
        q = q_plus;
    } else if (e2 < e3 && e2 < e4) {
        p = p_plus;
        q = q_minus;
    } else if (e3 < e4) {
        p = p_minus;
        q = q_plus;
    } else {
        p = p_minus;
        q = q_minus;
    }
    for (int i = 0; i < 3; i++) {
        wdir[0][i] = p[i];
        wdir[1][i] = q[i];
    }
    return 0;
}

extern "C" MV_API int mvGetInitRot(MVMarkerInfo *marker_info, double cpara[3][4], double rot[3][3])
{
    const int dir = marker_info->dir;
    double wdir[3][3];
    for (int i = 0; i < 2; i++) {
        const double *l1 = marker_info->line[mvModelCorner(i, dir)];
        const double *l2 = marker_info->line[mvModelCorner(i + 2, dir)];
        // The vanishing point of the two edge lines, in homogeneous image coordinates.
        double w[3];
        mvVec3Cross(l1, l2, w);
        const double w1 = w[2], w2 = w[0], w3 = w[1];
        double d[3] = {w2 * cpara[1][1] - w3 * cpara[0][1] +
                           w1 * (cpara[0][1] * cpara[1][2] - cpara[0][2] * cpara[1][1]),
                       w3 * cpara[0][0] - w1 * cpara[0][0] * cpara[1][2],
                       w1 * cpara[0][0] * cpara[1][1]};
        double len = mvVec3Norm(d);
        // Two coincident edge lines have no vanishing point.
        if (!(len > 0.0)) return -1;
        wdir[i][0] = d[0] / len;
        wdir[i][1] = d[1] / len;
        wdir[i][2] = d[2] / len;
    }

    if (mvInitRotOrientAxis(wdir[0], marker_info->vertex[mvModelCorner(0, dir)],
                            marker_info->vertex[mvModelCorner(1, dir)], cpara) < 0)
        return -1;
    if (mvInitRotOrientAxis(wdir[1], marker_info->vertex[mvModelCorner(3, dir)],
                            marker_info->vertex[mvModelCorner(0, dir)], cpara) < 0)
        return -1;
    if (mvInitRotOrthogonalize(wdir) < 0) return -1;

    double z[3];
    mvVec3Cross(wdir[0], wdir[1], z);
    double zl = mvVec3Norm(z);
    wdir[2][0] = z[0] / zl;
    wdir[2][1] = z[1] / zl;
    wdir[2][2] = z[2] / zl;

    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 3; i++) rot[j][i] = wdir[i][j];
    return 0;
}
