/*
 * Draws shapes and planar markers into BGRA frames and supplies the camera arithmetic that places
 * them. Polygons, circles and planes go through shadeBox, which clips a pixel box, asks a callback
 * about sample points and blends the answers into the frame. Planes are drawn backwards:
 * renderPlane takes a frame sample through observedToIdeal and an inverted homography to plane
 * coordinates, where renderMarker's callback picks the colour. The forward path, projectIdeal then
 * idealToObserved, gives corner positions and the pixel box to visit. No state is kept between
 * calls; drawing accumulates in the frame passed in, so later shapes cover earlier ones.
 */
#include "frame_render.h"

#include "core_state.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace mvtest {

namespace {

const double kPi = 3.14159265358979323846;

inline bool isSet(char ch)
{
    return ch != '.' && ch != ' ';
}

inline void putColor(unsigned char *p, Color c)
{
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
    p[3] = c.a;
}

// Casts a ray from (x, y) towards +x and flips `in` at each edge it crosses, so doubly covered
// parts of a self-crossing outline count as outside. j trails i by one and starts at the last
// corner, which closes the outline.
bool insidePolygon(const std::vector<Point2> &poly, double x, double y)
{
    bool in = false;
    const size_t n = poly.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Point2 &a = poly[i];
        const Point2 &b = poly[j];
        // The half-open test counts a corner lying exactly on the ray once, not twice, where the
        // outline passes through it. Horizontal edges fail the test, so b.y - a.y below cannot be
        // zero.
        if ((a.y > y) != (b.y > y)) {
            const double xc = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (x < xc) in = !in;
        }
    }
    return in;
}

// Blends, for every pixel of the box, the colours that `shade` gives for the
// samples of the pixel; shade returns false where the shape does not cover
// the sample (the pixel's own colour shows there).
template <class Shade>
void shadeBox(Frame &frame, int x0, int y0, int x1, int y1, int ss, Shade shade)
{
    // Clipping here lets callers pass boxes that reach outside the frame. A box wholly outside
    // ends up with x0 > x1 or y0 > y1, and the loops do nothing.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, frame.width - 1);
    y1 = std::min(y1, frame.height - 1);
    if (ss < 1) ss = 1;
    const int n = ss * ss;
    for (int y = y0; y <= y1; y++) {
        for (int x = x0; x <= x1; x++) {
            unsigned char *p = frame.at(x, y);
            int acc[4] = {0, 0, 0, 0};
            int covered = 0;
            for (int sy = 0; sy < ss; sy++) {
                // Samples sit at the middle of ss equal strips of the pixel: ss = 1 gives y
                // itself, ss = 2 gives y - 0.25 and y + 0.25.
                const double py = y - 0.5 + (sy + 0.5) / ss;
                for (int sx = 0; sx < ss; sx++) {
                    const double px = x - 0.5 + (sx + 0.5) / ss;
                    Color c;
                    if (shade(px, py, &c)) {
                        acc[0] += c.b;
                        acc[1] += c.g;
                        acc[2] += c.r;
                        acc[3] += c.a;
                        covered++;
                    } else {
                        // p is not written until the last sample is in, so uncovered samples all
                        // add the same old colour.
                        for (int k = 0; k < 4; k++) acc[k] += p[k];
                    }
                }
            }
            if (covered == 0) continue;
            // Adding n / 2 rounds to nearest. With ss = 2, one black sample on a white pixel gives
            // (0 + 3 * 255 + 2) / 4 = 191.
            for (int k = 0; k < 4; k++) p[k] = static_cast<unsigned char>((acc[k] + n / 2) / n);
        }
    }
}

// Z is 0 on the marker plane, so column 2 of trans drops out and mat * trans shrinks to a 3x3
// matrix taking (X, Y, 1) to homogeneous ideal image coordinates.
void homographyOf(const double mat[3][4], const double trans[3][4], double h[3][3])
{
    for (int i = 0; i < 3; i++) {
        for (int c = 0; c < 2; c++) {
            double s = 0.0;
            for (int k = 0; k < 3; k++) s += mat[i][k] * trans[k][c];
            h[i][c] = s;
        }
        // mat[i][3] enters this column alone because the implied last row of trans is (0, 0, 0,
        // 1).
        double s = mat[i][3];
        for (int k = 0; k < 3; k++) s += mat[i][k] * trans[k][3];
        h[i][2] = s;
    }
}

