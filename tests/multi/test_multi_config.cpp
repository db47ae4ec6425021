// Multi-marker configuration: the file format and its reader (comments, long
// lines, malformed files, pattern slots on every failure path), the corners
// and inverse poses of the markers, and the lifecycle of the patterns.
#include <MV/multi.h>

#include "image_files.h"
#include "multi_internal.h"
#include "multi_test_fixture.h"
#include "pattern_internal.h"
#include "pose_fixture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

// The reader takes its marker array from malloc, which this test's link wraps
// (-Wl,--wrap=malloc): the wrapper notes the largest request and refuses any of
// more than 256 MB, as a machine short of memory would.
namespace mvtest {
// Highest request seen by the wrapper. It only grows until a test sets it back to 0, so a test
// that judges one call must reset it just before that call.
size_t largestMalloc = 0;
}

extern "C" void *__real_malloc(size_t size);
// The size is noted before the check, so a refused request counts too. A request of exactly 256 MB
// still goes through to the real malloc; one byte more gets a null pointer.
extern "C" void *__wrap_malloc(size_t size)
{
    if (size > mvtest::largestMalloc) mvtest::largestMalloc = size;
    return size > (size_t(256) << 20) ? nullptr : __real_malloc(size);
}

namespace {

using mvtest::loadedSlots;
using mvtest::openFiles;
using mvtest::TempDir;

const std::string kPatt = std::string(MV_SOURCE_DIR) + "/bin/Data/multi/patt.flag";
const std::string kPatt2 = std::string(MV_SOURCE_DIR) + "/bin/Data/multi/patt.ring";

// The record layout is the file's: fields in the documented order.
static_assert(offsetof(MVMultiMarker, patt_id) < offsetof(MVMultiMarker, width) &&
                  offsetof(MVMultiMarker, width) < offsetof(MVMultiMarker, center) &&
                  offsetof(MVMultiMarker, center) < offsetof(MVMultiMarker, trans) &&
                  offsetof(MVMultiMarker, trans) < offsetof(MVMultiMarker, inv_trans) &&
                  offsetof(MVMultiMarker, inv_trans) < offsetof(MVMultiMarker, pos3d) &&
                  offsetof(MVMultiMarker, pos3d) < offsetof(MVMultiMarker, info_index),
              "MVMultiMarker field order");
static_assert(offsetof(MVMultiConfig, marker) < offsetof(MVMultiConfig, marker_num) &&
                  offsetof(MVMultiConfig, marker_num) < offsetof(MVMultiConfig, trans) &&
                  offsetof(MVMultiConfig, trans) < offsetof(MVMultiConfig, prev_valid),
              "MVMultiConfig field order");

// Gives the text of one marker: name, width, centre, and a pose that is the identity rotation with
// tx as its x translation. Width and centre are strings so that a test can pass broken ones such
// as "wide" or "0.0". With tx = -60.0 the first row is "1 0 0 -60".
std::string block(const std::string &patt, const std::string &width = "80.0",
                  const std::string &center = "0.0 0.0", double tx = 0.0)
{
    char rows[160];
    // %g writes six significant digits, which keeps whole numbers below a million exact. The test
    // that fills the slots compares 100.0 * i for equality and depends on this.
    std::snprintf(rows, sizeof rows, "1 0 0 %g\n0 1 0 0\n0 0 1 0\n", tx);
    return patt + "\n" + width + "\n" + center + "\n" + rows;
}

// Starts and ends each test with all pattern slots free, so the first pattern a test loads lands
// in slot 0 and the expected patt_id values can be written as constants.
class MultiConfig : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The count is tested on each turn, before the slot state: once no pattern is left, the
        // states are no longer looked at and nothing more is freed.
        for (int i = 0; i < MV_MAX_PATTERNS; i++)
            if (mvPatternCount > 0 && mvPatternSlotState[i] != MV_PATT_FREE) mvFreePatt(i);
    }
    void TearDown() override
    {
        // The configuration goes first, because freeing it also frees the patterns it loaded. The
        // sweep of SetUp then removes only what a test loaded by itself.
        if (config_ != nullptr) mvMultiFreeConfig(config_);
        SetUp();
    }

    std::string write(const std::string &text)
    {
        // The counter gives each call a file of its own (config0.dat, config1.dat), so a second
        // write in a test leaves the first file as it was. The checks below are EXPECT, not
        // ASSERT, since ASSERT cannot be used in a function that returns a value.
        std::string path = dir_.File("config" + std::to_string(files_++) + ".dat");
        FILE *fp = std::fopen(path.c_str(), "w");
        EXPECT_NE(fp, nullptr);
        if (fp != nullptr) {
            std::fputs(text.c_str(), fp);
            std::fclose(fp);
        }
        return path;
    }
    MVMultiConfig *read(const std::string &text)
    {
        // The pointer is overwritten without freeing the old one. A test that reads again after a
        // success must free the first configuration and set config_ to null before it does so.
        // After a failed read config_ is null and TearDown has nothing to free.
        config_ = mvMultiReadConfigFile(write(text).c_str());
        return config_;
    }

    TempDir dir_;
    int files_ = 0;
    MVMultiConfig *config_ = nullptr;
};

