// Tool window and views of the dot-grid calibrations. The frame textures are
// defined anew at every display, and the check view fits its lines at every
// display: the window shows what the current factors say, nothing cached.
#include "calib_window.h"

#include <MV/matrix.h>
#include <MV/param.h>

#include <GL/glut.h>

#include <stdio.h>
#include <stdlib.h>

GLuint tex_id[2];
int tex_w1 = 1;
int tex_w2 = 1;
int tex_h = 1;

namespace {

int winXsize = 0;
int winYsize = 0;

int powerOfTwoAtLeast(int target)
{
    // 128 stays 128 and 129 becomes 256; a target of 1 or less gives 1.
    int n = 1;
    while (n < target) n *= 2;
    return n;
}

// Level 0 of the bound texture is tex_w x tex_h texels of which the frame's
// columns from `column` on (at most `width` of them) and its rows fill the
// top-left part. Only those pixels are read; the other texels are never shown.
void defineTexture(GLuint id, int tex_w, const unsigned char *frame, int column, int width)
{
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, tex_w, tex_h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    // The source is a window of columns inside longer frame rows. GL finds the next row through
    // the GL_UNPACK_ROW_LENGTH set in beginTextured; without it, `width` would be taken as the row
    // length and the picture would shear.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, winYsize, GL_BGRA, GL_UNSIGNED_BYTE,
                    frame + static_cast<size_t>(column) * 4);
}

// Texture coordinates (0, 0) to (s, t) spread over window x from x0 to x1 and
// the whole height, the frame's top row at the top.
void texturedQuad(double x0, double x1, double s, double t)
{
    // Texture row 0 holds the frame's top row and window y grows upwards, so t = 0 goes with y =
    // winYsize.
    glBegin(GL_QUADS);
    glTexCoord2d(0.0, 0.0);
    glVertex3d(x0, winYsize, 1.0);
    glTexCoord2d(s, 0.0);
    glVertex3d(x1, winYsize, 1.0);
    glTexCoord2d(s, t);
    glVertex3d(x1, 0.0, 1.0);
    glTexCoord2d(0.0, t);
    glVertex3d(x0, 0.0, 1.0);
    glEnd();
}

void beginTextured(void)
{
    glEnable(GL_TEXTURE_2D);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, winXsize);
}

void endTextured(void)
{
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    // Back to 0, meaning rows as long as the drawn width: drawClip relies on this, because its
    // image is packed at the band's width.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

} // namespace

void calibGlutInit(const char *program_name)
{
    // GLUT may be initialised only once in a process, so later calls return at once.
    static bool done = false;
    if (done) return;
    done = true;
    static char name[64];
    snprintf(name, sizeof name, "%s", program_name ? program_name : "calib");
    // GLUT gets the program name alone, cut to 63 characters, and so never interprets the
    // program's own arguments. The static storage keeps the strings alive after the call.
    static char *argv[] = {name, nullptr};
    int argc = 1;
    glutInit(&argc, argv);
}

int calibWindowOpen(const char *title, int xsize, int ysize)
{
    winXsize = xsize;
    winYsize = ysize;
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB);
    glutInitWindowSize(xsize, ysize);
    glutInitWindowPosition(100, 100);
    int win_id = glutCreateWindow(title);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit per window pixel with the origin at the bottom left, while frames count rows from
    // the top; hence the flips of y in the drawing functions.
    glOrtho(0.0, xsize, 0.0, ysize, -1.0, 1.0);
    glViewport(0, 0, xsize, ysize);
    return win_id;
}

void calibTextureSetup(void)
{
    // Needs the GL context and the sizes from calibWindowOpen, so the window must be opened first.
    glGenTextures(2, tex_id);
    for (int i = 0; i < 2; i++) {
        glBindTexture(GL_TEXTURE_2D, tex_id[i]);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        // With these textures without alpha, decal mode shows the texel colour as it is, so the
        // red left current by drawDotCross does not tint the frame.
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    }
    // A frame of 640 x 480 gives widths 512 and 128 and height 512. A width of 512 or less needs
    // one texture, and tex_w2 keeps its 1.
    if (winXsize > 512) {
        tex_w1 = 512;
        tex_w2 = powerOfTwoAtLeast(winXsize - 512);
    } else {
        tex_w1 = powerOfTwoAtLeast(winXsize);
    }
    tex_h = powerOfTwoAtLeast(winYsize);
}

