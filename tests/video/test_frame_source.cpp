// Frame source behind the capture layers: image files, folders, errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "alloc_probe.h"
#include "frame_folder.h"
#include "framesource/frame_source.h"
#include "image_files.h"

using mvtest::Frame;
using mvtest::PatternFrame;
using mvtest::StderrToFile;
using mvtest::TempDir;

namespace {

// Returns a copy of the frame's pixel buffer, which is compared whole with what the reader or a
// source delivers. Equality therefore covers length as well as channel order, row order and the
// fourth byte of each pixel.
std::vector<unsigned char> Bytes(const Frame &p)
{
    return p.pixels;
}

TEST(ImageFile, ReadsEveryFormatIntoBlueGreenRedTopRowFirst)
{
    TempDir dir;
    // A width that differs from the height shows up swapped dimensions. All four files encode this
    // one picture, so a single expected buffer serves plain text, 8-bit, 16-bit and PNG input
    // alike; the 16-bit samples have to come out as single bytes.
    const Frame pic = PatternFrame(5, 3, 2);
    // Plain PPM with a comment, and 16-bit binary PPM, written by hand.
    const std::string plain = mvtest::PlainPpm(pic), wide = mvtest::WidePpm(pic);
    ASSERT_TRUE(mvtest::WritePpm(dir.File("a.ppm"), pic));
    ASSERT_TRUE(mvtest::writePng(pic, dir.File("a.png")));
    ASSERT_TRUE(mvtest::WriteBytes(dir.File("plain.ppm"), plain));
    ASSERT_TRUE(mvtest::WriteBytes(dir.File("wide.ppm"), wide));
    for (const char *name : {"a.ppm", "a.png", "plain.ppm", "wide.ppm"}) {
        SCOPED_TRACE(name);
        int w = 0, h = 0;
        std::vector<unsigned char> px;
        std::string err;
        ASSERT_TRUE(mvsrc::ReadImageFile(dir.File(name), w, h, px, err)) << err;
        EXPECT_EQ(w, 5);
        EXPECT_EQ(h, 3);
        EXPECT_EQ(px, Bytes(pic));
    }
}

TEST(ImageFile, RejectsBrokenFilesWithAReason)
{
    TempDir dir;
    // Each entry breaks at a different stage: 3 of the 48 pixel bytes that 4 x 4 needs, a header
    // without its height, oversized and zero dimensions, a sample maximum above 65535, and two
    // damaged PNGs. The last string passes its length, 16, because construction from a plain
    // literal would stop at the first zero byte; it holds the 8-byte signature, a 4-byte chunk
    // length and the chunk type.
    const struct {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"cut.ppm", "P6\n4 4\n255\nabc"},
        {"header.ppm", "P6\n4\n"},
        {"huge.ppm", "P6\n100000 100000\n255\n"},
        {"zero.ppm", "P6\n0 4\n255\n"},
        {"depth.ppm", "P6\n1 1\n70000\nabc"},
        {"text.png", "not an image at all"},
        {"cut.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(mvtest::WriteBytes(dir.File(c.name), c.bytes));
        // The odd start value shows whether a failed read touches the caller's width; zero could
        // not be told from a result that was merely cleared.
        int w = -7, h = -7;
        std::vector<unsigned char> px;
        std::string err;
        EXPECT_FALSE(mvsrc::ReadImageFile(dir.File(c.name), w, h, px, err));
        EXPECT_FALSE(err.empty());
        EXPECT_EQ(w, -7);
    }
    std::vector<unsigned char> px;
    std::string err;
    int w, h;
    EXPECT_FALSE(mvsrc::ReadImageFile(dir.File("missing.png"), w, h, px, err));
}

TEST(ImageFile, HeadersAreCheckedAgainstTheFileBeforeAnyPixelMemory)
{
    TempDir dir;
    // The sizes sit close to the rules they test. short.ppm has 47 of 4 * 4 * 3 = 48 bytes.
    // wide.ppm has 18000000 bytes, enough for 3000 x 2000 at one byte a sample but half of what
    // 16-bit samples need. beyond.ppm is one pixel too wide, while square.ppm keeps both sides
    // under 3840 and fails on its area, 9000000 against 8294400 pixels.
    const struct {
        const char *name;
        std::string bytes;
        const char *reason;
    } cases[] = {
        {"header.ppm", "P6\n3840 2160\n255\n", "cut short"},
        {"short.ppm", "P6\n4 4\n255\n" + std::string(47, 'x'), "cut short"},
        {"wide.ppm", "P6\n3000 2000\n65535\n" + std::string(18000000, 'x'), "cut short"},
        {"plain.ppm", "P3\n3840 2160\n255\n1 2 3\n", "cut short"},
        {"header.png", mvtest::SmallPng(3840, 2160, 6), "too short"},
        {"tiny.png", mvtest::SmallPng(3840, 2160, 6, 64), "too short"},
        {"beyond.ppm", "P6\n3841 2\n255\n", "more than the 3840 x 2160"},
        {"square.ppm", "P6\n3000 3000\n255\n", "more than the 3840 x 2160"},
        {"beyond.png", mvtest::SmallPng(100000, 100000, 2), "more than the 3840 x 2160"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(mvtest::WriteBytes(dir.File(c.name), c.bytes));
        int w = -7, h = -7;
        std::vector<unsigned char> px;
        std::string err;
        // The reset comes after the test file is written, so that buffers used for writing don't
        // count towards the reader's figure.
        mvtest::ResetLargestAllocation();
        EXPECT_FALSE(mvsrc::ReadImageFile(dir.File(c.name), w, h, px, err));
        // A full 3840 x 2160 frame takes 33177600 bytes at four a pixel, so this bound fails if
        // the frame is allocated before the check, and also if the 18 MB wide.ppm is loaded whole.
        EXPECT_LT(mvtest::LargestAllocation(), 65536u);
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        EXPECT_EQ(w, -7);
    }
    // The limits themselves are read: the largest frame (either way round), and
    // plain samples of one digit each, the last without a separator.
    const std::string big(2160 * 3840 * 3, '\x40');
    ASSERT_TRUE(mvtest::WriteBytes(dir.File("big.ppm"), "P6\n2160 3840\n255\n" + big));
    // Six samples in 11 bytes, 2 * 6 - 1, is the shortest plain data possible for 2 x 1. A size
    // check that asked for a separator after each sample would refuse this valid file.
    ASSERT_TRUE(mvtest::WriteBytes(dir.File("least.ppm"), "P3\n2 1\n9\n1 2 3 4 5 6"));
    for (const char *name : {"big.ppm", "least.ppm"}) {
        SCOPED_TRACE(name);
        int w = 0, h = 0;
        std::vector<unsigned char> px;
        std::string err;
        EXPECT_TRUE(mvsrc::ReadImageFile(dir.File(name), w, h, px, err)) << err;
        EXPECT_EQ(px.size(), static_cast<size_t>(w) * h * 4);
    }

    // In a folder, such a file is named and skipped like any unreadable image.
    TempDir frames;
    ASSERT_TRUE(mvtest::WritePpm(frames.File("a.ppm"), PatternFrame(4, 2, 0)));
    ASSERT_TRUE(mvtest::WriteBytes(frames.File("b.png"), mvtest::SmallPng(3840, 2160, 6, 64)));
    ASSERT_TRUE(mvtest::WritePpm(frames.File("c.ppm"), PatternFrame(4, 2, 2)));
    auto src = mvsrc::OpenSource(frames.path());
    ASSERT_TRUE(src);
    std::vector<unsigned char> frame;
    testing::internal::CaptureStderr();
    // The count starts after the open and spans both calls, so it includes the attempt on b.png.
    // The good frames need only 4 * 2 * 4 = 32 bytes each.
    mvtest::ResetLargestAllocation();
    ASSERT_TRUE(src->Next(frame, 0));
    ASSERT_TRUE(src->Next(frame, 0));
    EXPECT_LT(mvtest::LargestAllocation(), 65536u);
    EXPECT_EQ(frame, Bytes(PatternFrame(4, 2, 2)));
    EXPECT_NE(testing::internal::GetCapturedStderr().find(frames.File("b.png")), std::string::npos);
}

TEST(FolderSource, GivesImagesInNameOrderOverAndOver)
{
    TempDir dir;
    // Names sort differently from the order of writing; other files are ignored.
    ASSERT_TRUE(mvtest::writePng(PatternFrame(4, 2, 1), dir.File("b.png")));
    ASSERT_TRUE(mvtest::WritePpm(dir.File("a.ppm"), PatternFrame(4, 2, 0)));
    // The upper-case ending must be accepted too: without this file the third frame would be a.ppm
    // again.
    ASSERT_TRUE(mvtest::WritePpm(dir.File("c.PPM"), PatternFrame(4, 2, 2)));
    ASSERT_TRUE(mvtest::WriteBytes(dir.File("notes.txt"), "not a frame"));
    auto src = mvsrc::OpenSource(dir.path());
    ASSERT_TRUE(src);
    EXPECT_EQ(src->Width(), 4);
    EXPECT_EQ(src->Height(), 2);
    std::vector<unsigned char> frame;
    // Seven calls over three images expect seeds 0, 1, 2, 0, 1, 2, 0, so the folder wraps round
    // twice.
    for (int i = 0; i < 7; i++) {
        ASSERT_TRUE(src->Next(frame, 0));
        EXPECT_EQ(frame, Bytes(PatternFrame(4, 2, i % 3))) << "frame " << i;
    }
}

TEST(FolderSource, SkipsAndReportsBadOrMisfitImages)
{
    mvtest::FrameFolder dir({"1.ppm", "2.ppm", "3.png", "4.ppm"});
    // The first image sets the size for the source, 4 x 2. That makes the intact 3 x 3 image a
    // misfit, and one call has to pass over both it and the broken PNG to reach 4.ppm.
    ASSERT_TRUE(mvtest::WritePpm(dir.File("1.ppm"), PatternFrame(4, 2, 0)));
    ASSERT_TRUE(mvtest::WritePpm(dir.File("2.ppm"), PatternFrame(3, 3, 1)));
    ASSERT_TRUE(mvtest::WriteBytes(dir.File("3.png"), "broken"));
    ASSERT_TRUE(mvtest::WritePpm(dir.File("4.ppm"), PatternFrame(4, 2, 3)));
    auto src = mvsrc::OpenSource(dir.path());
    ASSERT_TRUE(src);
    std::vector<unsigned char> frame;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(src->Next(frame, 0));
    EXPECT_EQ(frame, Bytes(PatternFrame(4, 2, 0)));
    ASSERT_TRUE(src->Next(frame, 0));
    EXPECT_EQ(frame, Bytes(PatternFrame(4, 2, 3)));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(dir.File("2.ppm")), std::string::npos) << err;
    EXPECT_NE(err.find("3 x 3"), std::string::npos) << err;
    EXPECT_NE(err.find(dir.File("3.png")), std::string::npos) << err;

    // Once every image is gone, no frame comes, and each file is named; later
    // waits say nothing more until a frame has come and the images go again.
    dir.RemoveAll();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(src->Next(frame, 0));
    EXPECT_NE(testing::internal::GetCapturedStderr().find(dir.File("4.ppm")), std::string::npos);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(src->Next(frame, 0));
    EXPECT_FALSE(src->Next(frame, 30));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Seed 5 replaces the earlier seed 3 under the same name, so a match proves that the file was
    // read again and not served from memory.
    ASSERT_TRUE(mvtest::WritePpm(dir.File("4.ppm"), PatternFrame(4, 2, 5)));
    ASSERT_TRUE(src->Next(frame, 0));
    EXPECT_EQ(frame, Bytes(PatternFrame(4, 2, 5)));
    // The frame just delivered arms the report again, so this second loss has to be named although
    // the first already was.
    dir.RemoveAll();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(src->Next(frame, 0));
    EXPECT_NE(testing::internal::GetCapturedStderr().find(dir.File("4.ppm")), std::string::npos);
}

TEST(FolderSource, ImageThatComesBackDuringTheWaitIsTheFrame)
{
    mvtest::FrameFolder dir({"a.ppm", "b.ppm"});
    for (const char *n : {"a.ppm", "b.ppm"})
        ASSERT_TRUE(mvtest::WritePpm(dir.File(n), PatternFrame(4, 2, 0)));
    auto src = mvsrc::OpenSource(dir.path());
    ASSERT_TRUE(src);
    std::vector<unsigned char> frame;
    // This call must come before the removal: the image held since the open would otherwise
    // satisfy the timed wait below without any polling.
    ASSERT_TRUE(src->Next(frame, 0)); // the image read at the open
    dir.RemoveAll();
    // Redirected only after the folder is emptied. The log can live in the same folder because a
    // .txt file is not taken for an image.
    StderrToFile err(dir.File("stderr.txt"));
    // Once the first round of the wait has found nothing (a.ppm is tried
    // last), an image comes back; a broken wait fails after 10 s.
    std::thread back([&] {
        // If the name never appears, no image is written and the main thread's wait runs out too,
        // so the test fails instead of hanging.
        if (err.WaitFor(dir.File("a.ppm"), 10000))
            mvtest::WritePpm(dir.File("b.ppm"), PatternFrame(4, 2, 8));
    });
    const bool got = src->Next(frame, 10000);
    // Join before asserting: a failed ASSERT_TRUE returns from the test at once, and destroying a
    // thread that is still joinable ends the whole process.
    back.join();
    ASSERT_TRUE(got);
    EXPECT_EQ(frame, Bytes(PatternFrame(4, 2, 8)));
    // The images were named once however often the folder was polled.
    EXPECT_EQ(dir.TimesNamed(err.Text()), std::vector<int>(2, 1));
}

TEST(FolderSource, SingleImageIsEveryFrame)
{
    TempDir dir;
    ASSERT_TRUE(mvtest::writePng(PatternFrame(6, 4, 5), dir.File("one.png")));
    auto src = mvsrc::OpenSource(dir.File("one.png"));
    ASSERT_TRUE(src);
    std::remove(dir.File("one.png").c_str()); // read once, at the open
    std::vector<unsigned char> frame;
    for (int i = 0; i < 3; i++) {
        ASSERT_TRUE(src->Next(frame, 0));
        EXPECT_EQ(frame, Bytes(PatternFrame(6, 4, 5)));
    }
}

TEST(FolderSource, SourcesThatCannotOpenAreNamedOnStandardError)
{
    TempDir dir;
    TempDir empty;
    ASSERT_TRUE(mvtest::WriteBytes(dir.File("bad.ppm"), "P6\n2 2\n255\n"));
    ASSERT_TRUE(mvtest::WriteBytes(empty.File("readme.txt"), "no images here"));
    // Four different failures: a path that doesn't exist, a header with none of its 12 pixel
    // bytes, a folder holding only a text file, and a device that is no camera.
    for (const std::string &source :
         {dir.File("nothing-here"), dir.File("bad.ppm"), empty.path(), std::string("/dev/null")}) {
        SCOPED_TRACE(source);
        // Capturing anew in each round ties the message to its own source; one capture around the
        // loop could not show which open printed what.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(mvsrc::OpenSource(source));
        EXPECT_NE(testing::internal::GetCapturedStderr().find(source), std::string::npos);
    }
}

TEST(FolderSource, ConfiguredByTheEnvironment)
{
    setenv("MV_VIDEO_SOURCE", "/some/where", 1);
    EXPECT_EQ(mvsrc::ConfiguredSource(), "/some/where");
    // The second answer must differ from the first within one process, so the variable has to be
    // looked up at each call and not remembered. Removing it also keeps the made-up path from
    // later tests.
    unsetenv("MV_VIDEO_SOURCE");
    EXPECT_EQ(mvsrc::ConfiguredSource(), "");
}

} // namespace