TEST_F(MultiConfig, ReadsMarkersSkippingCommentsAndEmptyLinesWhereverTheyStand)
{
    // Comments and empty lines stand before the count, between the fields and between the rows of
    // a pose. The words after the name and the "mm" after the width must be ignored, and the line
    // after the second block must not be reached, as the count is 2.
    const std::string text = "# a board\n\n2\n#\n\n" + kPatt +
                             " and more words\n# width\n80.0 mm\n" +
                             "\n10.0 -5.0\n1 0 0 100\n# second row\n0 1 0 0\n\n0 0 1 0\n" + "#\n" +
                             block(kPatt2, "40", "0 0", -60.0) + "this is not read\n";
    MVMultiConfig *c = read(text);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->marker_num, 2);
    EXPECT_EQ(c->prev_valid, 0);
    // Slots are handed out from 0 in file order, because SetUp emptied them all.
    EXPECT_EQ(c->marker[0].patt_id, 0);
    EXPECT_EQ(c->marker[1].patt_id, 1);
    EXPECT_DOUBLE_EQ(c->marker[0].width, 80.0);
    EXPECT_DOUBLE_EQ(c->marker[0].center[0], 10.0);
    EXPECT_DOUBLE_EQ(c->marker[0].center[1], -5.0);
    EXPECT_DOUBLE_EQ(c->marker[0].trans[0][3], 100.0);
    EXPECT_DOUBLE_EQ(c->marker[1].width, 40.0);
    EXPECT_DOUBLE_EQ(c->marker[1].trans[0][3], -60.0);
    EXPECT_EQ(loadedSlots(), 2);
    EXPECT_EQ(mvPatternSlotState[0], MV_PATT_ACTIVE);
}

TEST_F(MultiConfig, CornersAndInverseOfAnUprightMarker)
{
    MVMultiConfig *c = read("1\n" + block(kPatt, "80", "0 0", 100.0));
    ASSERT_NE(c, nullptr);
    // Half the width of 80 is 40 and the marker stands at x = 100, so x runs from 60 to 140 and y
    // from 40 to -40. The order starts at low x and high y, then goes to high x, and then down to
    // low y.
    const double want[4][3] = {{60, 40, 0}, {140, 40, 0}, {140, -40, 0}, {60, -40, 0}};
    for (int k = 0; k < 4; k++)
        for (int r = 0; r < 3; r++) EXPECT_DOUBLE_EQ(c->marker[0].pos3d[k][r], want[k][r]);
    // With the identity as rotation, the inverse just negates the translation: 100 becomes -100.
    EXPECT_NEAR(c->marker[0].inv_trans[0][3], -100.0, 1e-12);
    EXPECT_NEAR(c->marker[0].inv_trans[1][3], 0.0, 1e-12);
    EXPECT_NEAR(c->marker[0].inv_trans[2][3], 0.0, 1e-12);
}

