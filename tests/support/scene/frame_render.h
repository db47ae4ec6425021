// Test frames rendered in memory: plain BGRA frames, filled shapes, and square
// markers seen through a camera with lens distortion.
//
// Conventions
//   - A frame is 4 bytes per pixel (blue, green, red, alpha), rows from the
//     top, stored back to back: the layout the core library reads.
//   - Pixel (x, y) is centred on the integer coordinates (x, y) and covers
//     [x - 0.5, x + 0.5] x [y - 0.5, y + 0.5]. Shapes given in continuous
//     coordinates are drawn with that convention; supersampling places an
//     n x n grid of samples inside each pixel.
//   - The camera model is the usual one of the toolkit: a 3x4 camera matrix
//     takes camera coordinates to ideal (distortion-free) image coordinates,
//     and the four distortion factors (x0, y0, f, s) move ideal points to
//     observed ones: d = s * (i - c), o = c + d * (1 - f / 1e8 * |d|^2).
//     This file has its own copy of that model, independent of the library,
//     so that tests check the library against it.
//
// Markers
//   A marker lies in its plane Z = 0, centred on (cx, cy) with width w. Its
//   corners are, in this order,
//     0: (cx - w/2, cy + w/2)   1: (cx + w/2, cy + w/2)
//     2: (cx + w/2, cy - w/2)   3: (cx - w/2, cy - w/2).
//   The black border takes border_ratio (default 1/4) of the side along each
//   edge, so the picture fills the middle half of the marker: exactly the
//   area that the pattern sampler reads. The picture is drawn as seen from the
//   marker's front (the +Z side): picture row 0 along the +Y edge (corners 0
//   and 1), picture column 0 along the -X edge (corners 0 and 3). With the
//   pose facingPose(0, 0, 0, ...) the marker faces the camera upright, its
//   corner 0 top-left on the screen and the corners running clockwise.
#ifndef MV_TESTS_FRAME_RENDER_H
#define MV_TESTS_FRAME_RENDER_H

#include <MV/param.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mvtest {

struct Color {
    uint8_t b = 0, g = 0, r = 0, a = 255;
};
inline Color gray(uint8_t v)
{
    return Color{v, v, v, 255};
}
inline Color bgr(uint8_t b, uint8_t g, uint8_t r)
{
    return Color{b, g, r, 255};
}
const Color kBlack{0, 0, 0, 255};
const Color kWhite{255, 255, 255, 255};

struct Point2 {
    double x = 0.0, y = 0.0;
};

// One BGRA frame.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels; // width * height * 4 bytes

    unsigned char *data() { return pixels.data(); }
    const unsigned char *data() const { return pixels.data(); }
    unsigned char *at(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
    const unsigned char *at(int x, int y) const
    {
        return &pixels[(static_cast<size_t>(y) * width + x) * 4];
    }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // Sum of bytes 0, 1 and 2: what the core compares with 3 x threshold.
    int sum(int x, int y) const
    {
        const unsigned char *p = at(x, y);
        return p[0] + p[1] + p[2];
    }
};

Frame makeFrame(int width, int height, Color background = kWhite);

// Adds uniform noise in [-amplitude, amplitude] to bytes 0..2 of every pixel
// (clamped to 0..255). Deterministic for a given seed.
void addNoise(Frame &frame, int amplitude, uint32_t seed);

// Pixel-exact drawing (no anti-aliasing): cells in pixel units.
void setPixel(Frame &frame, int x, int y, Color c);
// Fills the pixels x0..x1, y0..y1 (inclusive), clipped to the frame.
void fillRect(Frame &frame, int x0, int y0, int x1, int y1, Color c);
// Paints the cells of a character mask: rows[j][i] == '#' (or any character
// other than '.' and ' ') sets pixel (x + i, y + j). Handy for small fixtures.
void drawMask(Frame &frame, int x, int y, const std::vector<std::string> &rows, Color c);

// Continuous shapes, anti-aliased with supersample x supersample samples per
// pixel (1: a pixel is painted when its centre is inside). Even-odd rule.
void fillPolygon(Frame &frame, const std::vector<Point2> &poly, Color c, int supersample = 1);
void fillCircle(Frame &frame, Point2 centre, double radius, Color c, int supersample = 1);
// A regular polygon of n corners on a circle of the given radius; the first
// corner at angle_deg (0: to the right, growing clockwise on the screen).
std::vector<Point2> regularPolygon(Point2 centre, double radius, int n, double angle_deg = 0.0);

