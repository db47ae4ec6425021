// OpenGL matrices from poses and camera matrices.
#include <MV/gsub.h>

#include "gl_window.h"
#include "gsub_internal.h"

#include <gtest/gtest.h>
#include <math.h>

namespace {

TEST(GlPara, PoseBecomesColumnMajorModelView)
{
    double pose[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 1, 3}};
    double gl[16];
    for (double &v : gl) v = 99.0;
    mvgConvGlpara(pose, gl);
    const double expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    for (int i = 0; i < 16; i++) EXPECT_EQ(gl[i], expected[i]) << "index " << i;

    // A general pose: element (i, j) lands at j * 4 + i.
    double rot[3][4] = {{0.36, 0.48, -0.8, 10}, {-0.8, 0.6, 0, -20}, {0.48, 0.64, 0.6, 300}};
    mvgConvGlpara(rot, gl);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 4; j++) EXPECT_EQ(gl[j * 4 + i], rot[i][j]);
    EXPECT_EQ(gl[3], 0.0);
    EXPECT_EQ(gl[7], 0.0);
    EXPECT_EQ(gl[11], 0.0);
    EXPECT_EQ(gl[15], 1.0);
}

struct ProjectionCase {
    const char *name;
    double row1[4];
    double sign; // the whole matrix multiplied by this
    double tz;   // element [2][3] before the sign
    double index5, index9;
};

// The 320 x 240 camera with focal length 400 and principal point (160, 120),
// as given and with the row turn of the window's copy; a matrix with a
// positive [2][3] converts alike when negated.
TEST(GlCpara, ProjectionNumbers)
{
    const ProjectionCase cases[] = {
        {"unchanged", {0, 400, 120, 0}, 1.0, 0.0, 10.0 / 3.0, 0.0},
        {"row turned", {0, -400, 119, 0}, 1.0, 0.0, -10.0 / 3.0, -1.0 / 120.0},
        {"negated, positive tz", {0, 400, 120, 0}, -1.0, 1.0, 10.0 / 3.0, 0.0},
    };
    for (const ProjectionCase &c : cases) {
        SCOPED_TRACE(c.name);
        MVParam p = windowTestCamera(320, 240);
        for (int j = 0; j < 4; j++) p.mat[1][j] = c.row1[j];
        p.mat[2][3] = c.tz;
        MVParam q = p;
        for (auto &row : q.mat)
            for (double &v : row) v *= c.sign;
        double m[16], ref[16];
        mvgConvGLcpara(&q, 50.0, 5000.0, m);
        mvgConvGLcpara(&p, 50.0, 5000.0, ref);
        EXPECT_NEAR(m[0], 2.5, 1e-12);
        EXPECT_NEAR(m[5], c.index5, 1e-12);
        EXPECT_NEAR(m[8], 0.0, 1e-12);
        EXPECT_NEAR(m[9], c.index9, 1e-12);
        EXPECT_NEAR(m[10], 5050.0 / 4950.0, 1e-12);
        EXPECT_NEAR(m[11], 1.0, 1e-12);
        if (c.tz == 0.0) {
            EXPECT_NEAR(m[14], -2.0 * 5000.0 * 50.0 / 4950.0, 1e-9);
            EXPECT_NEAR(m[15], 0.0, 1e-12);
        }
        for (int i = 0; i < 16; i++) EXPECT_NEAR(m[i], ref[i], 1e-9) << "index " << i;
    }
}

// A camera matrix with [2][3] = 0 keeps its sign: negating it flips the
// projection (the clip w becomes -z).
TEST(GlCpara, ZeroTzKeepsItsSign)
{
    MVParam p = windowTestCamera(320, 240);
    MVParam n = p;
    for (auto &row : n.mat)
        for (double &v : row) v = -v;
    double m[16], mn[16];
    mvgConvGLcpara(&p, 50.0, 5000.0, m);
    mvgConvGLcpara(&n, 50.0, 5000.0, mn);
    EXPECT_NEAR(m[11], 1.0, 1e-12);
    EXPECT_NEAR(mn[11], -1.0, 1e-12);
}

// projection . pose . X reproduces the camera's own projection of X, for a
// camera matrix that carries a rotation, translation and skew of its own.
TEST(GlCpara, ReproducesCameraProjection)
{
    const double k[3][3] = {{420, 1.5, 150}, {0, 410, 130}, {0, 0, 1}};
    const double c = cos(0.3), s = sin(0.3);
    const double rt[3][4] = {{c, 0, s, 5}, {0, 1, 0, -7}, {-s, 0, c, 40}};
    MVParam p = windowTestCamera(320, 240);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 4; j++) {
            p.mat[i][j] = 0;
            for (int l = 0; l < 3; l++) p.mat[i][j] += 2.0 * k[i][l] * rt[l][j];
        }
    double m[16];
    mvgConvGLcpara(&p, 50.0, 5000.0, m);

    const double pts[][3] = {{0, 0, 500}, {30, -20, 800}, {-60, 45, 1200}};
    for (const auto &X : pts) {
        double u = 0, v = 0, w = 0;
        for (int j = 0; j < 3; j++) {
            u += p.mat[0][j] * X[j];
            v += p.mat[1][j] * X[j];
            w += p.mat[2][j] * X[j];
        }
        u += p.mat[0][3];
        v += p.mat[1][3];
        w += p.mat[2][3];
        double clip[4];
        for (int i = 0; i < 4; i++)
            clip[i] = m[i] * X[0] + m[4 + i] * X[1] + m[8 + i] * X[2] + m[12 + i];
        EXPECT_NEAR(clip[0] / clip[3], 2.0 * (u / w) / 320.0 - 1.0, 1e-9);
        EXPECT_NEAR(clip[1] / clip[3], 2.0 * (v / w) / 240.0 - 1.0, 1e-9);
        EXPECT_GT(clip[3], 0.0);
    }
}

} // namespace