TEST_F(MultiConfig, CornersAndInverseOfTurnedMarkers)
{
    // Markers standing on the faces of a box: turned about every axis, off-centre.
    struct Case {
        double ax, ay, az, angle, t[3], center[2], width;
    } cases[] = {
        {0, 0, 1, posefix::deg(30), {25, -10, 5}, {0, 0}, 50},
        {1, 0, 0, posefix::deg(90), {0, 70, -35}, {12, -8}, 70},
        {1, 2, -1, posefix::deg(-125), {-40, 15, 80}, {-5, 20}, 30},
    };
    std::string text = "3\n";
    for (const Case &cs : cases) {
        double r[3][3];
        posefix::axisRotation(cs.ax, cs.ay, cs.az, cs.angle, r);
        char buf[512];
        // Seventeen significant digits bring back the same double when the file is read. With the
        // six digits of a plain %g the rotation would be off by far more than the 1e-9 allowed
        // below.
        std::snprintf(buf, sizeof buf,
                      "%s\n%.17g\n%.17g %.17g\n%.17g %.17g %.17g %.17g\n%.17g %.17g %.17g "
                      "%.17g\n%.17g %.17g %.17g %.17g\n",
                      kPatt.c_str(), cs.width, cs.center[0], cs.center[1], r[0][0], r[0][1],
                      r[0][2], cs.t[0], r[1][0], r[1][1], r[1][2], cs.t[1], r[2][0], r[2][1],
                      r[2][2], cs.t[2]);
        text += buf;
    }
    MVMultiConfig *c = read(text);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->marker_num, 3);
    for (int i = 0; i < 3; i++) {
        const Case &cs = cases[i];
        const MVMultiMarker &m = c->marker[i];
        double r[3][3];
        posefix::axisRotation(cs.ax, cs.ay, cs.az, cs.angle, r);
        for (int k = 0; k < 4; k++) {
            double p[3];
            posefix::modelCorner(k, cs.center, cs.width, p);
            for (int row = 0; row < 3; row++) {
                // Rotation times corner plus translation. The third column of r has no term here
                // because the corners lie in the marker's own plane, where z is 0.
                double want = r[row][0] * p[0] + r[row][1] * p[1] + cs.t[row];
                EXPECT_NEAR(m.pos3d[k][row], want, 1e-9) << "marker " << i << " corner " << k;
            }
        }
        // inv_trans undoes trans: object -> marker -> object is the identity.
        for (int row = 0; row < 3; row++)
            for (int col = 0; col < 4; col++) {
                // Product of two 3x4 matrices whose fourth row is understood to be 0 0 0 1, so the
                // translation of trans is added in the last column only. That column must come out
                // as 0, like the other cells off the diagonal.
                double v = m.trans[row][0] * m.inv_trans[0][col] +
                           m.trans[row][1] * m.inv_trans[1][col] +
                           m.trans[row][2] * m.inv_trans[2][col] + (col == 3 ? m.trans[row][3] : 0);
                EXPECT_NEAR(v, row == col ? 1.0 : 0.0, 1e-9) << "marker " << i;
            }
    }
}

TEST_F(MultiConfig, MarkerPoseWithoutAnInverseFailsTheRead)
{
    // The second marker's pose is flat (its third row zero) or zero: no
    // inverse, so the read fails like any other bad block, silently, with the
    // file closed and the patterns of the file freed.
    const std::string head = "2\n" + block(kPatt) + kPatt2 + "\n80\n0 0\n";
    for (const std::string rows : {"1 0 0 0\n0 1 0 0\n0 0 0 0\n", "0 0 0 0\n0 0 0 0\n0 0 0 0\n"}) {
        const std::string path = write(head + rows);
        // A pattern loaded beforehand takes slot 0. One loaded slot after the failed read then
        // shows both that the file's patterns were freed and that this one was spared.
        ASSERT_EQ(mvLoadPatt(kPatt2.c_str()), 0);
        const int files = openFiles();
        // The first read runs in a child so that its output can be caught and compared with the
        // empty string; exit code 2 would mean that a configuration was returned.
        mvtest::ChildResult r = mvtest::RunInChild(
            [&] { return mvMultiReadConfigFile(path.c_str()) == nullptr ? 0 : 2; });
        EXPECT_EQ(r.exit_code, 0) << rows;
        EXPECT_EQ(r.out, "") << rows;
        // Read again in this process, since what the child did to its files and slots cannot be
        // seen from here.
        EXPECT_EQ(mvMultiReadConfigFile(path.c_str()), nullptr) << rows;
        EXPECT_EQ(openFiles(), files) << rows;
        EXPECT_EQ(loadedSlots(), 1) << rows;
        // Empties slot 0 again; otherwise the load in the next round would not return 0.
        mvFreePatt(0);
    }
}

