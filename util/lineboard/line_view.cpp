// The fitting view: the frozen frame, the stored lines (blue) and the current
// line (white), all lines kept straight in ideal coordinates and drawn through
// the typed distortion.
#include "lineboard_state.h"

#include <GL/gl.h>
#include <math.h>
#include <stdio.h>

static int secondEnd(LineBoardState *lb, int xb_in, double xb, int yl_in, double yl, int yr_in,
                     double yr);

// The first frame row at the top of the window.
void drawImage(const LineBoardState *lb, const unsigned char *image)
{
    glPixelZoom(1.0f, -1.0f);
    glRasterPos2i(0, (int)(lb->ysize - 0.5));
    glDrawPixels(lb->xsize, lb->ysize, GL_BGRA, GL_UNSIGNED_BYTE, image);
}

void drawStoredLines(const LineBoardState *lb)
{
    glColor3f(0.0f, 0.0f, 1.0f);
    for (int i = 0; i < lb->line_no; i++) {
        const MVLineRecord *l = &lb->line_info[lb->iter_no][i];
        if (l->x1 == -1.0) continue;
        drawLineSegment(lb, l->x1, l->x2, l->y1, l->y2);
    }
}

void drawCurrentLine(LineBoardState *lb)
{
    if (updateCurrentSegment(lb) == 1) printf("???\n");
    glColor3f(1.0f, 1.0f, 1.0f);
    const MVLineRecord *seg = &lb->cur_seg;
    if (seg->y2 != -1.0) drawLineSegment(lb, seg->x1, seg->x2, seg->y1, seg->y2);
}

// The part of the line inside the pixel rectangle 0..xsize-1, 0..ysize-1: its
// first end on the first border, in the order top, left, bottom, that the line
// crosses inside the rectangle.
int updateCurrentSegment(LineBoardState *lb)
{
    double t = lb->theta * kPi / 180.0;
    double s = sin(t), c = cos(t);
    double xt = -1.0, xb = -1.0, yl = -1.0, yr = -1.0;
    if (c != 0.0) {
        xt = lb->rho / c;
        xb = (lb->rho - (lb->ysize - 1) * s) / c;
    }
    if (s != 0.0) {
        yl = lb->rho / s;
        yr = (lb->rho - (lb->xsize - 1) * c) / s;
    }
    int xt_in = xt >= 0.0 && xt <= lb->xsize - 1;
    int xb_in = xb >= 0.0 && xb <= lb->xsize - 1;
    int yl_in = yl >= 0.0 && yl <= lb->ysize - 1;
    int yr_in = yr >= 0.0 && yr <= lb->ysize - 1;

    lb->cur_seg.y2 = -1.0;
    if (xt_in) {
        lb->cur_seg.x1 = xt;
        lb->cur_seg.y1 = 0.0;
        return secondEnd(lb, xb_in, xb, yl_in, yl, yr_in, yr);
    }
    if (yl_in) {
        lb->cur_seg.x1 = 0.0;
        lb->cur_seg.y1 = yl;
        return secondEnd(lb, xb_in, xb, 0, yl, yr_in, yr);
    }
    if (xb_in) {
        lb->cur_seg.x1 = xb;
        lb->cur_seg.y1 = lb->ysize - 1;
        return secondEnd(lb, 0, xb, 0, yl, yr_in, yr);
    }
    return 2;
}

// The second end of cur_seg: the first crossing, in the order bottom, left,
// right, that is inside and allowed. Returns 0, or 1 when there is none.
static int secondEnd(LineBoardState *lb, int xb_in, double xb, int yl_in, double yl, int yr_in,
                     double yr)
{
    if (xb_in) {
        lb->cur_seg.x2 = xb;
        lb->cur_seg.y2 = lb->ysize - 1;
    } else if (yl_in) {
        lb->cur_seg.x2 = 0.0;
        lb->cur_seg.y2 = yl;
    } else if (yr_in) {
        lb->cur_seg.x2 = lb->xsize - 1;
        lb->cur_seg.y2 = yr;
    } else {
        return 1;
    }
    return 0;
}

// The whole line through two ideal points, across the window and 20 pixels
// beyond each edge, bent through the lens distortion.
void drawLineSegment(const LineBoardState *lb, double x1, double x2, double y1, double y2)
{
    double a = y2 - y1, b = x1 - x2, c = y1 * x2 - x1 * y2;
    double ox, oy;

    glLineWidth(1.0f);
    glBegin(GL_LINE_STRIP);
    if (b * b <= a * a) {
        for (int y = -20; y <= lb->ysize + 20; y += 10) {
            double x = -(b * y + c) / a;
            mvParamIdeal2Observ(lb->param.dist_factor, x, (double)y, &ox, &oy);
            glVertex2f((float)ox, (float)(lb->ysize - 1 - oy));
        }
    } else {
        for (int x = -20; x <= lb->xsize + 20; x += 10) {
            double y = -(a * x + c) / b;
            mvParamIdeal2Observ(lb->param.dist_factor, (double)x, y, &ox, &oy);
            glVertex2f((float)ox, (float)(lb->ysize - 1 - oy));
        }
    }
    glEnd();
}