// Inverse by cofactors over the determinant. It refuses a determinant of exactly 0 and then leaves
// r unwritten; a nearly singular matrix still yields an inverse, with large entries.
bool invert3(const double m[3][3], double r[3][3])
{
    const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    if (det == 0.0) return false;
    const double id = 1.0 / det;
    r[0][0] = c00 * id;
    r[1][0] = c01 * id;
    r[2][0] = c02 * id;
    r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * id;
    r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * id;
    r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * id;
    r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * id;
    r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * id;
    r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * id;
    return true;
}

} // namespace

Frame makeFrame(int width, int height, Color background)
{
    Frame f;
    f.width = width;
    f.height = height;
    f.pixels.resize(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < f.pixels.size(); i += 4) putColor(&f.pixels[i], background);
    return f;
}

void addNoise(Frame &frame, int amplitude, uint32_t seed)
{
    // The xorshift steps below map 0 to 0, so a zero seed would stay stuck there; a fixed non-zero
    // start replaces it.
    uint32_t s = seed ? seed : 0x9e3779b9u;
    // Number of possible offsets: amplitude 3 gives span 7, remainders 0..6 and, after the
    // subtraction, offsets -3..3.
    const int span = 2 * amplitude + 1;
    for (size_t i = 0; i < frame.pixels.size(); i += 4) {
        // Three draws per pixel leave alpha alone. The generator runs on in storage order, so a
        // pixel's noise depends on its index in the buffer, not on its coordinates.
        for (int k = 0; k < 3; k++) {
            s ^= s << 13;
            s ^= s >> 17;
            s ^= s << 5;
            const int v =
                frame.pixels[i + k] + static_cast<int>(s % static_cast<uint32_t>(span)) - amplitude;
            frame.pixels[i + k] = static_cast<unsigned char>(std::clamp(v, 0, 255));
        }
    }
}

// Points outside the frame are dropped without notice, which lets drawMask place a mask partly
// over the edge.
void setPixel(Frame &frame, int x, int y, Color c)
{
    if (frame.inside(x, y)) putColor(frame.at(x, y), c);
}

void fillRect(Frame &frame, int x0, int y0, int x1, int y1, Color c)
{
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, frame.width - 1);
    y1 = std::min(y1, frame.height - 1);
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) putColor(frame.at(x, y), c);
}

void drawMask(Frame &frame, int x, int y, const std::vector<std::string> &rows, Color c)
{
    for (size_t j = 0; j < rows.size(); j++)
        for (size_t i = 0; i < rows[j].size(); i++)
            if (isSet(rows[j][i]))
                setPixel(frame, x + static_cast<int>(i), y + static_cast<int>(j), c);
}

void fillPolygon(Frame &frame, const std::vector<Point2> &poly, Color c, int supersample)
{
    // Fewer than three corners enclose no area; the return also keeps poly[0] below from reading
    // an empty list.
    if (poly.size() < 3) return;
    double minx = poly[0].x, maxx = poly[0].x, miny = poly[0].y, maxy = poly[0].y;
    for (const Point2 &p : poly) {
        minx = std::min(minx, p.x);
        maxx = std::max(maxx, p.x);
        miny = std::min(miny, p.y);
        maxy = std::max(maxy, p.y);
    }
    // The extra pixel on each side takes in pixels that are centred outside the outline's bounds
    // but still have samples inside it.
    shadeBox(frame, static_cast<int>(std::floor(minx)) - 1, static_cast<int>(std::floor(miny)) - 1,
             static_cast<int>(std::ceil(maxx)) + 1, static_cast<int>(std::ceil(maxy)) + 1,
             supersample, [&](double x, double y, Color *out) {
                 if (!insidePolygon(poly, x, y)) return false;
                 *out = c;
                 return true;
             });
}