TEST_F(MultiConfig, EveryMarkerTakesASlotOfItsOwn)
{
    // The first two blocks name the same pattern file. It is loaded twice, into slots 0 and 1, and
    // not shared, so freeing one marker's pattern cannot take away another's.
    MVMultiConfig *c = read("3\n" + block(kPatt) + block(kPatt) + block(kPatt2));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->marker[0].patt_id, 0);
    EXPECT_EQ(c->marker[1].patt_id, 1);
    EXPECT_EQ(c->marker[2].patt_id, 2);
    EXPECT_EQ(loadedSlots(), 3);
}

TEST_F(MultiConfig, LongLinesAreReadInPiecesWithoutOverrun)
{
    // 255 characters fill the buffer; the rest of the line is the next field.
    std::string count_line = "1" + std::string(254, ' ') + kPatt + "\n";
    // Starts at the width, because the name already stands at the end of the count line: "1" and
    // 254 blanks make 255 characters, and the name comes out of the next piece.
    std::string rest = "80.0\n0 0\n1 0 0 0\n0 1 0 0\n0 0 1 0\n";
    MVMultiConfig *c = read(count_line + rest);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->marker_num, 1);
    EXPECT_DOUBLE_EQ(c->marker[0].width, 80.0);
    mvMultiFreeConfig(c);
    // The configuration was freed by hand, so the pointer must be cleared, or TearDown would free
    // it a second time if a check below ended the test early.
    config_ = nullptr;

    // A line of exactly 255 characters is read whole; its newline comes as
    // an empty line, which is skipped.
    c = read("1\n" + kPatt + "\n" + std::string(253, ' ') + "80\n0 0\n1 0 0 0\n0 1 0 0\n0 0 1 0\n");
    ASSERT_NE(c, nullptr);
    EXPECT_DOUBLE_EQ(c->marker[0].width, 80.0);
    mvMultiFreeConfig(c);
    config_ = nullptr;

    // A name of 600 characters is cut at 255 (no such file) and fails the read.
    EXPECT_EQ(read("1\n" + std::string(600, 'x') + "\n" + rest), nullptr);
    EXPECT_EQ(loadedSlots(), 0);
}

TEST_F(MultiConfig, ASuccessfulReadLeavesNoFileOpen)
{
    // The second text has a count of 0 and no blocks, so the closing of the file is also checked
    // where no marker is read.
    for (const std::string &text : {"2\n" + block(kPatt) + block(kPatt2), std::string("0\n")}) {
        const std::string path = write(text);
        const int files = openFiles();
        // Calls the reader directly and not through read(), so config_ stays null and the free at
        // the end of the loop is the only one.
        MVMultiConfig *c = mvMultiReadConfigFile(path.c_str());
        ASSERT_NE(c, nullptr) << text;
        EXPECT_EQ(openFiles(), files) << "the file was left open after reading " << text;
        mvMultiFreeConfig(c);
    }
}

TEST_F(MultiConfig, NextLineSkipsCommentsAndEmptyLinesButNotBlankLines)
{
    // The fourth line begins with blanks, so its "#" does not make it a comment. The last line has
    // no newline and must still be returned before the end of the file gives null.
    std::string path = write("# c\n\n#\n  # not a comment\n\nlast");
    FILE *fp = std::fopen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    char buf[256];
    ASSERT_EQ(mvMultiNextLine(buf, sizeof buf, fp), buf);
    EXPECT_STREQ(buf, "  # not a comment\n");
    ASSERT_EQ(mvMultiNextLine(buf, sizeof buf, fp), buf);
    EXPECT_STREQ(buf, "last");
    EXPECT_EQ(mvMultiNextLine(buf, sizeof buf, fp), nullptr);
    std::fclose(fp);
}

// One broken file. The text in what also becomes the test's name, so it must differ from the
// others even after its punctuation has been replaced.
struct BadFile {
    const char *what;
    std::string text;
};

class MalformedConfig : public MultiConfig, public ::testing::WithParamInterface<int> {};