void drawImage(const unsigned char *frame)
{
    glDisable(GL_DEPTH_TEST);
    // True only for frames wider than 512, as otherwise tex_w1 was rounded up to at least the
    // frame width.
    if (winXsize > tex_w1) {
        drawImageTwoTex(frame);
    } else {
        drawImageOneTex(frame);
    }
}

void drawImageOneTex(const unsigned char *frame)
{
    beginTextured();
    defineTexture(tex_id[0], tex_w1, frame, 0, winXsize);
    // The coordinates stop where the frame ends in the texture: 480 rows in a height of 512 give
    // 0.9375, which keeps the unfilled texels out of view.
    texturedQuad(0.0, winXsize, (double)winXsize / tex_w1, (double)winYsize / tex_h);
    endTextured();
}

void drawImageTwoTex(const unsigned char *frame)
{
    const double t = (double)winYsize / tex_h;
    beginTextured();
    defineTexture(tex_id[0], 512, frame, 0, 512);
    texturedQuad(0.0, 512.0, 1.0, t);
    // The second texture starts at frame column 512, exactly where the first quad ends, so the
    // halves meet without a gap or an overlap.
    defineTexture(tex_id[1], tex_w2, frame, 512, winXsize - 512);
    texturedQuad(512.0, winXsize, (double)(winXsize - 512) / tex_w2, t);
    endTextured();
}

void drawImagePixels(const unsigned char *frame)
{
    // glDrawPixels builds upwards from the raster position; the negative zoom makes it go down, as
    // the frame's first row is the top one.
    glPixelZoom(1.0f, -1.0f);
    // Half a pixel inside the top edge: a raster position outside the view volume is invalid, and
    // glDrawPixels would then draw nothing.
    glRasterPos2d(0.0, winYsize - 0.5);
    glDrawPixels(winXsize, winYsize, GL_BGRA, GL_UNSIGNED_BYTE, frame);
}

void drawClip(int x, int y, int width, int height, const unsigned char *image)
{
    // Set here as well because the textured frame display leaves the zoom alone. The caller passes
    // y already flipped, as the window row of the band's top line.
    glPixelZoom(1.0f, -1.0f);
    glRasterPos2d(x, y + 0.5);
    glDrawPixels(width, height, GL_BGRA, GL_UNSIGNED_BYTE, image);
}

void drawDotCross(double x, double y)
{
    // Frame row 0 maps to window row winYsize - 1, and the last frame row to 0.
    const double Y = winYsize - 1 - y;
    glColor3d(1.0, 0.0, 0.0);
    glBegin(GL_LINES);
    glVertex2d(x - 10.0, Y);
    glVertex2d(x + 10.0, Y);
    glVertex2d(x, winYsize - 1 - (y - 10.0));
    glVertex2d(x, winYsize - 1 - (y + 10.0));
    glEnd();
}