void fillCircle(Frame &frame, Point2 centre, double radius, Color c, int supersample)
{
    const double r2 = radius * radius;
    shadeBox(frame, static_cast<int>(std::floor(centre.x - radius)) - 1,
             static_cast<int>(std::floor(centre.y - radius)) - 1,
             static_cast<int>(std::ceil(centre.x + radius)) + 1,
             static_cast<int>(std::ceil(centre.y + radius)) + 1, supersample,
             [&](double x, double y, Color *out) {
                 const double dx = x - centre.x, dy = y - centre.y;
                 // Compares squares to avoid a root per sample; a sample exactly on the circle
                 // counts as covered.
                 if (dx * dx + dy * dy > r2) return false;
                 *out = c;
                 return true;
             });
}

// Steps the angle by 360 / n from angle_deg. With n = 4, radius 10 and centre (0, 0) the corners
// are (10, 0), (0, 10), (-10, 0), (0, -10), up to rounding, clockwise because y grows downwards.
// An n of 0 or less gives an empty list, which fillPolygon ignores.
std::vector<Point2> regularPolygon(Point2 centre, double radius, int n, double angle_deg)
{
    std::vector<Point2> out;
    for (int k = 0; k < n; k++) {
        const double a = (angle_deg + 360.0 * k / n) * kPi / 180.0;
        out.push_back(Point2{centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    return out;
}

Picture pictureFromGray(int width, int height, const std::vector<uint8_t> &gray)
{
    Picture p;
    p.width = width;
    p.height = height;
    p.bgr.resize(static_cast<size_t>(width) * height * 3);
    for (int i = 0; i < width * height; i++) {
        // Cells beyond the end of a short `gray` become white, and surplus values are ignored.
        const uint8_t v = static_cast<size_t>(i) < gray.size() ? gray[i] : 255;
        p.bgr[i * 3] = p.bgr[i * 3 + 1] = p.bgr[i * 3 + 2] = v;
    }
    return p;
}

Picture pictureFromMask(const std::vector<std::string> &rows, Color on, Color off)
{
    Picture p;
    p.height = static_cast<int>(rows.size());
    // The longest row sets the width; shorter rows are filled up with `off` on the right. An empty
    // mask gives a 0x0 picture, which renderMarker shows as a white inside.
    for (const std::string &r : rows) p.width = std::max(p.width, static_cast<int>(r.size()));
    p.bgr.resize(static_cast<size_t>(p.width) * p.height * 3);
    for (int y = 0; y < p.height; y++) {
        for (int x = 0; x < p.width; x++) {
            const bool set = x < static_cast<int>(rows[y].size()) && isSet(rows[y][x]);
            const Color c = set ? on : off;
            unsigned char *q = &p.bgr[(static_cast<size_t>(y) * p.width + x) * 3];
            q[0] = c.b;
            q[1] = c.g;
            q[2] = c.r;
        }
    }
    return p;
}

Picture randomBlockPicture(uint32_t seed, int cells)
{
    // With cells held to 1..16, a block is at least one of the 16 pixels wide and the division
    // below stays within `block`.
    if (cells < 1) cells = 1;
    if (cells > 16) cells = 16;
    uint32_t s = seed * 2654435761u + 12345u;
    std::vector<uint8_t> block(static_cast<size_t>(cells) * cells);
    for (uint8_t &b : block) {
        s = s * 1664525u + 1013904223u;
        // Takes bit 16 because the low bits of such a generator repeat quickly; bit 0 would simply
        // alternate between 0 and 1.
        b = (s >> 16) & 1 ? 0 : 255;
    }
    std::vector<uint8_t> gray(256);
    // Integer scaling from pixel to block. With cells = 4, rows 0..3 use block row 0 and rows 4..7
    // block row 1; with cells = 3, the blocks are 6, 5 and 5 pixels wide.
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
            gray[y * 16 + x] = block[(y * cells / 16) * cells + x * cells / 16];
    return pictureFromGray(16, 16, gray);
}

// Scales the offset from the distortion centre, then shrinks it by a factor that depends on the
// scaled radius. With dist = {316, 245, 12, 0.99}, ix = 616 and iy = 245, dx is 297, r is 1 -
// 1.2e-7 * 88209 = 0.98941, and ox is about 609.86.
void idealToObserved(const double dist[4], double ix, double iy, double *ox, double *oy)
{
    const double p = dist[2] / 100000000.0;
    const double dx = dist[3] * (ix - dist[0]);
    const double dy = dist[3] * (iy - dist[1]);
    const double r = 1.0 - p * (dx * dx + dy * dy);
    *ox = dist[0] + dx * r;
    *oy = dist[1] + dy * r;
}

// Distortion moves points along the ray from the centre, so finding the radius is enough and the
// direction carries over. For p > 0 the forward curve peaks at z = 1 / sqrt(3p), so a positive
// solution exists for observed radii up to two thirds of that: about 1111 pixels for p = 1.2e-7.
void observedToIdeal(const double dist[4], double ox, double oy, double *ix, double *iy)
{
    const double p = dist[2] / 100000000.0;
    const double px = ox - dist[0];
    const double py = oy - dist[1];
    const double z0 = std::sqrt(px * px + py * py);
    double scale = 1.0; // ideal offset (before dividing by s) / observed offset
    // At the centre z / z0 would be 0 / 0, and without distortion the radius is already right; in
    // both cases scale stays 1.
    if (z0 > 0.0 && p != 0.0) {
        // Solve z * (1 - p z^2) = z0 for the scaled ideal radius z.
        double z = z0;
        // Newton's method starting from the observed radius. For z0 = 293.856 and p = 1.2e-7 the
        // first step reaches about 296.999 and the next ones settle on 297, which is 300 after the
        // division by dist[3] = 0.99. The cap of 100 rounds ends the loop even when the step stays
        // above the tolerance.
        for (int it = 0; it < 100; it++) {
            const double g = z * (1.0 - p * z * z) - z0;
            const double dg = 1.0 - 3.0 * p * z * z;
            const double step = g / dg;
            z -= step;
            if (std::fabs(step) < 1e-14 * (1.0 + z)) break;
        }
        scale = z / z0;
    }
    *ix = px * scale / dist[3] + dist[0];
    *iy = py * scale / dist[3] + dist[1];
}

// Applies the pose, then the camera matrix, then the perspective division. h[2] must not be 0. A
// point behind the camera still gets finite coordinates, so renderPlane tests the depth before
// relying on them.
Point2 projectIdeal(const double mat[3][4], const double trans[3][4], double X, double Y, double Z)
{
    double cam[3];
    for (int i = 0; i < 3; i++)
        cam[i] = trans[i][0] * X + trans[i][1] * Y + trans[i][2] * Z + trans[i][3];
    double h[3];
    for (int i = 0; i < 3; i++)
        h[i] = mat[i][0] * cam[0] + mat[i][1] * cam[1] + mat[i][2] * cam[2] + mat[i][3];
    return Point2{h[0] / h[2], h[1] / h[2]};
}

Point2 projectObserved(const MVParam &cam, const double trans[3][4], double X, double Y, double Z)
{
    const Point2 i = projectIdeal(cam.mat, trans, X, Y, Z);
    Point2 o;
    idealToObserved(cam.dist_factor, i.x, i.y, &o.x, &o.y);
    return o;
}

void facingPose(double ax, double ay, double az, double tx, double ty, double tz,
                double trans[3][4])
{
    // Degrees become radians here. Rz stands nearest the marker in the product, so the spin is
    // applied first and the tilts about y and x follow.
    const double a = ax * kPi / 180.0, b = ay * kPi / 180.0, c = az * kPi / 180.0;
    const double rx[3][3] = {{1, 0, 0},
                             {0, std::cos(a), -std::sin(a)},
                             {0, std::sin(a), std::cos(a)}};
    const double ry[3][3] = {{std::cos(b), 0, std::sin(b)},
                             {0, 1, 0},
                             {-std::sin(b), 0, std::cos(b)}};
    const double rz[3][3] = {{std::cos(c), -std::sin(c), 0},
                             {std::sin(c), std::cos(c), 0},
                             {0, 0, 1}};
    double m1[3][3], m2[3][3];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            m1[i][j] = 0.0;
            for (int k = 0; k < 3; k++) m1[i][j] += rx[i][k] * ry[k][j];
        }
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            m2[i][j] = 0.0;
            for (int k = 0; k < 3; k++) m2[i][j] += m1[i][k] * rz[k][j];
        }
    // Negating columns 1 and 2 turns the marker's +Y up on the screen and its +Z towards the
    // camera, and keeps the matrix a proper rotation. With zero angles and t = (0, 0, 500), marker
    // point (40, 40, 0) lands at camera point (40, -40, 500).
    const double flip[3] = {1.0, -1.0, -1.0};
    const double t[3] = {tx, ty, tz};
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) trans[i][j] = m2[i][j] * flip[j];
        trans[i][3] = t[i];
    }
}

