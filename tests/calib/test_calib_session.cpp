// The grab-mark-check session of the calibration programs without a window:
// what each mouse event does in each state, the rubber band and the dot it
// encloses, the threshold keys, the video configuration from the command line,
// and the help texts and listings as the programs print them.
#include "calib_capture.h"
#include "calib_session.h"

#include "frame_render.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace mvtest;

// Button and state codes as calibMouseAction receives them. They equal GLUT's own values for left,
// right, down and up, and button 1 is GLUT's middle button.
const int kLeft = 0, kRight = 2, kDown = 0, kUp = 1;

// A session over a small frame: the capture-size band buffer, no window.
struct Session {
    CalibSession s;
    explicit Session(int w = 64, int h = 48, int threshold = 200)
    {
        calibSessionInit(&s, w, h, threshold);
    }
    // Frees one frame and one dot array for each k below frame_num, so a test that sets frame_num
    // by hand has to put it back to 0 before the session goes out of scope.
    ~Session()
    {
        for (int k = 0; k < s.image_set.frame_num; k++) {
            free(s.image_set.frame[k]);
            free(s.image_set.grid_point[k]);
        }
        free(s.clip_image);
    }
};

// GoogleTest allows one stdout capture at a time, so body must not call captured itself.
std::string captured(const std::function<void()> &body)
{
    ::testing::internal::CaptureStdout();
    body();
    return ::testing::internal::GetCapturedStdout();
}

// The first three values are written into the session, button and state are passed to
// calibMouseAction, and action is the answer expected.
struct ActionCase {
    int status, frame_num, dot_num, button, state;
    CalibAction action;
};

TEST(CalibSession, MouseEventsActAsTheirStateSays)
{
    // The rows sit on both sides of the two limits. With 19 frames a left release still grabs,
    // with 20 it does nothing. With 23 dots a left press opens a band and the release closes it;
    // with 24 the press does nothing and the release keeps the frame.
    const ActionCase cases[] = {
        {CALIB_LIVE, 0, 0, kLeft, kUp, CALIB_ACT_GRAB},
        {CALIB_LIVE, 19, 0, kLeft, kUp, CALIB_ACT_GRAB},
        {CALIB_LIVE, 20, 0, kLeft, kUp, CALIB_ACT_NONE},
        {CALIB_LIVE, 0, 0, kLeft, kDown, CALIB_ACT_NONE},
        {CALIB_LIVE, 0, 0, kRight, kUp, CALIB_ACT_QUIT},
        {CALIB_LIVE, 1, 0, kRight, kUp, CALIB_ACT_FIT},
        {CALIB_LIVE, 20, 0, kRight, kUp, CALIB_ACT_FIT},
        {CALIB_LIVE, 1, 0, kRight, kDown, CALIB_ACT_NONE},
        {CALIB_LIVE, 1, 0, 1, kUp, CALIB_ACT_NONE}, // middle button
        {CALIB_MARKING, 1, 0, kLeft, kDown, CALIB_ACT_OPEN_BAND},
        {CALIB_MARKING, 1, 23, kLeft, kDown, CALIB_ACT_OPEN_BAND},
        {CALIB_MARKING, 1, 24, kLeft, kDown, CALIB_ACT_NONE},
        {CALIB_MARKING, 1, 23, kLeft, kUp, CALIB_ACT_CLOSE_BAND},
        {CALIB_MARKING, 1, 24, kLeft, kUp, CALIB_ACT_KEEP},
        {CALIB_MARKING, 1, 5, kRight, kUp, CALIB_ACT_DISCARD},
        {CALIB_MARKING, 1, 24, kRight, kUp, CALIB_ACT_DISCARD},
        {CALIB_MARKING, 1, 5, kRight, kDown, CALIB_ACT_NONE},
        {CALIB_CHECKING, 3, 0, kLeft, kUp, CALIB_ACT_NEXT_CHECK},
        {CALIB_CHECKING, 3, 0, kLeft, kDown, CALIB_ACT_NONE},
        {CALIB_CHECKING, 3, 0, kRight, kUp, CALIB_ACT_NONE},
    };
    Session t;
    for (const ActionCase &c : cases) {
        t.s.status = c.status;
        t.s.image_set.frame_num = c.frame_num;
        t.s.dot_num = c.dot_num;
        EXPECT_EQ(c.action, calibMouseAction(&t.s, c.button, c.state))
            << "state " << c.status << ", frames " << c.frame_num << ", dots " << c.dot_num
            << ", button " << c.button << ", state " << c.state;
    }
    // The last case left 3 here although no frame was ever grabbed; the destructor would go
    // through three slots that this test never filled.
    t.s.image_set.frame_num = 0;
}

