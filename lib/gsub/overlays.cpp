// 2D overlays in ideal image coordinates, placed over the frame as the frame
// display shows it, and segments in head-mounted-display screen pixels.
#include "gsub_internal.h"

extern "C" {

MV_API void mvgLineSeg(double x1, double y1, double x2, double y2, int xwin, int ywin)
{
    // The pixel display shows the frame with its lens distortion: follow it.
    if (mvgDrawMode != 1) {
        const double *dist = mvgCameraParam.dist_factor;
        mvParamIdeal2Observ(dist, x1, y1, &x1, &y1);
        mvParamIdeal2Observ(dist, x2, y2, &x2, &y2);
    }
    x1 *= mvgZoom;
    y1 *= mvgZoom;
    x2 *= mvgZoom;
    y2 *= mvgZoom;

    float ox, oy;
    if (xwin == 0 && ywin == 0) {
        ox = 0.0f;
        oy = (float)(mvgWindowHeight - 1);
    } else {
        ox = (float)((xwin - 1) * mvgSubWidth);
        oy = (float)(mvgWindowHeight - mvgMainHeight - (ywin - 1) * mvgSubHeight - 1);
        x1 /= 2.0;
        y1 /= 2.0;
        x2 /= 2.0;
        y2 /= 2.0;
    }
    glBegin(GL_LINES);
    glVertex2f(ox + (float)x1, oy - (float)y1);
    glVertex2f(ox + (float)x2, oy - (float)y2);
    glEnd();
    glFlush();
}

MV_API void mvgDrawSquare(double vertex[4][2], int xwin, int ywin)
{
    for (int i = 0; i < 4; i++) {
        int n = (i + 1) % 4;
        mvgLineSeg(vertex[i][0], vertex[i][1], vertex[n][0], vertex[n][1], xwin, ywin);
    }
}

MV_API void mvgLineSegHMD(double x1, double y1, double x2, double y2)
{
    float base = (float)(mvgWindowHeight - mvgMainHeight);
    glBegin(GL_LINES);
    glVertex2f((float)x1, base + (float)y1);
    glVertex2f((float)x2, base + (float)y2);
    glEnd();
}
}