void orbitPose(double azimuth_deg, double elevation_deg, double distance, double trans[3][4])
{
    const double a = azimuth_deg * kPi / 180.0, e = elevation_deg * kPi / 180.0;
    // The camera's position in marker coordinates; azimuth 0 puts it on the -y side.
    const double c[3] = {distance * std::cos(e) * std::sin(a),
                         -distance * std::cos(e) * std::cos(a), distance * std::sin(e)};
    // Rows of the rotation: the camera's x (right), y (down) and z (viewing)
    // axes in marker coordinates; down is the marker's -Z as seen across the
    // viewing direction.
    const double z[3] = {-c[0] / distance, -c[1] / distance, -c[2] / distance};
    // The marker's -Z with its part along the viewing direction removed. Its length is
    // cos(elevation), which vanishes at 90 degrees and would leave the normalisation below
    // dividing by zero.
    double y[3] = {z[2] * z[0], z[2] * z[1], z[2] * z[2] - 1.0};
    const double ny = std::sqrt(y[0] * y[0] + y[1] * y[1] + y[2] * y[2]);
    for (double &v : y) v /= ny;
    // y cross z completes a right-handed set; both are unit length and perpendicular, so x needs
    // no normalising.
    const double x[3] = {y[1] * z[2] - y[2] * z[1], y[2] * z[0] - y[0] * z[2],
                         y[0] * z[1] - y[1] * z[0]};
    const double *rows[3] = {x, y, z};
    for (int j = 0; j < 3; j++) {
        for (int k = 0; k < 3; k++) trans[j][k] = rows[j][k];
        // t = -R * c sends the camera position to the origin. c lies along the viewing axis, so t
        // comes out as (0, 0, distance), up to rounding.
        trans[j][3] = -(rows[j][0] * c[0] + rows[j][1] * c[1] + rows[j][2] * c[2]);
    }
}