TEST(CalibSession, BandFromAnyCornerIsTheSameRectangle)
{
    // The same two corners in all four drag directions: x runs between 10 and 20, y between 5 and
    // 9.
    const int corners[4][4] = {{10, 5, 20, 9}, {20, 9, 10, 5}, {20, 5, 10, 9}, {10, 9, 20, 5}};
    for (const auto &c : corners) {
        CalibBand b;
        calibBandRect(c[0], c[1], c[2], c[3], &b);
        EXPECT_EQ(10, b.left);
        EXPECT_EQ(5, b.top);
        // Both corner pixels belong to the band, hence 20 - 10 + 1 = 11 columns and, below, 9 - 5
        // + 1 = 5 rows.
        EXPECT_EQ(11, b.width);
        EXPECT_EQ(5, b.height);
    }
    EXPECT_EQ(0, calibClampToFrame(-40, 64));
    // The last column of a 64 pixel frame is 63, so the frame size itself is already outside.
    EXPECT_EQ(63, calibClampToFrame(64, 64));
    EXPECT_EQ(17, calibClampToFrame(17, 64));
}

// A frame with an L of dark pixels (and one of darkness exactly 200 and one
// of 199) on white.
Frame markedFrame()
{
    Frame f = makeFrame(64, 48, kWhite);
    // Each # blackens one pixel, counted from (10, 20), so the foot of the L covers (10, 22) to
    // (12, 22).
    drawMask(f, 10, 20, {"#...", "#...", "###."}, kBlack);
    setPixel(f, 40, 30, gray(65)); // (765 - 195) / 3 = 190: light at 200
    setPixel(f, 41, 30, gray(55)); // (765 - 165) / 3 = 200: dark at 200
    return f;
}

TEST(CalibSession, BandDotIsTheMeanOfItsDarkPixels)
{
    Session t;
    Frame f = markedFrame();
    // Columns 8 to 15 and rows 18 to 23. The L starts two pixels in from the left and the top, so
    // an offset mixed up between frame and clip shows.
    CalibBand band = {8, 18, 8, 6};
    calibBinariseBand(f.data(), f.width, &band, 200, t.s.clip_image);
    // Clip rows are packed at the band's width; byte 3 stays as it was.
    EXPECT_EQ(255, t.s.clip_image[((20 - 18) * 8 + (10 - 8)) * 4 + 1]);
    // The light neighbour (11, 20) is at byte (2 * 8 + 3) * 4 + 1 = 77. The clip turns the tones
    // round: dark pixels become 255, light ones 0.
    EXPECT_EQ(0, t.s.clip_image[((20 - 18) * 8 + (11 - 8)) * 4 + 1]);
    MVCalibPoint dot;
    // ASSERT, because dot has no value yet and stays unset when no dark pixel is found.
    ASSERT_EQ(1, calibBandCentre(t.s.clip_image, &band, &dot));
    // Pixels (10,20) (10,21) (10,22) (11,22) (12,22).
    EXPECT_DOUBLE_EQ(53.0 / 5.0, dot.x);
    // The sum of the rows is 20 + 21 + 22 + 22 + 22 = 107, that of the columns 10 + 10 + 10 + 11 +
    // 12 = 53.
    EXPECT_DOUBLE_EQ(107.0 / 5.0, dot.y);

    // A click without drag: the pixel itself when dark, nothing when light.
    CalibBand one = {41, 30, 1, 1};
    calibBinariseBand(f.data(), f.width, &one, 200, t.s.clip_image);
    // The darkness of (41, 30) equals the threshold of 200, which counts as dark. The mean of a
    // single pixel is exact, so plain equality will do below.
    ASSERT_EQ(1, calibBandCentre(t.s.clip_image, &one, &dot));
    EXPECT_EQ(41.0, dot.x);
    EXPECT_EQ(30.0, dot.y);
    one.left = 40;
    calibBinariseBand(f.data(), f.width, &one, 200, t.s.clip_image);
    // A marker value: a band without dark pixels must return 0 and leave the caller's dot as it
    // was.
    dot.x = -1.0;
    EXPECT_EQ(0, calibBandCentre(t.s.clip_image, &one, &dot));
    EXPECT_EQ(-1.0, dot.x);
    // The same pixel has darkness 190 and turns dark once the threshold comes down to 190.
    calibBinariseBand(f.data(), f.width, &one, 190, t.s.clip_image);
    EXPECT_EQ(1, calibBandCentre(t.s.clip_image, &one, &dot));
}

