// The fitting view: the frozen frame, the stored lines (blue) and the current
// line (white), all lines kept straight in ideal coordinates and drawn through
// the typed distortion.
#include "lineboard_state.h"

#include <GL/gl.h>
#include <math.h>
#include <stdio.h>

static int secondEnd(int xb_in, double xb, int yl_in, double yl, int yr_in, double yr);

// The first frame row at the top of the window.
void drawImage(const unsigned char *image)
{
    glPixelZoom(1.0f, -1.0f);
    glRasterPos2i(0, (int)(ysize - 0.5));
    glDrawPixels(xsize, ysize, GL_BGRA, GL_UNSIGNED_BYTE, image);
}

void drawStoredLines(void)
{
    glColor3f(0.0f, 0.0f, 1.0f);
    for (int i = 0; i < line_no; i++) {
        const MVLineRecord *l = &line_info[iter_no][i];
        if (l->x1 == -1.0) continue;
        drawLineSegment(l->x1, l->x2, l->y1, l->y2);
    }
}

void drawCurrentLine(void)
{
    if (updateCurrentSegment() == 1) printf("???\n");
    glColor3f(1.0f, 1.0f, 1.0f);
    if (cur_seg.y2 != -1.0) drawLineSegment(cur_seg.x1, cur_seg.x2, cur_seg.y1, cur_seg.y2);
}

// The part of the line inside the pixel rectangle 0..xsize-1, 0..ysize-1: its
// first end on the first border, in the order top, left, bottom, that the line
// crosses inside the rectangle.
int updateCurrentSegment(void)
{
    double t = theta * kPi / 180.0;
    double s = sin(t), c = cos(t);
    double xt = -1.0, xb = -1.0, yl = -1.0, yr = -1.0;
    if (c != 0.0) {
        xt = rho / c;
        xb = (rho - (ysize - 1) * s) / c;
    }
    if (s != 0.0) {
        yl = rho / s;
        yr = (rho - (xsize - 1) * c) / s;
    }
    int xt_in = xt >= 0.0 && xt <= xsize - 1;
    int xb_in = xb >= 0.0 && xb <= xsize - 1;
    int yl_in = yl >= 0.0 && yl <= ysize - 1;
    int yr_in = yr >= 0.0 && yr <= ysize - 1;

    cur_seg.y2 = -1.0;
    if (xt_in) {
        cur_seg.x1 = xt;
        cur_seg.y1 = 0.0;
        return secondEnd(xb_in, xb, yl_in, yl, yr_in, yr);
    }
    if (yl_in) {
        cur_seg.x1 = 0.0;
        cur_seg.y1 = yl;
        return secondEnd(xb_in, xb, 0, yl, yr_in, yr);
    }
    if (xb_in) {
        cur_seg.x1 = xb;
        cur_seg.y1 = ysize - 1;
        return secondEnd(0, xb, 0, yl, yr_in, yr);
    }
    return 2;
}

// The second end of cur_seg: the first crossing, in the order bottom, left,
// right, that is inside and allowed. Returns 0, or 1 when there is none.
static int secondEnd(int xb_in, double xb, int yl_in, double yl, int yr_in, double yr)
{
    if (xb_in) {
        cur_seg.x2 = xb;
        cur_seg.y2 = ysize - 1;
    } else if (yl_in) {
        cur_seg.x2 = 0.0;
        cur_seg.y2 = yl;
    } else if (yr_in) {
        cur_seg.x2 = xsize - 1;
        cur_seg.y2 = yr;
    } else {
        return 1;
    }
    return 0;
}

// The whole line through two ideal points, across the window and 20 pixels
// beyond each edge, bent through the lens distortion.
void drawLineSegment(double x1, double x2, double y1, double y2)
{
    double a = y2 - y1, b = x1 - x2, c = y1 * x2 - x1 * y2;
    double ox, oy;

    glLineWidth(1.0f);
    glBegin(GL_LINE_STRIP);
    if (b * b <= a * a) {
        for (int y = -20; y <= ysize + 20; y += 10) {
            double x = -(b * y + c) / a;
            mvParamIdeal2Observ(param.dist_factor, x, (double)y, &ox, &oy);
            glVertex2f((float)ox, (float)(ysize - 1 - oy));
        }
    } else {
        for (int x = -20; x <= xsize + 20; x += 10) {
            double y = -(a * x + c) / b;
            mvParamIdeal2Observ(param.dist_factor, (double)x, y, &ox, &oy);
            glVertex2f((float)ox, (float)(ysize - 1 - oy));
        }
    }
    glEnd();
}