MVParam testCamera(int xsize, int ysize)
{
    // Both focal lengths follow the width, so the pixel aspect is the same at other frame shapes;
    // the vertical centres alone follow the height. At 1280x720, k is 2, ky is 1.5 and the
    // principal point is (636, 364.5).
    const double k = xsize / 640.0;
    const double ky = ysize / 480.0;
    const double mat[3][4] = {{660.0 * k, 0.0, 318.0 * k, 0.0},
                              {0.0, 652.0 * k, 243.0 * ky, 0.0},
                              {0.0, 0.0, 1.0, 0.0}};
    // The distortion factor multiplies a squared radius, so it falls with k squared: at k = 2 it
    // is 3, radii double, and 3 * 4 equals the original 12.
    const double dist[4] = {316.0 * k, 245.0 * ky, 12.0 / (k * k), 0.99};
    return cameraRecord(xsize, ysize, mat, dist);
}

MVParam standardTestCamera()
{
    return testCamera(640, 480);
}

MarkerCorners markerCorners(const MVParam &cam, const double trans[3][4], const MarkerLook &look)
{
    MarkerCorners out;
    const double h = look.width / 2.0;
    const double cx = look.center[0], cy = look.center[1];
    // mx and my list the corners in the order given in the header; +h in y comes first because
    // marker y points up.
    const double mx[4] = {cx - h, cx + h, cx + h, cx - h};
    const double my[4] = {cy + h, cy + h, cy - h, cy - h};
    for (int k = 0; k < 4; k++) {
        out.ideal[k] = projectIdeal(cam.mat, trans, mx[k], my[k]);
        idealToObserved(cam.dist_factor, out.ideal[k].x, out.ideal[k].y, &out.observed[k].x,
                        &out.observed[k].y);
    }
    // Projects the real centre of the marker; under perspective this differs from the mean of the
    // four corners.
    out.center_observed = projectObserved(cam, trans, cx, cy);
    return out;
}