// Darkness (765 - b0 - b1 - b2) / 3 in whole steps, dark from the threshold
// on; the byte order does not matter.
TEST(CalibSession, DarkPixelRuleAtBothSidesOfTheThreshold)
{
    // The ends of the scale are covered too: white has darkness 0 and is dark only at threshold 0,
    // while black reaches 255 and so is light at 256.
    struct Case {
        unsigned char b0, b1, b2;
        int threshold;
        bool dark;
    } cases[] = {
        {55, 55, 55, 200, true},  // darkness 200
        {56, 55, 55, 200, false}, // 599 / 3: 199
        {55, 56, 55, 200, false},   {55, 55, 56, 200, false},    {54, 55, 56, 200, true}, // 600 / 3
        {53, 55, 55, 200, true},                           // 602 / 3: 200
        {57, 55, 55, 200, false},                          // 598 / 3: 199
        {0, 0, 0, 255, true},       {1, 0, 0, 255, false}, // 764 / 3: 254
        {255, 255, 255, 0, true},   {255, 255, 255, 1, false},   {0, 0, 0, 256, false},
        {105, 105, 105, 150, true}, {106, 105, 105, 150, false},
    };
    for (const Case &c : cases) {
        const unsigned char px[4] = {c.b0, c.b1, c.b2, 0x5a};
        EXPECT_EQ(c.dark, calibIsDark(px, c.threshold) != 0)
            << int(c.b0) << ", " << int(c.b1) << ", " << int(c.b2) << " at " << c.threshold;
        // Binarised: 255 or 0 in bytes 0 to 2, byte 3 of the clip untouched.
        unsigned char clip[4] = {7, 7, 7, 0x33};
        // The clip starts with 7 in its colour bytes, which is neither possible result, so a byte
        // left unwritten fails the checks below.
        const CalibBand one = {0, 0, 1, 1};
        calibBinariseBand(px, 1, &one, c.threshold, clip);
        const unsigned char v = c.dark ? 255 : 0;
        EXPECT_EQ(v, clip[0]);
        EXPECT_EQ(v, clip[1]);
        EXPECT_EQ(v, clip[2]);
        EXPECT_EQ(0x33, clip[3]);
    }
}

