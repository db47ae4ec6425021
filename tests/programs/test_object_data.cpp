// The object data reader of objectshow: the file rules, on real pattern files.
#include "object_data.h"

#include "image_files.h"

#include <MV/mv.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

using namespace mvtest;

// The reader takes its records from malloc, which this test's link wraps
// (-Wl,--wrap=malloc): the wrapper notes the largest request and refuses any of
// more than 256 MB, as a machine short of memory would.
namespace {
size_t largestMalloc = 0;
}

extern "C" void *__real_malloc(size_t size);
extern "C" void *__wrap_malloc(size_t size)
{
    if (size > largestMalloc) largestMalloc = size;
    return size > (size_t(256) << 20) ? nullptr : __real_malloc(size);
}

namespace {

const std::string kVemo = std::string(MV_SOURCE_DIR) + "/bin/Data/patt.vemo";
const std::string kKanji = std::string(MV_SOURCE_DIR) + "/bin/Data/patt.kanji";

// The count, then that many cubes on the vemo marker.
std::string cubes(int count, int listed)
{
    std::string text = std::to_string(count) + "\n";
    for (int i = 0; i < listed; i++) text += "cube\n" + kVemo + "\n80\n";
    return text;
}

class ObjectDataFile : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Every slot this test loaded goes back to the store.
        for (int i = 0; i < 50; i++) mvFreePatt(i);
    }
    std::string write(const std::string &text)
    {
        std::string path = dir_.File("object_data");
        EXPECT_TRUE(WriteBytes(path, text));
        return path;
    }
    // Reads the file, keeping what the reader printed.
    ObjectData *read(const std::string &path, int *count)
    {
        ::testing::internal::CaptureStdout();
        ObjectData *list = readObjectData(path.c_str(), count);
        printed_ = ::testing::internal::GetCapturedStdout();
        return list;
    }
    TempDir dir_;
    std::string printed_;
};

TEST_F(ObjectDataFile, CommentsAndEmptyLinesAnywhereAreSkipped)
{
    std::string path = write("# objects\n\n2\n# first\ncube\n\n" + kVemo +
                             "  the rest is ignored\n#\n80.0 mm\n\nsphere\n" + kKanji +
                             "\n# width\n\n62.5\ngarbage after the last object\n");
    int count = -7;
    ObjectData *list = read(path, &count);
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(2, count);
    EXPECT_STREQ("cube", list[0].model_name);
    EXPECT_STREQ("sphere", list[1].model_name);
    EXPECT_EQ(80.0, list[0].width);
    EXPECT_EQ(62.5, list[1].width);
    EXPECT_GE(list[0].patt_id, 0);
    EXPECT_GE(list[1].patt_id, 0);
    EXPECT_NE(list[0].patt_id, list[1].patt_id);
    EXPECT_EQ(0, list[0].found);
    EXPECT_EQ(0, list[1].found);
    EXPECT_EQ("No.1:                 cube\nNo.2:               sphere\n", printed_);
    free(list);
}

TEST_F(ObjectDataFile, ACountOfZeroGivesAnEmptyList)
{
    int count = -7;
    ObjectData *list = read(write("# nothing to show\n0\n"), &count);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(0, count);
    EXPECT_EQ("", printed_);
    free(list);
}

TEST_F(ObjectDataFile, AsManyObjectsAsPatternSlotsAreRead)
{
    int count = 0;
    ObjectData *list = read(write(cubes(MV_MAX_PATTERNS, MV_MAX_PATTERNS)), &count);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(MV_MAX_PATTERNS, count);
    EXPECT_EQ(MV_MAX_PATTERNS - 1, list[MV_MAX_PATTERNS - 1].patt_id);
    EXPECT_NE(std::string::npos, printed_.find("No.50: " + std::string(16, ' ') + "cube\n"))
        << printed_;
    free(list);
}

TEST_F(ObjectDataFile, AnUnknownTypeIsReadAsItStands)
{
    int count = 0;
    ObjectData *list = read(write("1\npyramid\n" + kVemo + "\n40\n"), &count);
    ASSERT_NE(nullptr, list);
    EXPECT_STREQ("pyramid", list[0].model_name);
    free(list);
}