void drawCheckLines(const MVCalibPoint *points, int grid_cols, int grid_rows,
                    const double dist_factor[4])
{
    // Long enough for a row or a column; a diagonal has at most as many dots as the shorter side.
    const int n = grid_cols > grid_rows ? grid_cols : grid_rows;
    double *xs = (double *)malloc(n * sizeof(double));
    double *ys = (double *)malloc(n * sizeof(double));
    if (xs == nullptr || ys == nullptr) exit(1);

    for (int j = 0; j < grid_rows; j++) {
        for (int i = 0; i < grid_cols; i++) {
            xs[i] = points[j * grid_cols + i].x;
            ys[i] = points[j * grid_cols + i].y;
        }
        fitAndDrawLine(xs, ys, grid_cols, dist_factor);
    }
    for (int i = 0; i < grid_cols; i++) {
        for (int j = 0; j < grid_rows; j++) {
            xs[j] = points[j * grid_cols + i].x;
            ys[j] = points[j * grid_cols + i].y;
        }
        fitAndDrawLine(xs, ys, grid_rows, dist_factor);
    }
    // Diagonals with three dots or more: falling to the right, then to the left.
    for (int d = 3 - grid_rows; d <= grid_cols - 3; d++) {
        // For 6 x 4 dots, d runs from -1 to 3: d = -1 takes columns 0 to 2 of rows 1 to 3, and d =
        // 3 takes columns 3 to 5 of rows 0 to 2. Shorter diagonals are left out, since two dots
        // always lie on a line and show no misfit.
        int k = 0;
        for (int j = 0; j < grid_rows; j++) {
            const int i = d + j;
            if (i < 0 || i >= grid_cols) continue;
            xs[k] = points[j * grid_cols + i].x;
            ys[k] = points[j * grid_cols + i].y;
            k++;
        }
        fitAndDrawLine(xs, ys, k, dist_factor);
    }
    for (int d = 2; d <= grid_cols + grid_rows - 4; d++) {
        // Here column plus row is constant: for 6 x 4 dots, d = 2 takes columns 2, 1, 0 of rows 0
        // to 2, and d = 6 takes columns 5, 4, 3 of rows 1 to 3.
        int k = 0;
        for (int j = 0; j < grid_rows; j++) {
            const int i = d - j;
            if (i < 0 || i >= grid_cols) continue;
            xs[k] = points[j * grid_cols + i].x;
            ys[k] = points[j * grid_cols + i].y;
            k++;
        }
        fitAndDrawLine(xs, ys, k, dist_factor);
    }
    free(xs);
    free(ys);
}

void fitAndDrawLine(const double *xs, const double *ys, int count, const double dist_factor[4])
{
    // The line is fitted in ideal coordinates, where dots of one grid line should be straight, and
    // bent back only for drawing. How far the drawn curve misses the marked dots thus shows the
    // error of the factors.
    MVMatrix *input = mvMatrixAlloc(count, 2);
    MVMatrix *evec = mvMatrixAlloc(2, 2);
    MVVec *ev = mvVecAlloc(2);
    MVVec *mean = mvVecAlloc(2);
    if (input == nullptr || evec == nullptr || ev == nullptr || mean == nullptr) exit(1);

    for (int i = 0; i < count; i++) {
        mvParamObserv2Ideal(dist_factor, xs[i], ys[i], &input->values[i * 2],
                            &input->values[i * 2 + 1]);
    }
    if (mvMatrixPCA(input, evec, ev, mean) < 0) exit(1);
    // (a, b) is the first eigenvector turned by 90 degrees, so a*x + b*y + c = 0 runs along the
    // main spread of the dots, and c puts it through their mean. Direction (1, 0) and mean (50,
    // 20) give a = 0, b = -1, c = 20, which is y = 20.
    const double a = evec->values[1];
    const double b = -evec->values[0];
    const double c = -(a * mean->values[0] + b * mean->values[1]);

    mvMatrixFree(input);
    mvMatrixFree(evec);
    mvVecFree(ev);
    mvVecFree(mean);
    drawDistortedLine(a, b, c, dist_factor);
}

void drawDistortedLine(double a, double b, double c, const double dist_factor[4])
{
    double ox, oy;
    // No colour is set: in the checking view the lines take the red of the crosses drawn just
    // before them.
    glLineWidth(1.0f);
    glBegin(GL_LINE_STRIP);
    // Steps along the axis in which the line is longer, so the division is by the larger
    // coefficient. A vertical line has b = 0 and is stepped in y; a horizontal one has a = 0 and
    // is stepped in x.
    if (b * b <= a * a) {
        // Each point is distorted on its own, so short steps of 10 let the strip follow the curve.
        // The range goes 20 past both edges in ideal coordinates, because distortion can move the
        // end points inwards.
        for (int y = -20; y <= winYsize + 20; y += 10) {
            mvParamIdeal2Observ(dist_factor, -(b * y + c) / a, y, &ox, &oy);
            glVertex2d(ox, winYsize - 1 - oy);
        }
    } else {
        for (int x = -20; x <= winXsize + 20; x += 10) {
            mvParamIdeal2Observ(dist_factor, x, -(a * x + c) / b, &ox, &oy);
            glVertex2d(ox, winYsize - 1 - oy);
        }
    }
    glEnd();
}
