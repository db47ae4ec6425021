/*
 * Numbers each frame with a strip of seven light patches, reads that number back from a
 * screenshot, and locates the blue cube drawn over the marker. stampFrameCode and readFrameCode
 * rely on the same patch positions and colours, so the two must change together. findBlue measures
 * the cube's centroid in a screenshot, and expectedCubeCentre predicts it from the pose.
 */
#include "sample_screen.h"

#include "sample_data.h"

#include <algorithm>

namespace mvtest {

static const int kCodeBits = 7;

void stampFrameCode(Frame &frame, int code)
{
    // Bit 0 is the leftmost patch: code 5 gives green, white, green, then four whites. Codes above
    // 127 lose their higher bits.
    for (int b = 0; b < kCodeBits; b++) {
        Color c = ((code >> b) & 1) ? bgr(120, 235, 120) : kWhite;
        fillRect(frame, 200 + b * 34, 8, 200 + b * 34 + 25, 33, c);
    }
}

int readFrameCode(const Screenshot &shot)
{
    return readFrameCode(shot, 0, 0, 1.0);
}

int readFrameCode(const Screenshot &shot, int left, int top, double scale)
{
    int code = 0;
    for (int b = 0; b < kCodeBits; b++) {
        // Samples near the patch's middle: at scale 0.5 and left 0, bit 1 is read at x = 123.
        int x = left + int((200 + b * 34 + 12) * scale), y = top + int(20 * scale);
        if (x < 0 || y < 0 || x >= shot.width || y >= shot.height) return -1;
        const unsigned char *p = shot.at(x, y); // r, g, b
        bool green = p[1] > 200 && p[0] < 170 && p[2] < 170;
        bool white = p[0] > 200 && p[1] > 200 && p[2] > 200;
        if (!green && !white) return -1;
        if (green) code |= 1 << b;
    }
    return code;
}

Frame plainBackground()
{
    return makeFrame(640, 480, bgr(200, 206, 212));
}

Frame frameWithMarker(const double trans[3][4], int code)
{
    static const Picture picture = vemoPicture();
    Frame frame = plainBackground();
    renderSampleMarker(frame, picture, trans);
    stampFrameCode(frame, code);
    return frame;
}

bool isCubeBlue(const unsigned char *p)
{
    return p[2] > 60 && p[2] > p[0] + 40 && p[2] > p[1] + 40;
}

PixelBlob findPixels(const Screenshot &shot, int x0, int y0, int x1, int y1,
                     bool (*is)(const unsigned char *rgb))
{
    PixelBlob blob;
    for (int y = std::max(y0, 0); y < y1 && y < shot.height; y++)
        for (int x = std::max(x0, 0); x < x1 && x < shot.width; x++)
            if (is(shot.at(x, y))) {
                blob.count++;
                blob.cx += x;
                blob.cy += y;
            }
    // With no match the centroid stays (0, 0), so count has to be looked at first.
    if (blob.count) {
        blob.cx /= blob.count;
        blob.cy /= blob.count;
    }
    return blob;
}

PixelBlob findBlue(const Screenshot &shot)
{
    return findPixels(shot, 0, 0, shot.width, shot.height, isCubeBlue);
}

Point2 expectedCubeCentre(const double trans[3][4])
{
    MVParam cam = sampleCamera();
    Point2 sum;
    for (int k = 0; k < 8; k++) {
        // Corner k = 5 (binary 101) is X = 25, Y = -25, Z = 50.
        double X = (k & 1) ? 25.0 : -25.0, Y = (k & 2) ? 25.0 : -25.0, Z = (k & 4) ? 50.0 : 0.0;
        Point2 p = projectIdeal(cam.mat, trans, X, Y, Z);
        sum.x += p.x / 8.0;
        sum.y += p.y / 8.0;
    }
    return sum;
}

} // namespace mvtest