// One session goes from live to marking and back to live. The steps build on each other: the dots
// counted at the end include the one stored from the first band.
TEST(CalibSession, MarkingAFrameFromGrabToListing)
{
    Session t;
    Frame f = markedFrame();
    std::string out = captured([&] { calibGrabbedFrame(&t.s, f.data(), 64, nullptr); });
    EXPECT_EQ(CALIB_MARKING, t.s.status);
    EXPECT_EQ(1, t.s.image_set.frame_num);
    // The session holds its own copy of the pixels, which is compared here by content and freed by
    // the fixture.
    EXPECT_EQ(0, std::memcmp(f.data(), t.s.image_set.frame[0], f.pixels.size()));
    EXPECT_EQ("\n-----------\nMouse Button\n Left   : Rubber-bounding of feature. (6 x 4)\n"
              " Right  : Cansel rubber-bounding & Retry grabbing.\n-----------\n",
              out);

    // A band dragged out of the frame is clamped and encloses the L.
    calibOpenBand(&t.s, 13, 19);
    // With x held at 0 and y at 47 the band spans columns 0 to 13 and rows 19 to 47. That takes in
    // the whole L but not the dark pixel at (41, 30), which would shift the mean.
    calibMoveBand(&t.s, -30, 100);
    EXPECT_EQ(0, t.s.band_x1);
    EXPECT_EQ(47, t.s.band_y1);
    out = captured([&] { calibCloseBand(&t.s); });
    EXPECT_EQ(" # 1/24\n", out);
    // A corner of -1 means that no band is open; closing has to restore it.
    EXPECT_EQ(-1, t.s.band_x0);
    EXPECT_DOUBLE_EQ(53.0 / 5.0, t.s.image_set.grid_point[0][0].x);
    // A band over white paper stores nothing; a release without a band neither.
    calibOpenBand(&t.s, 50, 5);
    // Columns 50 to 60 and rows 5 to 10 are all white. The count line is printed again, but still
    // says 1.
    calibMoveBand(&t.s, 60, 10);
    EXPECT_EQ(" # 1/24\n", captured([&] { calibCloseBand(&t.s); }));
    EXPECT_EQ(" # 1/24\n", captured([&] { calibCloseBand(&t.s); }));
    // The pointer moving without a band changes nothing.
    calibMoveBand(&t.s, 30, 30);
    EXPECT_EQ(-1, t.s.band_x1);

    // Starts at 1 because the L is already dot 0. The 23 clicks on the dark pixel (41, 30)
    // complete the grid of 24, and out keeps only what the last one printed.
    for (int k = 1; k < 24; k++) {
        calibOpenBand(&t.s, 41, 30);
        out = captured([&] { calibCloseBand(&t.s); });
    }
    EXPECT_EQ(" # 24/24\n\n-----------\nMouse Button\n Left   : Save feature position.\n"
              " Right  : Discard & Retry grabbing.\n-----------\n",
              out);
    out = captured([&] { calibKeepDots(&t.s, nullptr); });
    std::string want = "### No.1 ###\n 1,  1:  10.60,  21.40\n";
    for (int k = 1; k < 24; k++) {
        char line[40];
        // The column comes first, then the row, both counted from 1: k = 7 is listed as 2, 2 and
        // the last dot, k = 23, as 6, 4.
        std::snprintf(line, sizeof line, "%2d, %2d:  41.00,  30.00\n", k % 6 + 1, k / 6 + 1);
        want += line;
    }
    want += "\n\n\n-----------\nMouse Button\n Left   : Grab next image.\n"
            " Right  : Calc parameter.\n Tilt the board in every view.\n-----------\n";
    EXPECT_EQ(want, out);
    EXPECT_EQ(CALIB_LIVE, t.s.status);
    // Back to zero, so that the next grabbed frame starts with an empty grid.
    EXPECT_EQ(0, t.s.dot_num);
}

TEST(CalibSession, DiscardingTakesBackTheLastFrame)
{
    Session t;
    Frame f = markedFrame();
    captured([&] {
        calibGrabbedFrame(&t.s, f.data(), 64, nullptr);
        // Keeps the frame without a single dot: the demand for 24 dots is made by
        // calibMouseAction, not here.
        calibKeepDots(&t.s, nullptr);
        calibGrabbedFrame(&t.s, f.data(), 64, nullptr);
        calibOpenBand(&t.s, 41, 30);
        calibCloseBand(&t.s);
    });
    // A frame counts from the moment it is grabbed, so this is the kept one plus the one still
    // being marked.
    EXPECT_EQ(2, t.s.image_set.frame_num);
    std::string out = captured([&] { calibDiscardFrame(&t.s, nullptr); });
    EXPECT_EQ(1, t.s.image_set.frame_num);
    // The slot is emptied as well as the count lowered, so no pointer to the discarded frame
    // remains.
    EXPECT_EQ(nullptr, t.s.image_set.frame[1]);
    EXPECT_EQ(0, t.s.dot_num);
    EXPECT_EQ(CALIB_LIVE, t.s.status);
    EXPECT_EQ("\n-----------\nMouse Button\n Left   : Grab next image.\n"
              " Right  : Calc parameter.\n Tilt the board in every view.\n-----------\n",
              out);
    captured([&] { calibGrabbedFrame(&t.s, f.data(), 64, nullptr); });
    captured([&] { calibDiscardFrame(&t.s, nullptr); });
    // The session is live by now, so this second discard in a row takes back the frame that was
    // kept earlier. With no frame left, the right button is offered as Quit instead of Calc
    // parameter.
    out = captured([&] { calibDiscardFrame(&t.s, nullptr); });
    EXPECT_EQ(0, t.s.image_set.frame_num);
    EXPECT_EQ("\n-----------\nMouse Button\n Left   : Grab image.\n Right  : Quit.\n"
              " Tilt the board in every view.\n-----------\n",
              out);
}