// A case is chosen by its position in this list, so the Range of the instantiation must equal the
// number of entries; an entry beyond it would not run. Where the error sits in the second block,
// the first pattern has been loaded by then and the reader has something to free.
std::vector<BadFile> badFiles()
{
    const std::string rows = "1 0 0 0\n0 1 0 0\n0 0 1 0\n";
    return {
        {"empty file", ""},
        {"comments only", "# nothing\n\n# more\n"},
        {"count not a number", "two\n" + block(kPatt)},
        {"blank before # in place of the count", " # count\n1\n" + block(kPatt)},
        {"blank before # inside a block", "1\n" + kPatt + "\n # width\n80\n0 0\n" + rows},
        {"fewer blocks than the count", "3\n" + block(kPatt) + block(kPatt2)},
        {"file ends inside a block", "2\n" + block(kPatt) + kPatt2 + "\n80\n0 0\n1 0 0 0\n"},
        {"width not a number", "2\n" + block(kPatt) + block(kPatt2, "wide")},
        {"centre short of a value", "2\n" + block(kPatt) + block(kPatt2, "80", "0.0")},
        {"row short of a value", "1\n" + kPatt + "\n80\n0 0\n1 0 0 0\n0 1 0\n0 0 1 0\n"},
        {"pattern file missing", "2\n" + block(kPatt) + block(kPatt + ".missing")},
        {"name line of blanks", "2\n" + block(kPatt) + block("   ")},
    };
}

