// Capture interface on image-folder sources. The interface keeps its state for
// the whole process, so every case runs in a child process of its own.
#include <MV/video.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frame_folder.h"
#include "framesource/frame_source.h"
#include "image_files.h"
#include "video_internal.h"

using mvtest::PatternFrame;
using mvtest::RunInChild;
using mvtest::StderrToFile;
using mvtest::TempDir;

namespace {

// A folder of three 4 x 3 frames, told apart by their pattern seeds 0, 1, 2.
class CaptureInterface : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.WriteFrames(4, 3));
        setenv("MV_VIDEO_SOURCE", dir_.path().c_str(), 1);
    }
    void TearDown() override { unsetenv("MV_VIDEO_SOURCE"); }
    static bool IsFrame(const unsigned char *p, int seed)
    {
        const std::vector<unsigned char> want = PatternFrame(4, 3, seed).pixels;
        return p && std::memcmp(p, want.data(), want.size()) == 0;
    }
    mvtest::FrameFolder dir_{{"f0.ppm", "f1.png", "f2.ppm"}};
};

TEST_F(CaptureInterface, BeforeTheOpenNothingWorksAndNothingIsPrinted)
{
    auto r = RunInChild([] {
        int x = 11, y = 22;
        if (mvVideoInqSize(&x, &y) != -1 || x != 11 || y != 22) return 1;
        if (mvVideoGetImage() != nullptr) return 2;
        if (mvVideoClose() != -1) return 3;
        if (mvVideoCapStart() || mvVideoCapNext() || mvVideoCapStop() || mvVideoDispOption())
            return 4;
        return 0;
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");
}

TEST_F(CaptureInterface, ProgramsCallingOrderGivesFramesInOrder)
{
    auto r = RunInChild([] {
        if (mvVideoOpen("") != 0) return 1;
        int x = 0, y = 0;
        if (mvVideoInqSize(&x, &y) != 0 || x != 4 || y != 3) return 2;
        if (mvVideoCapStart() != 0) return 3;
        // The open took the first image; frames go on from the second, and round.
        for (int seed : {1, 2, 0, 1}) {
            if (mvVideoCapNext() != 0) return 4;
            if (!IsFrame(mvVideoGetImage(), seed)) return 10 + seed;
        }
        // The frame is the pixel memory of the exported image.
        if (image.PbPixel(0, 0) == nullptr || image.Width() != 4 || !sequence.HasImageSource())
            return 5;
        if (mvVideoCapStop() != 0 || mvVideoDispOption() != 0) return 6;
        if (mvVideoClose() != 0) return 7;
        return 0;
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "Size = [4, 3]\n");
}

TEST_F(CaptureInterface, SecondOpenAndCloseChangeNothing)
{
    auto r = RunInChild([] {
        if (mvVideoOpen(nullptr) != 0) return 1; // the configuration is never read
        std::fflush(stdout);
        std::printf("--\n");
        // A second open neither reconnects nor prints, even with another source.
        setenv("MV_VIDEO_SOURCE", "/no/such/source", 1);
        if (mvVideoOpen("-dev=/dev/video9") != 0) return 2;
        if (mvVideoClose() != 0) return 3;
        if (!IsFrame(mvVideoGetImage(), 1)) return 4; // frames go on after the close
        if (mvVideoClose() != 0) return 5;
        int x = 0, y = 0;
        if (mvVideoInqSize(&x, &y) != 0 || x != 4 || y != 3) return 6;
        return 0;
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "Size = [4, 3]\n--\n");
}

TEST_F(CaptureInterface, NoSourceEndsTheProcessWithItsMessage)
{
    TempDir empty;
    for (const std::string &source : {empty.path(), empty.File("missing.png")}) {
        SCOPED_TRACE(source);
        setenv("MV_VIDEO_SOURCE", source.c_str(), 1);
        auto r = RunInChild([] {
            mvVideoOpen(nullptr);
            return 99; // not reached
        });
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.out, "Error_exit in Win32video_sub\n");
    }
}

// Each call while the folder has no image waits briefly (not at once: a program
// calling in a loop does not spin) and gives NULL; the loss is said once.
TEST_F(CaptureInterface, SourceThatVanishesGivesNullWithinASecondSaidOnceAndResumes)
{
    auto r = RunInChild([this] {
        using Clock = std::chrono::steady_clock;
        mvVideoOpen(nullptr);
        std::fflush(stdout);
        StderrToFile err(dir_.File("stderr.txt"));
        // Three calls per loss, the first of them (at least) after the folder
        // has been emptied.
        const auto lost = [&](int code) {
            for (int call = 0; call < 3; call++) {
                const auto start = Clock::now();
                if (mvVideoGetImage() != nullptr) return code + 1;
                const auto took = Clock::now() - start;
                if (took >= std::chrono::seconds(2)) return code + 2;
                if (took < std::chrono::milliseconds(200)) return code + 3;
            }
            std::fflush(stdout);
            return 0;
        };
        dir_.RemoveAll();
        if (int fault = lost(10)) return fault;
        if (dir_.TimesNamed(err.Text()) != std::vector<int>(3, 1)) return 20;
        // The image keeps the last frame and its size.
        int x = 0, y = 0;
        if (mvVideoInqSize(&x, &y) != 0 || x != 4 || y != 3) return 21;
        // Back: the next call has the frame. Gone again: said again, once.
        if (!mvtest::WritePpm(dir_.File("f1.png"), PatternFrame(4, 3, 7))) return 22;
        if (!IsFrame(mvVideoGetImage(), 7)) return 23;
        std::printf("back\n");
        dir_.RemoveAll();
        if (int fault = lost(30)) return fault;
        if (dir_.TimesNamed(err.Text()) != std::vector<int>(3, 2)) return 40;
        return 0;
    });
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out, "Size = [4, 3]\nCouldn't get the image\nback\nCouldn't get the image\n");
}

TEST(CaptureInterfaceOpen, FramesBeyondTheFullResolutionGridAreNamedWithTheLimits)
{
    const struct {
        int w, h;
        bool named;
    } cases[] = {
        {1920, 1080, false}, {1080, 1920, false}, {1440, 1440, false},
        {1921, 2, true},     {2, 1921, true},     {1441, 1440, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        TempDir dir;
        ASSERT_TRUE(mvtest::WritePpm(dir.File("big.ppm"), PatternFrame(c.w, c.h, 0)));
        setenv("MV_VIDEO_SOURCE", dir.File("big.ppm").c_str(), 1);
        auto r = RunInChild([] { return mvVideoOpen(nullptr); }, true);
        unsetenv("MV_VIDEO_SOURCE");
        EXPECT_EQ(r.exit_code, 0);
        const std::string size =
            "Size = [" + std::to_string(c.w) + ", " + std::to_string(c.h) + "]\n";
        if (!c.named) {
            EXPECT_EQ(r.out, size);
            continue;
        }
        // Printed text as ever, and on standard error the size with both limits.
        EXPECT_NE(r.out.find(size), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("video source: frames of " + std::to_string(c.w) + " x " +
                             std::to_string(c.h) +
                             " are too large for marker detection at full resolution (at most "
                             "1920 pixels a side, 1920 x 1080 in all); at half resolution it "
                             "takes up to 3840 x 2160\n"),
                  std::string::npos)
            << r.out;
    }
}

} // namespace