TEST_F(ObjectDataFile, AMissingFileFails)
{
    int count = 5;
    EXPECT_EQ(nullptr, read(dir_.File("no_such_file"), &count));
    EXPECT_EQ(5, count);
}

struct BadFile {
    const char *name;
    std::string text;
    int count_after; // what the caller's count holds afterwards
    int printed;     // objects reported before the failure
};

void PrintTo(const BadFile &c, std::ostream *os)
{
    *os << c.name;
}

int openFiles()
{
    int n = 0;
    for (auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        n++;
    }
    return n;
}

class BadObjectData : public ObjectDataFile, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadObjectData, FailsWithoutAList)
{
    const BadFile &c = GetParam();
    int count = 99;
    std::string path = write(c.text);
    int files = openFiles();
    largestMalloc = 0;
    ObjectData *list = read(path, &count);
    EXPECT_EQ(nullptr, list);
    EXPECT_EQ(files, openFiles()) << "the file was left open";
    // No file that fails takes more than the pattern slots' worth of records.
    EXPECT_LE(largestMalloc, MV_MAX_PATTERNS * sizeof(ObjectData));
    EXPECT_EQ(c.count_after, count);
    int objects = 0;
    for (size_t pos = printed_.find("No."); pos != std::string::npos;
         pos = printed_.find("No.", pos + 1))
        objects++;
    EXPECT_EQ(c.printed, objects) << printed_;
}

std::string longLine(char ch, size_t n)
{
    return std::string(n, ch);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, BadObjectData,
    ::testing::Values(
        BadFile{"Empty", "", 99, 0}, BadFile{"OnlyComments", "# no count\n\n#\n", 99, 0},
        BadFile{"CountNotANumber", "two\ncube\n" + kVemo + "\n80\n", 99, 0},
        BadFile{"NegativeCount", "-1\ncube\n" + kVemo + "\n80\n", -1, 0},
        // Every object takes a pattern slot, so a larger count is refused before
        // its records are reserved or read.
        BadFile{"CountAboveThePatternSlots", cubes(51, 51), 51, 0},
        BadFile{"CountOfTenMillion", cubes(10000000, 1), 10000000, 0},
        BadFile{"CountOfAHundredMillion", cubes(100000000, 0), 100000000, 0},
        BadFile{"MoreObjectsCountedThanListed",
                "3\ncube\n" + kVemo + "\n80\nsphere\n" + kKanji + "\n80\n", 3, 2},
        BadFile{"BlockCutShort", "1\ncube\n" + kVemo + "\n", 1, 0},
        BadFile{"LineOfBlanksIsData", "1\n   \ncube\n" + kVemo + "\n80\n", 1, 0},
        BadFile{"WidthNotANumber", "1\ncube\n" + kVemo + "\nwide\n", 1, 0},
        BadFile{"PatternMissing", "2\ncube\n" + kVemo + "\n80\nsphere\nno/such/patt\n80\n", 2, 1},
        // A blank before '#' makes a data line, not a comment.
        BadFile{"IndentedComment", "1\n # cube\ncube\n" + kVemo + "\n80\n", 1, 0},
        // A type line longer than the line buffer is read in pieces: the type
        // takes the first 255 characters, the rest stands as the pattern line.
        BadFile{"OverlongType", "1\n" + longLine('x', 300) + "\n" + kVemo + "\n80\n", 1, 0}),
    [](const ::testing::TestParamInfo<BadFile> &info) { return std::string(info.param.name); });

TEST_F(ObjectDataFile, AnOverlongLineNeverWritesPastTheName)
{
    // 255 characters fill the name exactly; the line's end is the next "line",
    // here the newline alone, which is skipped as an empty line.
    std::string type = longLine('t', 255);
    int count = 0;
    ObjectData *list = read(write("1\n" + type + "\n" + kVemo + "\n80\n"), &count);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(type, list[0].model_name);
    free(list);
}

} // namespace