void renderPlane(Frame &frame, const MVParam &cam, const double trans[3][4], const PlaneBox &box,
                 int supersample, const PlaneShade &shade)
{
    double hm[3][3], hinv[3][3];
    homographyOf(cam.mat, trans, hm);
    // The matrix is singular when the plane passes through the camera's centre and is seen
    // edge-on; the frame then stays unchanged.
    if (!invert3(hm, hinv)) return;

    // Box of the frame to visit: the outline of the box, densely sampled
    // (edges bend under distortion).
    int x0 = 0, y0 = 0, x1 = frame.width - 1, y1 = frame.height - 1;
    {
        double minx = 1e300, maxx = -1e300, miny = 1e300, maxy = -1e300;
        bool ok = true;
        const int steps = 64;
        // Walks the four edges with 65 points each. Depth is linear over the plane, so an outline
        // wholly in front of the camera means the inside is in front too, and the projected
        // outline bounds the area to visit.
        for (int e = 0; e < 4 && ok; e++) {
            for (int s = 0; s <= steps; s++) {
                const double u = double(s) / steps;
                double X, Y;
                switch (e) {
                case 0:
                    X = box.x0 + u * (box.x1 - box.x0);
                    Y = box.y1;
                    break;
                case 1:
                    X = box.x1;
                    Y = box.y0 + u * (box.y1 - box.y0);
                    break;
                case 2:
                    X = box.x0 + u * (box.x1 - box.x0);
                    Y = box.y0;
                    break;
                default:
                    X = box.x0;
                    Y = box.y0 + u * (box.y1 - box.y0);
                    break;
                }
                const double depth = trans[2][0] * X + trans[2][1] * Y + trans[2][3];
                // Projection of a point at or behind the camera says nothing about where the box
                // appears, so the search stops and the whole frame is visited instead.
                if (depth <= 0.0) {
                    ok = false;
                    break;
                }
                const Point2 o = projectObserved(cam, trans, X, Y);
                minx = std::min(minx, o.x);
                maxx = std::max(maxx, o.x);
                miny = std::min(miny, o.y);
                maxy = std::max(maxy, o.y);
            }
        }
        if (ok) {
            const double lim = 1e7;
            // The two extra pixels on each side allow for the curve between outline samples and
            // for the width of a pixel.
            x0 = static_cast<int>(std::floor(std::max(minx, -lim))) - 2;
            y0 = static_cast<int>(std::floor(std::max(miny, -lim))) - 2;
            x1 = static_cast<int>(std::ceil(std::min(maxx, lim))) + 2;
            y1 = static_cast<int>(std::ceil(std::min(maxy, lim))) + 2;
        }
    }

    // Runs for each sample from the frame back to the plane, which leaves no holes however much
    // the plane is enlarged. It undoes the lens first, because the homography holds for ideal
    // coordinates.
    shadeBox(frame, x0, y0, x1, y1, supersample, [&](double ox, double oy, Color *out) {
        double ix, iy;
        observedToIdeal(cam.dist_factor, ox, oy, &ix, &iy);
        const double w = hinv[2][0] * ix + hinv[2][1] * iy + hinv[2][2];
        if (w == 0.0) return false;
        const double X = (hinv[0][0] * ix + hinv[0][1] * iy + hinv[0][2]) / w;
        const double Y = (hinv[1][0] * ix + hinv[1][1] * iy + hinv[1][2]) / w;
        // The inverse homography also gives a plane point where the line of sight meets the plane
        // behind the camera; the depth test rejects those.
        const double depth = trans[2][0] * X + trans[2][1] * Y + trans[2][3];
        if (depth <= 0.0) return false;
        if (X < box.x0 || X > box.x1 || Y < box.y0 || Y > box.y1) return false;
        return shade(X, Y, out);
    });
}

