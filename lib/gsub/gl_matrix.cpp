// OpenGL matrices from poses (model-view) and camera matrices (projection).
#include "gsub_internal.h"

#include <stdio.h>
#include <stdlib.h>

extern "C" {

// Converts row-major 3 x 4 matrices to the column-major 16-element layout of OpenGL: element
// [0][3] goes to index 12. Poses are transposed and given the row 0 0 0 1, while camera matrices
// are split into intrinsic and pose parts, turned into a clip-space projection and multiplied by
// that pose again.
MV_API void mvgConvGlpara(double para[3][4], double gl_para[16])
{
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 4; j++) gl_para[j * 4 + i] = para[i][j];
    }
    gl_para[3] = gl_para[7] = gl_para[11] = 0.0;
    gl_para[15] = 1.0;
}

MV_API void mvgConvGLcpara(const MVParam *param, double gnear, double gfar, double m[16])
{
    double mat[3][4];
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 4; j++) mat[i][j] = param->mat[i][j];
    }
    gConvGLcpara(mat, param->xsize, param->ysize, gnear, gfar, m);
}

void gConvGLcpara(double cparam[3][4], int width, int height, double gnear, double gfar,
                  double m[16])
{
    double icpara[3][4], trans[3][4];
    if (mvParamDecompMat(cparam, icpara, trans) < 0) {
        printf("gConvGLcpara: Parameter error!!\n");
        exit(1);
    }

    double p[3][3];
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) p[i][j] = icpara[i][j] / icpara[2][2];
    }

    // Clip w is the depth z, so after division pixel column 0 maps to -1 and column width to 1.
    // Depth gnear maps to -1 and gfar to 1, so the two must differ.
    double q[4][4] = {
        {2.0 * p[0][0] / width, 2.0 * p[0][1] / width, 2.0 * p[0][2] / width - 1.0, 0.0},
        {0.0, 2.0 * p[1][1] / height, 2.0 * p[1][2] / height - 1.0, 0.0},
        {0.0, 0.0, (gfar + gnear) / (gfar - gnear), -2.0 * gfar * gnear / (gfar - gnear)},
        {0.0, 0.0, 1.0, 0.0},
    };

    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 3; j++) {
            m[j * 4 + i] = q[i][0] * trans[0][j] + q[i][1] * trans[1][j] + q[i][2] * trans[2][j];
        }
        // The implied last row of trans is 0 0 0 1, so q[i][3] enters this column alone.
        m[12 + i] = q[i][0] * trans[0][3] + q[i][1] * trans[1][3] + q[i][2] * trans[2][3] + q[i][3];
    }
}
}
