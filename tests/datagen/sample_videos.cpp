/*
 * Works out marker poses from the frame number alone and draws the frames from them, so a frame
 * can be made without those before it and its true pose can be asked for separately. Each renderer
 * gets its poses from the matching pose function and seeds its noise from the frame number.
 * writeVideo takes such a renderer as a function pointer and stores its frames in order.
 */
#include "sample_videos.h"

#include "sample_data.h"

#include <cmath>
#include <cstdio>

namespace mvtest {

namespace {

const double kPi = 3.14159265358979323846;

// a · b of two poses (b applied first).
void compose(const double a[3][4], const double b[3][4], double out[3][4])
{
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 4; i++) {
            // The last row of b is taken as 0 0 0 1, so a's own move is added in column 3 only.
            // out must be neither a nor b, as both are still read while it is filled.
            out[j][i] = a[j][0] * b[0][i] + a[j][1] * b[1][i] + a[j][2] * b[2][i];
            if (i == 3) out[j][i] += a[j][3];
        }
}

// A turn by deg degrees about the z axis, then a move by (x, y, 0).
void planePose(double deg, double x, double y, double out[3][4])
{
    const double c = std::cos(deg * kPi / 180.0), s = std::sin(deg * kPi / 180.0);
    const double m[3][4] = {{c, -s, 0.0, x}, {s, c, 0.0, y}, {0.0, 0.0, 1.0, 0.0}};
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 4; i++) out[j][i] = m[j][i];
}

} // namespace

void pairVideoRelation(double relation[3][4])
{
    // Follows from the two placements in pairVideoPoses: x goes from -90 to 90, which is 180, and
    // the turn from 0 to 20 degrees. Change them together.
    planePose(20.0, 180.0, 0.0, relation);
}

void pairVideoPoses(int i, double vemo[3][4], double kanji[3][4])
{
    // One full turn over the video: frame 90 would equal frame 0, so it loops without a jump.
    const double t = 2.0 * kPi * i / kPairVideoFrames;
    double sheet[3][4], on_sheet[3][4];
    facingPose(-25.0 + 8.0 * std::sin(t), 8.0 * std::cos(t), 10.0 * std::sin(t), 10.0 * std::sin(t),
               8.0 * std::cos(2.0 * t), 460.0 + 20.0 * std::cos(t), sheet);
    planePose(0.0, -90.0, 0.0, on_sheet);
    compose(sheet, on_sheet, vemo);
    planePose(20.0, 90.0, 0.0, on_sheet);
    compose(sheet, on_sheet, kanji);
}

Frame renderPairVideoFrame(int i)
{
    static const Picture vemo = vemoPicture();
    static const Picture kanji = kanjiPicture();
    Frame frame = renderVideoBackground();
    double tv[3][4], tk[3][4];
    pairVideoPoses(i, tv, tk);
    renderSampleMarker(frame, vemo, tv);
    renderSampleMarker(frame, kanji, tk);
    addNoise(frame, 3, 5151u + static_cast<uint32_t>(i));
    return frame;
}

void orbitVideoPose(int i, double trans[3][4])
{
    const double t = 2.0 * kPi * i / kOrbitVideoFrames;
    // The height swings twice per round: frame 15 has t = pi/4 and gives 60 degrees, frame 45
    // gives 40.
    orbitPose(360.0 * i / kOrbitVideoFrames, 50.0 + 10.0 * std::sin(2.0 * t),
              300.0 + 20.0 * std::cos(t), trans);
}

Frame renderOrbitVideoFrame(int i)
{
    static const Picture vemo = vemoPicture();
    double trans[3][4];
    orbitVideoPose(i, trans);
    return renderVideoFrameAt(vemo, trans, 6161u + static_cast<uint32_t>(i));
}

int writeVideo(const std::string &dir, int frames, Frame (*render)(int))
{
    for (int i = 0; i < frames; i++) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame_%04d.png", i);
        std::string path = dir + name;
        if (!writePng(render(i), path)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    std::printf("%d frames in %s\n", frames, dir.c_str());
    return 0;
}

} // namespace mvtest
