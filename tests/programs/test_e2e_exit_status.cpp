// How the programs end, as a script or a service manager sees it: every end
// after an error (a file that cannot be loaded, a source that cannot be
// opened, an answer or a command line refused, a calibration that fails) with
// status 1 and its message, the ends a user chooses at a console prompt with
// 0. (Escape and the quit buttons, which end with 0 too, are tried with each
// program's own tests.)
#include "calib_e2e.h"
#include "frame_render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

using namespace mvtest;
namespace fs = std::filesystem;

namespace {

// Four answers, one to a line, which take lineboard past its distortion questions. The lineboard
// cases append their own answers to them: with one more blank line the input ends at "Number of
// vertical lines (9): ", so whatever follows that blank line answers this question and the later
// ones.
const std::string kFactors = "322.5\n238.0\n25.0\n0.98\n"; // lineboard's distortion answers

// Whether a case gets a frame in its frames folder. A case about a missing data file needs
// kFrames, since otherwise the missing source could end the program with 1 as well and hide which
// error was met.
enum Source { kFrames, kNoSource };

// One row of the table below: what is set up, what the program is told, and how it has to end. The
// rows are filled by position, so a field added or moved here has to be followed in withoutCamera
// and in each row. The `const char *` members are only pointers and have to refer to text that
// lives as long as the test run, such as literals or the constants below.
struct EndCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits and underscores only.
    const char *name;
    const char *program;
    // The arguments after the program's name, one element for each, with no shell in between to
    // split or expand them.
    std::vector<std::string> args;
    // An empty string means that the first read from the console meets the end of input. "\n" is
    // different: it is an answer, though a blank one.
    std::string input;              // the console answers; the input ends after them
    Source source;                  // kNoSource: an empty frames folder, which cannot be opened
    // Names within Data/, without the folder, as in "patt.vemo". The paths in `files` are relative
    // to the working folder instead, so there Data/ has to be spelled out.
    std::vector<std::string> omit;  // Data/ files left out
    // Has to hold an even number of strings: {"objects", kOneCube} writes one file. The loop in
    // the test passes over a last path that has no content after it.
    std::vector<std::string> files; // files written, as path and content in turn
    // Compared with the last characters of the output only, so a banner or prompts printed earlier
    // don't matter, but a closing newline does and has to be included.
    std::string message;            // the end of standard output ("": not looked at)
    // Looked for anywhere in standard error, so the start of a message is enough when the rest of
    // it varies.
    const char *error_text;         // on standard error (nullptr: not looked at)
    int status;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// EndCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const EndCase &c, std::ostream *os)
{
    *os << c.name;
}

// The program fixture already brings the GoogleTest base class, so only the parameter interface is
// added. TestWithParam would bring in a second Test base and make the class ambiguous.
class ProgramEnd : public ProgramTest, public ::testing::WithParamInterface<EndCase> {};

// Runs one row from set-up to exit. The surroundings are complete before the program starts, the
// answers are sent and the input closed, and the output is read only once the program has been
// waited for, so that its last words are in it.
TEST_P(ProgramEnd, ErrorsEndWithOneAndPromptsLeftByTheUserWithZero)
{
    const EndCase &c = GetParam();
    copyData(c.omit);
    // With kNoSource nothing is added, and the frames folder stays empty. The frame is one even
    // grey, so it has no marker or board to find, which is enough for programs that are to end by
    // themselves.
    if (c.source == kFrames) addFrame(makeFrame(640, 480, gray(180)));
    // The test is `i + 1 < size` and not `i < size - 1`: for an empty list the size is an unsigned
    // 0, and subtracting from it would wrap round to a huge bound.
    for (size_t i = 0; i + 1 < c.files.size(); i += 2) {
        // The path should be relative: joining an absolute path with `/` drops the working folder
        // and would write outside it.
        const fs::path path = fs::path(workdir()) / c.files[i];
        // "Data/multi/marker.dat" needs Data/multi made first, because an ofstream doesn't create
        // folders. For a plain name such as "objects" the parent is the working folder itself, and
        // an existing folder is no error here.
        fs::create_directories(path.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the content is on disk before the program starts.
        std::ofstream(path) << c.files[i + 1];
    }
    // stripetrack opens ../../bin/Data/camera_para.dat: two folders down
    // from one without it.
    if (std::string(c.program) == "stripetrack") runIn(workdir() + "/build/release");
    // Has to come after the data, the frames, the written files and the choice of folder, since
    // the program may look for any of them as soon as it runs.
    Program &prog = start(c.program, c.args);
    // Sent in one piece without waiting for the prompts. That works because the answers are lines,
    // which the program takes in order as it asks.
    prog.write(c.input);
    // Gives the end of input that the end_of_input cases are about. With the input left open, a
    // program at its prompt would go on waiting for an answer and the case would run into the time
    // limit.
    prog.closeInput();
    // An EXPECT, so that after a wrong status the output is still compared and both differences
    // are reported together.
    EXPECT_EQ(c.status, prog.wait(60.0)) << prog.output() << prog.errorOutput();
    const std::string out = prog.output(), err = prog.errorOutput();
    // Guards the subtraction in the next statement: with an output shorter than the message the
    // unsigned difference would wrap, and substr would throw out_of_range instead of giving a
    // readable failure.
    ASSERT_GE(out.size(), c.message.size()) << out;
    // For an empty message this takes substr at exactly the output's size, which is allowed and
    // gives an empty string. The comparison then holds for whatever was printed, which is how ""
    // comes to mean "not looked at".
    EXPECT_EQ(c.message, out.substr(out.size() - c.message.size())) << out;
    if (c.error_text) { EXPECT_NE(std::string::npos, err.find(c.error_text)) << err; }
}

// A whole line with its newline, as it is compared with the very end of standard output. The
// programs ending in _ds don't use it; their missing device is looked for on standard error
// through kGrabberFailure.
const char kOpenFailure[] = "Error_exit in Win32video_sub\n";
// Only the beginning of the message, as it is searched for and not compared.
const char kNoSuchSource[] = "video source ";
const char kGrabberFailure[] = "MVFrameGrabber Error: ";
// Ends with a newline for the same reason as kOpenFailure. It doesn't serve for glyphgrab, whose
// own message begins with a capital "Parameter".
const char kCameraFailure[] = "Camera parameter load error !!\n";

// A program started with frames to show and Data/ without its camera file.
EndCase withoutCamera(const char *name, const char *program)
{
    // The frame is there so that the camera file is the only thing taken away, and the status of 1
    // can be put down to it.
    EndCase c{name, program, {}, "", kFrames, {"camera_para.dat"}, {}, kCameraFailure, nullptr, 1};
    return c;
}

// The accepted counterpart of the file in objectshow_bad_object_data, which differs only in its
// first line, -2 instead of 1. The cases about the camera and the source need it so that
// objectshow gets past its object data and reaches the failure they are about.
const char kOneCube[] = "1\ncube\nData/patt.vemo\n80\n"; // an object data file

// The rows that expect 0 are those whose input ends at a prompt. Others send just enough answers
// to reach the step that fails. After kFactors, "\n0\n" gives a blank line and then 0 vertical
// lines, which are too few; "\n\n11\n" keeps the default of 9 lines and gives 11 to a later
// question. A new row should leave everything but its own cause in order, since an earlier error
// would also end with 1.
INSTANTIATE_TEST_SUITE_P(Programs, ProgramEnd,
                         ::testing::Values(
                             // The samples: data files, the video source, options.
                             withoutCamera("cubeshow_without_camera", "cubeshow"),
                             EndCase{"cubeshow_without_pattern",
                                     "cubeshow",
                                     {},
                                     "",
                                     kFrames,
                                     {"patt.vemo"},
                                     {},
                                     "pattern load error !!\n",
                                     nullptr,
                                     1},
                             EndCase{"cubeshow_without_source",
                                     "cubeshow",
                                     {},
                                     "",
                                     kNoSource,
                                     {},
                                     {},
                                     kOpenFailure,
                                     kNoSuchSource,
                                     1},
                             EndCase{"contshow_without_pattern",
                                     "contshow",
                                     {},
                                     "",
                                     kFrames,
                                     {"patt.vemo"},
                                     {},
                                     "pattern load error !!\n",
                                     nullptr,
                                     1},
                             EndCase{"contshow_without_source",
                                     "contshow",
                                     {},
                                     "",
                                     kNoSource,
                                     {},
                                     {},
                                     kOpenFailure,
                                     nullptr,
                                     1},
                             EndCase{"birdseye_without_pattern",
                                     "birdseye",
                                     {},
                                     "",
                                     kFrames,
                                     {"patt.vemo"},
                                     {},
                                     "Target pattern load error!!\n",
                                     nullptr,
                                     1},
                             EndCase{"birdseye_without_source",
                                     "birdseye",
                                     {},
                                     "",
                                     kNoSource,
                                     {},
                                     {},
                                     kOpenFailure,
                                     nullptr,
                                     1},
                             EndCase{"boardtrack_without_configuration",
                                     "boardtrack",
                                     {},
                                     "",
                                     kFrames,
                                     {},
                                     {},
                                     "config data load error !!\n",
                                     nullptr,
                                     1},
                             EndCase{"boardtrack_bad_configuration",
                                     "boardtrack",
                                     {},
                                     "",
                                     kFrames,
                                     {},
                                     {"Data/multi/marker.dat", "six\n"},
                                     "config data load error !!\n",
                                     nullptr,
                                     1},
                             EndCase{"boardtrack_without_source",
                                     "boardtrack",
                                     {},
                                     "",
                                     kNoSource,
                                     {},
                                     {},
                                     kOpenFailure,
                                     nullptr,
                                     1},
                             // A bad object data file is refused without a word of the program's.
                             EndCase{"objectshow_bad_object_data",
                                     "objectshow",
                                     {"-o", "objects"},
                                     "",
                                     kFrames,
                                     {},
                                     {"objects", "-2\ncube\nData/patt.vemo\n80\n"},
                                     "",
                                     nullptr,
                                     1},
                             EndCase{"objectshow_without_object_data",
                                     "objectshow",
                                     {},
                                     "",
                                     kFrames,
                                     {"object_data"},
                                     {},
                                     "",
                                     nullptr,
                                     1},
                             EndCase{"objectshow_unknown_option",
                                     "objectshow",
                                     {"-x"},
                                     "",
                                     kFrames,
                                     {},
                                     {},
                                     "      -o <object data filename>\n\n",
                                     nullptr,
                                     1},
                             EndCase{"objectshow_without_camera",
                                     "objectshow",
                                     {"-o", "objects", "-c", "Data/none.dat"},
                                     "",
                                     kFrames,
                                     {},
                                     {"objects", kOneCube},
                                     kCameraFailure,
                                     nullptr,
                                     1},
                             EndCase{"objectshow_without_source",
                                     "objectshow",
                                     {"-o", "objects"},
                                     "",
                                     kNoSource,
                                     {},
                                     {"objects", kOneCube},
                                     kOpenFailure,
                                     nullptr,
                                     1},
                             EndCase{"pairpose_without_kanji",
                                     "pairpose",
                                     {},
                                     "",
                                     kFrames,
                                     {"patt.kanji"},
                                     {},
                                     "pattern load error: Data/patt.kanji\n",
                                     nullptr,
                                     1},
                             EndCase{"pairpose_without_source",
                                     "pairpose",
                                     {},
                                     "",
                                     kNoSource,
                                     {},
                                     {},
                                     kOpenFailure,
                                     nullptr,
                                     1},
                             EndCase{"pairpose_ds_without_device",
                                     "pairpose_ds",
                                     {},
                                     "",
                                     kNoSource,
                                     {},
                                     {},
                                     "",
                                     kGrabberFailure,
                                     1},
                             withoutCamera("pairpose_ds_without_camera", "pairpose_ds"),
                             EndCase{"stripetrack_without_camera",
                                     "stripetrack",
                                     {},
                                     "",
                                     kFrames,
                                     {},
                                     {},
                                     kCameraFailure,
                                     nullptr,
                                     1},
                             // The tools: console answers, the video source, the command line.
                             EndCase{"glyphgrab_without_camera",
                                     "glyphgrab",
                                     {},
                                     "Data/none.dat\n",
                                     kFrames,
                                     {},
                                     {},
                                     "Parameter load error !!\n",
                                     nullptr,
                                     1},
                             EndCase{"glyphgrab_without_source",
                                     "glyphgrab",
                                     {},
                                     "\n",
                                     kNoSource,
                                     {},
                                     {},
                                     kOpenFailure,
                                     nullptr,
                                     1},
                             EndCase{"glyphgrab_end_of_input",
                                     "glyphgrab",
                                     {},
                                     "",
                                     kFrames,
                                     {},
                                     {},
                                     "(Data/camera_para.dat): ",
                                     nullptr,
                                     0},
                             EndCase{"dotboard_without_source",
                                     "dotboard",
                                     {},
                                     "40\n",
                                     kNoSource,
                                     {},
                                     {},
                                     kOpenFailure,
                                     nullptr,
                                     1},
                             EndCase{"dotboard_command_line_too_long",
                                     "dotboard",
                                     {std::string(511, 'a')},
                                     "40\n",
                                     kFrames,
                                     {},
                                     {},
                                     "(at most 511 characters).\n",
                                     nullptr,
                                     1},
                             EndCase{"dotboard_end_of_input",
                                     "dotboard",
                                     {},
                                     "",
                                     kFrames,
                                     {},
                                     {},
                                     "No length given.\n",
                                     nullptr,
                                     0},
                             EndCase{"lenswarp_without_source",
                                     "lenswarp",
                                     {},
                                     "",
                                     kNoSource,
                                     {},
                                     {},
                                     kOpenFailure,
                                     nullptr,
                                     1},
                             EndCase{"lenswarp_ds_without_device",
                                     "lenswarp_ds",
                                     {},
                                     "",
                                     kNoSource,
                                     {},
                                     {},
                                     "",
                                     kGrabberFailure,
                                     1},
                             EndCase{"lineboard_without_source",
                                     "lineboard",
                                     {},
                                     kFactors + "\n\n\n\n\n",
                                     kNoSource,
                                     {},
                                     {},
                                     kOpenFailure,
                                     nullptr,
                                     1},
                             EndCase{"lineboard_too_few_lines",
                                     "lineboard",
                                     {},
                                     kFactors + "\n0\n",
                                     kFrames,
                                     {},
                                     {},
                                     "too few lines!!\n",
                                     nullptr,
                                     1},
                             EndCase{"lineboard_too_many_positions",
                                     "lineboard",
                                     {},
                                     kFactors + "\n\n11\n",
                                     kFrames,
                                     {},
                                     {},
                                     "too many iteration!!\n",
                                     nullptr,
                                     1},
                             EndCase{"lineboard_end_of_input",
                                     "lineboard",
                                     {},
                                     kFactors + "\n",
                                     kFrames,
                                     {},
                                     {},
                                     "Number of vertical lines (9): ",
                                     nullptr,
                                     0}),
                         [](const ::testing::TestParamInfo<EndCase> &info) {
                             // Without this function the tests would be named by their index, and
                             // a row put in the middle would rename those after it. GoogleTest
                             // refuses duplicate names and names with characters such as '-' or a
                             // space.
                             return std::string(info.param.name);
                         });

// A view of the 6 x 4 dots that no camera can take: rows running towards a
// point far to the right and a little below the middle of the frame, columns
// towards one far below and a little to the right. For a camera whose
// principal point lies anywhere near the middle, two perpendicular directions
// vanish on opposite sides of it; these vanish on the same side, so no focal
// length fits.
GrabbedView impossibleView(double vx_right, double vy_down, double ox, double oy)
{
    // (cx, cy) is the middle of the 640 x 480 frame, from which both vanishing points are
    // measured. `a` sets how fast the view runs towards them: along a row X reaches 200, so a * X
    // reaches 0.1, a tenth of the weight at the origin.
    const double cx = 320.0, cy = 240.0, a = 1.0 / 2000.0;
    // The second point has the two offsets swapped. Measured from the middle, the product of the
    // directions is therefore 2 * vx_right * vy_down, positive whenever both are. Perpendicular
    // directions need that product plus the squared focal length to be 0, and 3000 and 400 give
    // 2400000, so the square would have to be negative.
    const double v1[2] = {cx + vx_right, cy + vy_down}, v2[2] = {cx + vy_down, cy + vx_right};
    GrabbedView view{makeFrame(640, 480, kWhite), {}};
    // Rows outside and columns inside, so the dot in column i of row j is entry j * 6 + i of the
    // centres, 24 in all. Swapping the loops would draw the same picture but change the order of
    // the list.
    for (int j = 0; j < 4; j++)
        for (int i = 0; i < 6; i++) {
            // Positions on the flat board, from 0 to 200 across and 0 to 120 down. The step of 40
            // is also the first answer the test gives to dotboard.
            const double X = 40.0 * i, Y = 40.0 * j;
            // The perspective divisor, 1 at the first dot and 1.16 at the last one. It is never
            // below 1 here, so the divisions that follow can't fail.
            const double w = a * X + a * Y + 1.0;
            // A weighted mean of the two vanishing points and the first dot's place (ox, oy), with
            // weights that add up to w: a growing X pulls the dot towards v1, a growing Y towards
            // v2. With 3000, 400, 170 and 130 the first dot lies at (170, 130), the end of the
            // first row at about (456, 176) and the last dot at (470, 335), all well inside the
            // frame.
            const Point2 c{(a * X * v1[0] + a * Y * v2[0] + ox) / w,
                           (a * X * v1[1] + a * Y * v2[1] + oy) / w};
            fillCircle(view.frame, c, 8.0, kBlack, 4);
            // Stored unrounded and in step with the drawing, so the list describes the same dots
            // as the picture.
            view.centres.push_back(c);
        }
    return view;
}

// A fixture of its own, because this end is reached only after whole views have been worked
// through, which takes calibrateTwoViews and not just a list of answers sent at the start.
class DotboardEnd : public CalibProgramTest {};

// Tries the failure that comes from the calculation itself: the source opens and the dots are
// there to be taken, but the views contradict each other as pictures of a flat board.
TEST_F(DotboardEnd, CalibrationFailedEndsWithOneAndNoFile)
{
    // Two different views, neither of which a focal length fits: the products are 2 * 3000 * 400 =
    // 2400000 and 2 * 2600 * 500 = 2600000. If these numbers are changed, both offsets have to
    // stay positive and the dots inside the frame.
    const GrabbedView views[2] = {impossibleView(3000.0, 400.0, 170.0, 130.0),
                                  impossibleView(2600.0, 500.0, 200.0, 110.0)};
    // A failed ASSERT inside the helper only returns from the helper. This wrapper stops the test
    // as well, which would otherwise wait for a program that never got its views.
    ASSERT_NO_FATAL_FAILURE(calibrateTwoViews(views, "40\nnever.dat\n"));
    Program &prog = program();
    // The limit is far longer than the 60 seconds of the other cases, as the calibration runs
    // before the program ends.
    EXPECT_EQ(1, prog.wait(300.0)) << prog.output() << prog.errorOutput();
    const std::string out = prog.output();
    // The loop line is part of the expected end, so the failure has to follow directly on loop 50.
    // An error message from an earlier stage would not pass, even with status 1.
    const std::string end = "-- loop:50 --\nCalibration failed.\n";
    ASSERT_GE(out.size(), end.size()) << out;
    EXPECT_EQ(end, out.substr(out.size() - end.size())) << out;
    // The name was among the answers handed over, so a file under it would mean that parameters
    // were written although the calibration had failed.
    EXPECT_FALSE(fs::exists(workdir() + "/never.dat"));
}

} // namespace