TEST_P(MalformedConfig, GivesNullAndLeavesNoPatternLoaded)
{
    const BadFile c = badFiles()[GetParam()];
    // A pattern loaded before stays; nothing of the file does.
    ASSERT_EQ(mvLoadPatt(kPatt2.c_str()), 0);
    const int files = openFiles();
    EXPECT_EQ(read(c.text), nullptr) << c.what;
    EXPECT_EQ(openFiles(), files) << c.what << ": the file was left open";
    EXPECT_EQ(loadedSlots(), 1) << c.what;
    EXPECT_EQ(mvPatternSlotState[0], MV_PATT_ACTIVE) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedConfig, ::testing::Range(0, 12),
                         [](const ::testing::TestParamInfo<int> &info) {
                             std::string name = badFiles()[info.param].what;
                             // Test names may hold only letters, digits and underscores: "file
                             // ends inside a block" becomes "file_ends_inside_a_block". The cast
                             // is needed because isalnum is undefined for a negative char.
                             for (char &ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST_F(MultiConfig, MissingFileGivesNull)
{
    EXPECT_EQ(mvMultiReadConfigFile(dir_.File("none.dat").c_str()), nullptr);
}

TEST_F(MultiConfig, ConfigurationBeyondTheFreeSlotsFailsAndFreesWhatItLoaded)
{
    // Leaves two slots free, so a file with three markers loads two patterns and fails on the
    // third.
    for (int i = 0; i < MV_MAX_PATTERNS - 2; i++) ASSERT_EQ(mvLoadPatt(kPatt.c_str()), i);
    EXPECT_EQ(read("3\n" + block(kPatt2) + block(kPatt2) + block(kPatt2)), nullptr);
    EXPECT_EQ(loadedSlots(), MV_MAX_PATTERNS - 2);

    // The same two slots must be free again. If the failed read had kept either of them, this one
    // would fail as well.
    MVMultiConfig *c = read("2\n" + block(kPatt2) + block(kPatt2));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->marker[0].patt_id, MV_MAX_PATTERNS - 2);
    EXPECT_EQ(c->marker[1].patt_id, MV_MAX_PATTERNS - 1);
}

struct CountCase {
    const char *name;
    int count;
    int blocks; // marker blocks written after the count
};

// GoogleTest finds this function by the parameter's type and prints the name; without it the
// struct would be shown as raw bytes.
void PrintTo(const CountCase &c, std::ostream *os)
{
    *os << c.name;
}

class ConfigCount : public MultiConfig, public ::testing::WithParamInterface<CountCase> {};

// No count outside 0 to 50 can be read (every marker takes a pattern slot), so
// the reader refuses it before it asks for memory: a failed allocation would end
// the process, a successful one reserve gigabytes for a one-line file.
TEST_P(ConfigCount, OutsideThePatternSlotsIsRefusedBeforeAllocating)
{
    const CountCase &c = GetParam();
    std::string text = std::to_string(c.count) + "\n";
    // The case of 51 writes all its 51 blocks, so the count is refused although the file is
    // complete.
    for (int i = 0; i < c.blocks; i++) text += block(kPatt);
    const std::string path = write(text);
    // In a child: the reader may end the process.
    mvtest::ChildResult r = mvtest::RunInChild([&] {
        // Reset inside the child, right before the read, so that memory taken earlier by the test
        // program does not count.
        mvtest::largestMalloc = 0;
        MVMultiConfig *config = mvMultiReadConfigFile(path.c_str());
        std::fputs(config == nullptr ? "NULL\n" : "a configuration\n", stdout);
        // The limit is the size of one marker more than there are slots. With 50 slots, an array
        // for the refused count of 51 would reach the limit exactly and give exit code 3, as the
        // comparison is strict.
        return mvtest::largestMalloc < (MV_MAX_PATTERNS + 1) * sizeof(MVMultiMarker) ? 0 : 3;
    });
    EXPECT_EQ(r.out, "NULL\n") << "no failure of the reader's own";
    EXPECT_EQ(r.exit_code, 0) << "memory asked for the count";
}

INSTANTIATE_TEST_SUITE_P(Counts, ConfigCount,
                         ::testing::Values(CountCase{"Negative", -1, 1},
                                           CountCase{"OneAboveTheSlots", 51, 51},
                                           CountCase{"TenMillion", 10000000, 1},
                                           CountCase{"HundredMillion", 100000000, 0}),
                         [](const ::testing::TestParamInfo<CountCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(MultiConfig, AsManyMarkersAsPatternSlotsAreRead)
{
    std::string text = std::to_string(MV_MAX_PATTERNS) + "\n";
    // A different x for each marker, so the check of the last one also shows that the blocks did
    // not get mixed up.
    for (int i = 0; i < MV_MAX_PATTERNS; i++) text += block(kPatt, "80.0", "0.0 0.0", 100.0 * i);
    MVMultiConfig *c = read(text);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->marker_num, MV_MAX_PATTERNS);
    EXPECT_EQ(c->marker[MV_MAX_PATTERNS - 1].patt_id, MV_MAX_PATTERNS - 1);
    EXPECT_EQ(c->marker[MV_MAX_PATTERNS - 1].trans[0][3], 100.0 * (MV_MAX_PATTERNS - 1));
    EXPECT_EQ(loadedSlots(), MV_MAX_PATTERNS);
}

TEST_F(MultiConfig, EmptyConfigurationHasNoMarkersAndNoPose)
{
    // A complete block follows the count of 0. It must not be read, which the empty slots confirm.
    MVMultiConfig *c = read("0\n" + block(kPatt));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->marker_num, 0);
    EXPECT_EQ(loadedSlots(), 0);
    // C++ has no arrays of length zero, so one unused record stands in and the count passed is 0.
    MVMarkerInfo none[1];
    EXPECT_EQ(mvMultiGetTransMat(none, 0, c), -1.0);
    EXPECT_EQ(c->prev_valid, 0);
}

TEST_F(MultiConfig, LifecycleSwitchesTheSlotsAndForgetsThePreviousPose)
{
    MVMultiConfig *c = read("2\n" + block(kPatt) + block(kPatt2));
    ASSERT_NE(c, nullptr);
    // Set by hand, as no pose was estimated, so that the clearing can be seen. It is set once more
    // before the activation, because the deactivation has cleared it.
    c->prev_valid = 1;
    EXPECT_EQ(mvMultiDeactivate(c), 0);
    EXPECT_EQ(c->prev_valid, 0);
    EXPECT_EQ(mvPatternSlotState[0], MV_PATT_INACTIVE);
    EXPECT_EQ(mvPatternSlotState[1], MV_PATT_INACTIVE);
    c->prev_valid = 1;
    EXPECT_EQ(mvMultiActivate(c), 0);
    EXPECT_EQ(c->prev_valid, 0);
    EXPECT_EQ(mvPatternSlotState[0], MV_PATT_ACTIVE);
    EXPECT_EQ(mvPatternSlotState[1], MV_PATT_ACTIVE);
    EXPECT_EQ(mvMultiFreeConfig(c), 0);
    config_ = nullptr;
    EXPECT_EQ(loadedSlots(), 0);
}

} // namespace