MarkerCorners renderMarker(Frame &frame, const MVParam &cam, const double trans[3][4],
                           const MarkerLook &look)
{
    // Corners belong to the marker's border, not to its paper margin, and are returned even if
    // nothing lands in the frame.
    const MarkerCorners corners = markerCorners(cam, trans, look);
    const double cx = look.center[0], cy = look.center[1];
    const double half = look.width / 2.0;
    const double outer = half + std::max(look.margin, 0.0);
    const double bw = look.width * look.border_ratio;
    // Half side of the picture area. Width 80, ratio 0.25 and margin 8 give half 40, inner 20 and
    // outer 48.
    const double inner = half - bw;

    const PlaneBox box{cx - outer, cy - outer, cx + outer, cy + outer};
    renderPlane(frame, cam, trans, box, look.supersample, [&](double X, double Y, Color *out) {
        const double dx = X - cx, dy = Y - cy;
        if (std::fabs(dx) > half || std::fabs(dy) > half) {
            *out = look.paper;
            return true;
        }
        // Must come before the picture lookup: when border_ratio is 0.5 or more, inner is 0 or
        // less, this test catches everything, and the division by 2 * inner is not reached.
        if (std::fabs(dx) >= inner || std::fabs(dy) >= inner) {
            *out = look.border;
            return true;
        }
        if (look.picture == nullptr || look.picture->width <= 0 || look.picture->height <= 0) {
            *out = kWhite;
            return true;
        }
        const Picture &pic = *look.picture;
        // Row uses inner - dy because picture rows run down while marker y runs up. With inner 20
        // and a 16x16 picture, dx = -5, dy = 15 gives column 15 / 40 * 16 = 6 and row 5 / 40 * 16
        // = 2.
        int col = static_cast<int>(std::floor((dx + inner) / (2.0 * inner) * pic.width));
        int row = static_cast<int>(std::floor((inner - dy) / (2.0 * inner) * pic.height));
        // Keeps a sample that rounding pushes to the very edge inside the picture.
        col = std::clamp(col, 0, pic.width - 1);
        row = std::clamp(row, 0, pic.height - 1);
        const unsigned char *q = pic.at(col, row);
        *out = Color{q[0], q[1], q[2], 255};
        return true;
    });
    return corners;
}

Frame markerScene(int width, int height, int noise, uint32_t picture_seed)
{
    const MVParam cam = testCamera(width, height);
    Frame f = makeFrame(width, height, gray(200));
    const Picture pic = randomBlockPicture(picture_seed);
    // Rows are facingPose arguments: three angles in degrees, then the translation. The three
    // markers share one picture.
    const double poses[][6] = {{0, 0, 0, -60, -40, 500},
                               {25, -30, 40, 120, 70, 600},
                               {-40, 10, -20, -150, 90, 700}};
    for (const auto &p : poses) {
        double t[3][4];
        facingPose(p[0], p[1], p[2], p[3], p[4], p[5], t);
        MarkerLook look;
        look.picture = &pic;
        look.margin = 8;
        renderMarker(f, cam, t, look);
    }
    // Noise goes on last so that it covers the markers as well. Its seed is fixed, so picture_seed
    // changes the blocks but not the noise drawn.
    if (noise > 0) addNoise(f, noise, 11);
    return f;
}

bool writePng(const Frame &frame, const std::string &path)
{
    std::vector<unsigned char> rgb(static_cast<size_t>(frame.width) * frame.height * 3);
    // Reorders BGRA to RGB and drops alpha.
    for (size_t i = 0, n = static_cast<size_t>(frame.width) * frame.height; i < n; i++) {
        rgb[i * 3 + 0] = frame.pixels[i * 4 + 2];
        rgb[i * 3 + 1] = frame.pixels[i * 4 + 1];
        rgb[i * 3 + 2] = frame.pixels[i * 4 + 0];
    }
    png_image img;
    // libpng's simplified interface needs a zeroed structure with its version set before the first
    // call.
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(frame.width);
    img.height = static_cast<png_uint_32>(frame.height);
    img.format = PNG_FORMAT_RGB;
    const int ok =
        png_image_write_to_file(&img, path.c_str(), 0, rgb.data(), frame.width * 3, nullptr);
    png_image_free(&img);
    return ok != 0;
}

bool readPng(const std::string &path, Frame &frame)
{
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    // Set between the two read calls: libpng then converts other PNG colour types to BGRA, and
    // PNG_IMAGE_SIZE below depends on the format.
    img.format = PNG_FORMAT_BGRA;
    Frame f;
    f.width = static_cast<int>(img.width);
    f.height = static_cast<int>(img.height);
    f.pixels.resize(PNG_IMAGE_SIZE(img));
    const int ok = png_image_finish_read(&img, nullptr, f.pixels.data(), 0, nullptr);
    png_image_free(&img);
    if (!ok) return false;
    // Decoding goes into a local frame that is moved out after success, so a failed read leaves
    // the caller's frame as it was.
    frame = std::move(f);
    return true;
}

} // namespace mvtest