TEST(CalibSession, TheTwentiethFrameFillsTheStore)
{
    Session t;
    Frame f = markedFrame();
    std::string out;
    for (int k = 0; k < MV_CALIB_MAX_FRAMES; k++) {
        out = captured([&] {
            calibGrabbedFrame(&t.s, f.data(), 64, nullptr);
            // Grabbing has just allocated the dots of frame k. They are filled directly instead of
            // by 24 clicks, and zeroed because calibKeepDots prints them.
            std::memset(t.s.image_set.grid_point[k], 0, 24 * sizeof(MVCalibPoint));
            t.s.dot_num = 24;
            calibKeepDots(&t.s, nullptr);
        });
    }
    const std::string full = "\n-----------\nMouse Button\n Left   :\n Right  : Calc parameter.\n"
                             "   1/20.\n-----------\n";
    // Guards the subtraction below: sizes are unsigned, so a shorter output would wrap round to a
    // huge start position and substr would throw.
    ASSERT_GE(out.size(), full.size());
    // Only the end is compared, since the listing of the dots comes before the help text.
    EXPECT_EQ(full, out.substr(out.size() - full.size()));
    EXPECT_EQ(CALIB_ACT_NONE, calibMouseAction(&t.s, kLeft, kUp));
    EXPECT_EQ(CALIB_ACT_FIT, calibMouseAction(&t.s, kRight, kUp));
}

// The capture is held as soon as the grabbed frame is copied and resumed as
// soon as the session is live again, each before the transition's help text
// or listing: a step printed after them would come after the user has been
// told to go on.
const CalibSession *stepSession = nullptr;
// Kept outside the test, like stepSession, because the capture step is a plain function without
// arguments and can reach neither as a local.
std::string stepStates;

// Stands in for holding or resuming the capture. The printed mark shows where the step falls in
// the output, the noted state shows when it falls in the transition.
void captureStep()
{
    std::printf("[capture]\n");
    stepStates += stepSession->status == CALIB_LIVE ? "live " : "marking ";
}

TEST(CalibSession, CaptureStepsComeBeforeWhatTheTransitionPrints)
{
    Session t;
    Frame f = markedFrame();
    stepSession = &t.s;
    // Globals outlive the test, so a repeated run in the same process would otherwise add to the
    // old notes.
    stepStates.clear();
    const std::string help_marking =
        "\n-----------\nMouse Button\n Left   : Rubber-bounding of feature. (6 x 4)\n"
        " Right  : Cansel rubber-bounding & Retry grabbing.\n-----------\n";
    EXPECT_EQ("[capture]\n" + help_marking,
              captured([&] { calibGrabbedFrame(&t.s, f.data(), 64, captureStep); }));
    // The step must run first, so the mark has to be found at position 0. The only frame is
    // discarded here, which is why the help offers Grab image.
    std::string out = captured([&] { calibDiscardFrame(&t.s, captureStep); });
    EXPECT_EQ(0u, out.find("[capture]\n\n-----------\nMouse Button\n Left   : Grab image.\n"))
        << out;

    captured([&] { calibGrabbedFrame(&t.s, f.data(), 64, captureStep); });
    for (int k = 0; k < 24; k++) {
        calibOpenBand(&t.s, 41, 30);
        captured([&] { calibCloseBand(&t.s); });
    }
    out = captured([&] { calibKeepDots(&t.s, captureStep); });
    EXPECT_EQ(0u, out.find("[capture]\n### No.1 ###\n")) << out;
    // Held while marking starts (the state is not yet marking), resumed once live.
    EXPECT_EQ("live live live live ", stepStates);
}