// A picture for the inside of a marker: width x height cells of 3 bytes
// (blue, green, red), row 0 on top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> bgr;
    const unsigned char *at(int x, int y) const
    {
        return &bgr[(static_cast<size_t>(y) * width + x) * 3];
    }
};
Picture pictureFromGray(int width, int height, const std::vector<uint8_t> &gray);
// '#' cells (any character other than '.' and ' ') take `on`, others `off`.
Picture pictureFromMask(const std::vector<std::string> &rows, Color on = kBlack,
                        Color off = kWhite);
// cells x cells blocks, each black or white at random, from a seed; a 16x16
// picture (16 / cells pixels per block).
Picture randomBlockPicture(uint32_t seed, int cells = 4);

// The independent camera model.
void idealToObserved(const double dist[4], double ix, double iy, double *ox, double *oy);
// Numerical inverse of idealToObserved, to about 1e-10 pixels.
void observedToIdeal(const double dist[4], double ox, double oy, double *ix, double *iy);
// Ideal image point of a point given in marker coordinates.
Point2 projectIdeal(const double mat[3][4], const double trans[3][4], double X, double Y,
                    double Z = 0.0);
Point2 projectObserved(const MVParam &cam, const double trans[3][4], double X, double Y,
                       double Z = 0.0);

// Pose [R | t] of a marker facing the camera, R = Rx(ax) * Ry(ay) * Rz(az) * diag(1, -1, -1)
// (angles in degrees), t = (tx, ty, tz). All angles 0: upright and frontal.
void facingPose(double ax, double ay, double az, double tx, double ty, double tz,
                double trans[3][4]);

// Pose of a marker seen by a camera `distance` from its centre and
// elevation_deg above its plane, at azimuth_deg about its z axis (0: on the
// marker's -y side, 90: on its +x side), looking at the centre with the
// marker's +Z side up in the picture. Needs an elevation above 0 and below 90.
void orbitPose(double azimuth_deg, double elevation_deg, double distance, double trans[3][4]);

// The standard test camera: 640x480, focal length about 650 px, principal point
// and distortion centre a little off the middle, mild barrel distortion. (The
// pose tests take its matrix with a little skew: posefix::testCamera.)
MVParam standardTestCamera();
// The same camera at another frame size: focal length and centres scaled with
// the width, distortion factor scaled so that the distortion is alike.
MVParam testCamera(int xsize, int ysize);

struct MarkerLook {
    const Picture *picture = nullptr; // null: a white inside
    double width = 80.0;
    double center[2] = {0.0, 0.0};
    double border_ratio = 0.25; // border width / side, along each edge
    Color border = kBlack;
    double margin = 0.0; // paper around the marker, in marker units
    Color paper = kWhite;
    int supersample = 4;
};

struct MarkerCorners {
    Point2 ideal[4];    // corners 0..3, ideal image coordinates
    Point2 observed[4]; // the same corners in observed (frame) coordinates
    Point2 center_observed;
};

// A plane seen through a camera: the plane Z = 0 of the pose, in its own
// coordinates (X, Y). The shade gives the colour at a plane point, false where
// the plane shows nothing there (the frame keeps its colour).
struct PlaneBox {
    double x0, y0, x1, y1; // the part of the plane drawn: [x0, x1] x [y0, y1]
};
using PlaneShade = std::function<bool(double X, double Y, Color *out)>;
// Draws the box of the plane at pose `trans` through the camera `cam` (its mat
// and dist_factor), with supersample x supersample samples per pixel.
void renderPlane(Frame &frame, const MVParam &cam, const double trans[3][4], const PlaneBox &box,
                 int supersample, const PlaneShade &shade);

// Draws the marker into the frame through the camera `cam` (its mat and
// dist_factor; the frame may be of any size) at pose `trans`. Pixels the marker
// (with its paper margin) does not cover keep their colour; edge pixels are
// blended by coverage.
MarkerCorners renderMarker(Frame &frame, const MVParam &cam, const double trans[3][4],
                           const MarkerLook &look);
// Corners only, without drawing.
MarkerCorners markerCorners(const MVParam &cam, const double trans[3][4], const MarkerLook &look);

// A light grey frame (200) with three markers of width 80 (random block pictures, paper
// margin 8) at fixed poses through testCamera(width, height), then noise of the given
// amplitude: a typical scene for labeling and detection.
Frame markerScene(int width, int height, int noise, uint32_t picture_seed = 5);

// Writes the frame as an RGB PNG file, for looking at frames while debugging.
bool writePng(const Frame &frame, const std::string &path);
// Reads a PNG file into a frame; false (frame untouched) when it cannot.
bool readPng(const std::string &path, Frame &frame);

} // namespace mvtest

#endif
