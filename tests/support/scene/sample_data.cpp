#include "sample_data.h"

#include "core_state.h"

#include <cmath>

namespace mvtest {

Picture vemoPicture()
{
    // A bold "V" leaning on a bar, with a notch: no rotation of it matches another.
    return pictureFromMask({
        "................",
        "................",
        "..###......###..",
        "..###......###..",
        "...###....###...",
        "...###....###...",
        "....###..###....",
        "....###..###....",
        ".....######.....",
        ".....######.....",
        "......####......",
        "................",
        "..###########...",
        "..###########...",
        "..###...........",
        "................",
    });
}

Picture kanjiPicture()
{
    // A bold character of one upright stroke, one side stroke and a base.
    return pictureFromMask({
        "................",
        "................",
        ".......###......",
        ".......###......",
        ".......###......",
        ".......#######..",
        ".......#######..",
        ".......###......",
        ".......###......",
        "..###..###......",
        "..###..###......",
        "..###..###......",
        "..############..",
        "..############..",
        "................",
        "................",
    });
}

MVParam sampleCamera()
{
    const double f = 660.0, cx = 318.5, cy = 241.5;
    const double mat[3][4] = {{f, 0.0, cx, 0.0}, {0.0, f, cy, 0.0}, {0.0, 0.0, 1.0, 0.0}};
    // Mild barrel distortion: about 2 % at the corners of the frame.
    const double dist[4] = {cx, cy, 12.0, 1.0};
    return cameraRecord(640, 480, mat, dist);
}

void defaultVideoPose(int i, double trans[3][4])
{
    const double pi = 3.14159265358979323846;
    double t = 2.0 * pi * i / kDefaultVideoFrames;
    // A slow loop across the view, tilting back and forth and turning about
    // the marker's normal, at 330 to 450 units from the camera.
    double tx = 70.0 * std::sin(t);
    double ty = 40.0 * std::sin(2.0 * t);
    double tz = 390.0 + 60.0 * std::cos(t);
    double ax = 25.0 * std::sin(t + 0.5);
    double ay = 20.0 * std::cos(1.5 * t);
    double az = 35.0 * std::sin(t);
    facingPose(ax, ay, az, tx, ty, tz, trans);
}

Frame renderVideoBackground()
{
    Frame frame = makeFrame(640, 480, bgr(196, 204, 210));
    // A few desk items: a dark mug, a pen, a sheet of paper.
    fillCircle(frame, {70.0, 400.0}, 38.0, bgr(40, 45, 70), 4);
    fillPolygon(frame, {{520, 60}, {610, 30}, {614, 40}, {524, 70}}, bgr(30, 30, 120), 4);
    fillPolygon(frame, {{470, 330}, {620, 300}, {640, 470}, {490, 480}}, bgr(235, 238, 240), 4);
    addNoise(frame, 6, 12345u);
    return frame;
}

MarkerCorners renderSampleMarker(Frame &frame, const Picture &picture, const double trans[3][4])
{
    MarkerLook look;
    look.picture = &picture;
    look.width = 80.0;
    look.margin = 12.0;
    look.supersample = 3;
    return renderMarker(frame, sampleCamera(), trans, look);
}

Frame renderVideoFrameAt(const Picture &picture, const double trans[3][4], uint32_t noise_seed)
{
    Frame frame = renderVideoBackground();
    renderSampleMarker(frame, picture, trans);
    addNoise(frame, 3, noise_seed);
    return frame;
}

Frame renderDefaultVideoFrame(int i)
{
    static const Picture picture = vemoPicture();
    double trans[3][4];
    defaultVideoPose(i, trans);
    return renderVideoFrameAt(picture, trans, 777u + static_cast<uint32_t>(i));
}

Frame renderFlatMarker(const Picture &picture, int side_px)
{
    Frame frame = makeFrame(side_px, side_px, kWhite);
    for (int y = 0; y < side_px; y++) {
        double v = (y + 0.5) / side_px;
        for (int x = 0; x < side_px; x++) {
            double u = (x + 0.5) / side_px;
            Color c = kBlack;
            if (u >= 0.25 && u < 0.75 && v >= 0.25 && v < 0.75) {
                int px = static_cast<int>((u - 0.25) * 2.0 * picture.width);
                int py = static_cast<int>((v - 0.25) * 2.0 * picture.height);
                const unsigned char *p = picture.at(px, py);
                c = bgr(p[0], p[1], p[2]);
            }
            setPixel(frame, x, y, c);
        }
    }
    return frame;
}

} // namespace mvtest