TEST(CalibSession, CheckViewsStepToTheLastAndPastIt)
{
    Session t;
    // Only the count is set: stepping through the views needs no pixels, and the parameters are
    // listed as zeros because nothing was fitted.
    t.s.image_set.frame_num = 3;
    std::string out = captured([&] { calibStartChecking(&t.s); });
    EXPECT_EQ(CALIB_CHECKING, t.s.status);
    EXPECT_EQ("--------------\nCenter X: 0.000000\n       Y: 0.000000\nDist Factor: 0.000000\n"
              "Size Adjust: 0.000000\n--------------\n"
              "\n-----------\nMouse Button\n Left   : Check fittness.\n Right  :\n   1/3.\n"
              "-----------\n",
              out);
    // Neither of the two answers, so a value left over from here cannot pass as one.
    int past = -1;
    EXPECT_EQ("   2/3.\n", captured([&] { past = calibNextCheckView(&t.s, "LAST\n"); }));
    EXPECT_EQ(0, past);
    // Stepping to the third and last view prints the caller's text in place of a 3/3 line and
    // still returns 0. Only the step after it returns 1, and prints nothing.
    EXPECT_EQ("LAST\n", captured([&] { past = calibNextCheckView(&t.s, "LAST\n"); }));
    EXPECT_EQ(0, past);
    EXPECT_EQ("", captured([&] { past = calibNextCheckView(&t.s, "LAST\n"); }));
    EXPECT_EQ(1, past);
    // No frames were grabbed, so the destructor must find a count of 0.
    t.s.image_set.frame_num = 0;
}

TEST(CalibSession, ThresholdKeysStayWithin0And255)
{
    Session t(64, 48, 200);
    // Each key moves the threshold by 5. Twelve would make 260, so the last of them is cut to 255.
    for (int i = 0; i < 12; i++) calibThresholdKey(&t.s, '2');
    EXPECT_EQ(255, t.s.threshold);
    calibThresholdKey(&t.s, '1');
    EXPECT_EQ(250, t.s.threshold);

    Session u(64, 48, 150);
    calibThresholdKey(&u.s, '1');
    EXPECT_EQ(145, u.s.threshold);
    calibThresholdKey(&u.s, 'x');
    EXPECT_EQ(145, u.s.threshold);
    // 29 keys take 145 down to 0; the other 11 must leave it there.
    for (int i = 0; i < 40; i++) calibThresholdKey(&u.s, '1');
    EXPECT_EQ(0, u.s.threshold);
    // A typed value out of range is brought in by the next key.
    u.s.threshold = 300;
    // This key moves nothing by itself, so the change from 300 to 255 comes from the limits alone.
    calibThresholdKey(&u.s, 't');
    EXPECT_EQ(255, u.s.threshold);
    u.s.threshold = -7;
    calibThresholdKey(&u.s, 't');
    EXPECT_EQ(0, u.s.threshold);
}

TEST(CalibSession, VideoConfigurationFromTheCommandLine)
{
    char config[16];
    char prog[] = "dotboard", a[] = "-dev=0", b[] = "-x", big[] = "123456789";
    char *none[] = {prog};
    EXPECT_EQ(0, calibVideoConfig(1, none, config, sizeof config));
    EXPECT_STREQ("", config);
    char *two[] = {prog, a, b};
    // Each argument after the program name is added with a space in front, so the result starts
    // with one too.
    EXPECT_EQ(0, calibVideoConfig(3, two, config, sizeof config));
    EXPECT_STREQ(" -dev=0 -x", config);
    // 15 characters fit in 16 bytes; 16 do not, and leave the string empty.
    char c[] = "1234";
    char *fits[] = {prog, big, c};
    // 1 + 9 + 1 + 4 = 15 characters, and the closing zero takes the sixteenth byte.
    EXPECT_EQ(0, calibVideoConfig(3, fits, config, sizeof config));
    EXPECT_STREQ(" 123456789 1234", config);
    char d[] = "12345";
    char *over[] = {prog, big, d};
    EXPECT_EQ(-1, calibVideoConfig(3, over, config, sizeof config));
    // The buffer still held the 15 characters of the call before, so an empty string shows that
    // the failing call cleared it.
    EXPECT_STREQ("", config);
}

} // namespace
