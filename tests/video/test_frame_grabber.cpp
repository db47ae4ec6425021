// Frame grabber on the filter-graph layer, with substitute device lists of
// image files.
#include <MV/MVFrameGrabber.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dshow/devices.h"
#include "dshow/dshow.h"
#include "frame_folder.h"
#include "framesource/frame_source.h"
#include "image_files.h"

using mvdshow::DeviceDesc;
using mvtest::Frame;
using mvtest::PatternFrame;
using mvtest::StderrToFile;
using mvtest::TempDir;

namespace {

// Installs a substitute device list for one scope, with the layer initialised.
class Devices {
public:
    explicit Devices(std::vector<DeviceDesc> list) : list_(std::move(list))
    {
        // The layer is given the address of list_, so the destructor takes it back before the
        // member is destroyed.
        mvdshow::SetDeviceListForTesting(&list_);
        CoInitialize(nullptr);
    }
    // Undoes the constructor in reverse. Grabbers must be gone by now, so tests declare them after
    // this object or in an inner block.
    ~Devices()
    {
        CoUninitialize();
        mvdshow::SetDeviceListForTesting(nullptr);
    }

private:
    std::vector<DeviceDesc> list_;
};

// size counts bytes, not LONGs: a 4 x 3 picture has size 48. The result is a copy, so later grabs
// do not change it.
std::vector<unsigned char> Bytes(const LONG *buffer, LONG size)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(buffer);
    return std::vector<unsigned char>(p, p + size);
}

// The picture turned by a half: what the device delivers.
std::vector<unsigned char> Reversed(const Frame &f)
{
    std::vector<unsigned char> r(f.pixels.size());
    const size_t n = f.pixels.size() / 4;
    // Whole pixels change places while the four bytes inside each keep their order. In a 4 x 3
    // picture pixel 0, the top left, goes to place 11, the bottom right.
    for (size_t i = 0; i < n; i++) std::memcpy(&r[(n - 1 - i) * 4], &f.pixels[i * 4], 4);
    return r;
}

// Exposes the protected pixel reversal.
struct OpenGrabber : MVFrameGrabber {
    using MVFrameGrabber::FlipImage;
};

// Checks that null text stays null through construction, copy and assignment, and that each string
// holds its own copy of the characters.
TEST(SmartString, CopiesOwnTheirText)
{
    SmartString none;
    EXPECT_EQ(none.GetBuffer(), nullptr);
    SmartString from_null(static_cast<const char *>(nullptr));
    EXPECT_EQ(from_null.GetBuffer(), nullptr);
    SmartString copy_of_none(none);
    EXPECT_EQ(copy_of_none.GetBuffer(), nullptr);

    char source[] = "camera";
    SmartString s(source);
    ASSERT_NE(s.GetBuffer(), nullptr);
    EXPECT_NE(s.GetBuffer(), source);
    // Changing the source afterwards shows that the text was copied, not pointed to.
    source[0] = 'X';
    EXPECT_STREQ(s.GetBuffer(), "camera");

    SmartString t(s);
    EXPECT_NE(t.GetBuffer(), s.GetBuffer());
    EXPECT_STREQ(t.GetBuffer(), "camera");

    s = s; // self-assignment keeps the text
    EXPECT_STREQ(s.GetBuffer(), "camera");
    // The right side points into the buffer being replaced, so the assignment must copy "era"
    // before it releases "camera".
    s = s.GetBuffer() + 3; // a pointer into its own text
    EXPECT_STREQ(s.GetBuffer(), "era");
    t = none;
    EXPECT_EQ(t.GetBuffer(), nullptr);
    t = "again";
    EXPECT_STREQ(t.GetBuffer(), "again");
}

// A DeviceInfo owns the entries behind next: copying duplicates the chain, and assignment replaces
// the one already held. A shared chain would be deleted twice at the end of the test.
TEST(DeviceInfo, CopiesTakeTheirOwnChain)
{
    DeviceInfo head;
    EXPECT_EQ(head.index, -1);
    EXPECT_EQ(head.next, nullptr);
    EXPECT_EQ(head.friendlyName.GetBuffer(), nullptr);
    head.index = 0;
    head.friendlyName = "a";
    head.next = new DeviceInfo;
    head.next->index = 1;
    head.next->friendlyName = "b";

    DeviceInfo copy(head);
    ASSERT_NE(copy.next, nullptr);
    EXPECT_NE(copy.next, head.next);
    EXPECT_STREQ(copy.next->friendlyName.GetBuffer(), "b");
    DeviceInfo other;
    other.next = new DeviceInfo; // replaced by the assignment, not leaked
    other = head;
    EXPECT_EQ(other.next->index, 1);
    EXPECT_NE(other.next, head.next);
    // Self-assignment must not delete the chain before it has been copied.
    other = other;
    EXPECT_EQ(other.next->index, 1);
    // Each chain is released once when the three go out of scope.
}

// Numbers given by EnumDevices run over the named devices alone: with the second of three unnamed,
// "first" and "third" get 0 and 1, although the third stands at place 2 in the list. BindFilter
// counts differently, as its own test shows.
TEST(FrameGrabber, EnumDevicesNumbersOnlyNamedDevices)
{
    const std::string long_name(3000, 'n');
    // The cases cover an unnamed device alone, an empty list, a name with a two-byte UTF-8
    // character, and a 3000-character name that is cut to 2047.
    const struct {
        std::vector<DeviceDesc> devices;
        std::vector<std::string> names; // entries expected, in order
    } cases[] = {
        {{{true, "one", ""}, {true, "two", ""}, {true, "three", ""}}, {"one", "two", "three"}},
        {{{true, "first", ""}, {false, "", ""}, {true, "third", ""}}, {"first", "third"}},
        {{{false, "", ""}}, {}},
        {{}, {}},
        {{{true, "caf\xc3\xa9", ""}}, {"caf\xc3\xa9"}},
        {{{true, long_name, ""}}, {std::string(2047, 'n')}},
    };
    for (const auto &c : cases) {
        Devices devices(c.devices);
        SCOPED_TRACE(c.devices.size());
        {
            MVFrameGrabber grabber;
            DeviceInfo head;
            grabber.EnumDevices(&head);
            // A null head is accepted and changes nothing.
            grabber.EnumDevices(nullptr);
            const DeviceInfo *e = &head;
            if (c.names.empty()) {
                EXPECT_EQ(head.index, -1);
                EXPECT_EQ(head.next, nullptr);
            }
            for (size_t i = 0; i < c.names.size(); i++) {
                ASSERT_NE(e, nullptr);
                EXPECT_EQ(e->index, static_cast<int>(i));
                EXPECT_EQ(std::string(const_cast<DeviceInfo *>(e)->friendlyName.GetBuffer()),
                          c.names[i]);
                e = e->next;
            }
            // After the last expected entry the chain must end. With no names the loop never
            // moved, so e is still the head.
            EXPECT_EQ(e, c.names.empty() ? &head : nullptr);
        }
        // Counted after the grabber's block has closed, so an object it failed to release would
        // show here.
        EXPECT_EQ(mvdshow::LiveObjects(), 0);
    }
}

TEST(FrameGrabber, EnumDevicesOnAFilledHeadReplacesTheChainBehindIt)
{
    Devices devices({{true, "one", ""}, {true, "two", ""}});
    {
        MVFrameGrabber grabber;
        DeviceInfo head;
        grabber.EnumDevices(&head);
        grabber.EnumDevices(&head); // the head stays; a fresh chain follows it
        std::vector<int> numbers;
        for (const DeviceInfo *e = &head; e; e = e->next) numbers.push_back(e->index);
        // The filled head keeps its 0 and both devices are listed anew behind it as 0 and 1; the
        // old second entry is gone.
        EXPECT_EQ(numbers, (std::vector<int>{0, 0, 1}));
    }
    EXPECT_EQ(mvdshow::LiveObjects(), 0);
}

// BindFilter and Init take a device's place in the full list, unnamed devices included. Device 2
// must therefore be the 4 x 5 picture; if unnamed devices were skipped, 2 would mean the missing
// file.
TEST(FrameGrabber, BindFilterCountsEveryDeviceAndInitReadsItsSize)
{
    TempDir dir;
    // Devices 0 and 2 are 2 and 4 pixels wide; device 1 has no readable name,
    // device 3 cannot be opened.
    ASSERT_TRUE(mvtest::WritePpm(dir.File("w2.ppm"), PatternFrame(2, 1, 0)));
    // This image is valid, so device 1 can fail only for its unreadable name.
    ASSERT_TRUE(mvtest::WritePpm(dir.File("w3.ppm"), PatternFrame(3, 1, 0)));
    ASSERT_TRUE(mvtest::WritePpm(dir.File("w4.ppm"), PatternFrame(4, 5, 0)));
    Devices devices({{true, "two", dir.File("w2.ppm")},
                     {false, "", dir.File("w3.ppm")},
                     {true, "four", dir.File("w4.ppm")},
                     {true, "gone", dir.File("missing.ppm")}});
    const struct {
        int device;
        bool bound;
        int width, height;
    } cases[] = {{0, true, 2, 1},  {1, false, 0, 0}, {2, true, 4, 5},
                 {3, false, 0, 0}, {4, false, 0, 0}, {-1, false, 0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.device);
        testing::internal::CaptureStderr();
        {
            MVFrameGrabber grabber;
            IBaseFilter *filter = nullptr;
            grabber.BindFilter(c.device, &filter);
            EXPECT_EQ(filter != nullptr, c.bound);
            // A bound filter comes with a reference that the caller has to release, or the count
            // of live objects below would not return to 0.
            if (filter) filter->Release();
        }
        {
            // A fresh grabber, so that Init does not depend on the BindFilter call above.
            MVFrameGrabber grabber;
            grabber.Init(c.device, false);
            EXPECT_EQ(grabber.GetWidth(), c.width);
            EXPECT_EQ(grabber.GetHeight(), c.height);
            grabber.GrabFrame(); // after a failed Init: nothing, no crash
            if (!c.bound) { EXPECT_EQ(grabber.GetBuffer(), nullptr); }
        }
        const std::string err = testing::internal::GetCapturedStderr();
        if (!c.bound) { EXPECT_NE(err.find("MVFrameGrabber Error: "), std::string::npos) << err; }
        EXPECT_EQ(mvdshow::LiveObjects(), 0);
    }
}

// Gives each test one device that plays a folder of three 4 x 3 frames with pattern seeds 0 to 2.
// A frame takes 4 * 3 * 4 = 48 bytes, the size the tests expect.
class Grabbing : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.WriteFrames(4, 3));
        devices_ =
            std::make_unique<Devices>(std::vector<DeviceDesc>{{true, "frames", dir_.path()}});
    }
    void TearDown() override
    {
        // The layer is shut down before the count; the test's own grabber, a local of its body,
        // has already been destroyed.
        devices_.reset();
        EXPECT_EQ(mvdshow::LiveObjects(), 0);
    }
    mvtest::FrameFolder dir_{{"f0.ppm", "f1.ppm", "f2.ppm"}};
    std::unique_ptr<Devices> devices_;
};

TEST_F(Grabbing, FlippedFramesAreTheSharedLayoutInOrderInOneBuffer)
{
    MVFrameGrabber grabber;
    grabber.Init(0, false);
    grabber.SetFlippedImage(true);
    ASSERT_EQ(grabber.GetWidth(), 4);
    ASSERT_EQ(grabber.GetHeight(), 3);
    EXPECT_EQ(grabber.GetBuffer(), nullptr);
    EXPECT_EQ(grabber.GetBufferSize(), 0);
    LONG *first = nullptr;
    // Four grabs from three images: the fourth wraps round to frame 0, hence i % 3.
    for (int i = 0; i < 4; i++) {
        grabber.GrabFrame();
        ASSERT_EQ(grabber.GetBufferSize(), 48);
        if (i == 0) first = grabber.GetBuffer();
        EXPECT_EQ(grabber.GetBuffer(), first) << "a frame of the same size reuses the buffer";
        EXPECT_EQ(Bytes(grabber.GetBuffer(), 48), PatternFrame(4, 3, i % 3).pixels)
            << "frame " << i;
    }
    grabber.SetFlippedImage(false);
    grabber.GrabFrame();
    // The fifth grab is frame 1 again, now in the device's own order because flipping is off.
    EXPECT_EQ(Bytes(grabber.GetBuffer(), 48), Reversed(PatternFrame(4, 3, 1)));
}

// A caller's grab works only with a size pointer and a target that is still null. Any other call
// must leave both values alone and take no frame from the source.
TEST_F(Grabbing, CallerBufferGrabFollowsItsRules)
{
    MVFrameGrabber grabber;
    grabber.Init(0, false);
    grabber.SetFlippedImage(true);
    // A value no grab could produce, so that a write to it would be noticed.
    LONG size = -5;
    LONG mine[1] = {0};
    LONG *target = mine;
    grabber.GrabFrame(&size, &target); // the target already holds a buffer
    EXPECT_EQ(target, mine);
    EXPECT_EQ(size, -5);
    target = nullptr;
    grabber.GrabFrame(nullptr, &target);
    grabber.GrabFrame(&size, nullptr);
    EXPECT_EQ(target, nullptr);
    EXPECT_EQ(size, -5);
    // Nothing was grabbed: the next frame is still the first.
    grabber.GrabFrame(&size, &target);
    ASSERT_EQ(size, 48);
    ASSERT_NE(target, nullptr);
    // Flipping was switched on above, yet it applies only to the grabber's own buffer.
    EXPECT_EQ(Bytes(target, size), Reversed(PatternFrame(4, 3, 0))) << "no flip for caller buffers";
    EXPECT_EQ(grabber.GetBuffer(), nullptr);
    EXPECT_EQ(grabber.GetBufferSize(), 0);
    // The grab allocated this array with new[] and handed it over, so the caller frees it.
    delete[] target;
}

// Grab32BitFrame takes the device's bytes as 3-byte pixels, widens each to 4 bytes and reverses
// their order. The 48 bytes thus count as 16 pixels and fill 64 bytes.
TEST_F(Grabbing, ThreeBytePixelGrabWidensAndReplacesTheBuffer)
{
    MVFrameGrabber grabber;
    grabber.Init(0, false);
    LONG *sample = nullptr;
    LONG size = 0;
    // A grab into a caller's buffer also moves the source on, so the next one gets frame 1.
    grabber.GrabFrame(&size, &sample); // frame 0, as the device sends it
    ASSERT_EQ(size, 48);
    grabber.GrabFrame();      // frame 1 into the grabber's buffer
    grabber.Grab32BitFrame(); // frame 2, read as 16 packed 3-byte pixels
    ASSERT_EQ(grabber.GetBufferSize(), 64);
    std::vector<unsigned char> expected(64);
    const std::vector<unsigned char> frame2 = Reversed(PatternFrame(4, 3, 2));
    for (int k = 0; k < 16; k++) {
        // For k = 0, bytes 0 to 2 go to bytes 60 to 62 and byte 63 becomes 0; for k = 15, bytes 45
        // to 47 land at the start.
        std::memcpy(&expected[(15 - k) * 4], &frame2[k * 3], 3);
        expected[(15 - k) * 4 + 3] = 0;
    }
    EXPECT_EQ(Bytes(grabber.GetBuffer(), 64), expected);
    // The fourth grab wraps round to frame 0. Flipping was never switched on, so the picture comes
    // reversed.
    grabber.GrabFrame(); // back to 48 bytes: a new buffer
    EXPECT_EQ(grabber.GetBufferSize(), 48);
    EXPECT_NE(grabber.GetBuffer(), nullptr);
    EXPECT_EQ(Bytes(grabber.GetBuffer(), 48), Reversed(PatternFrame(4, 3, 0)));
    delete[] sample;
}

TEST_F(Grabbing, PropertySheetPrintsTheCaptureSettings)
{
    testing::internal::CaptureStdout();
    {
        MVFrameGrabber grabber;
        // The second argument makes Init print the property sheet, and the size must still be read
        // afterwards.
        grabber.Init(0, true);
        EXPECT_EQ(grabber.GetWidth(), 4);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    // rfind with start 0 can match only at the beginning, so this tests that the output starts
    // with the heading.
    EXPECT_EQ(out.rfind("Property Sheet\n", 0), 0u) << out;
    EXPECT_NE(out.find("device: frames"), std::string::npos) << out;
    EXPECT_NE(out.find("4 x 3"), std::string::npos) << out;
}

// A grab while the device brings nothing waits briefly (not at once, so that a
// program grabbing in a loop does not spin), keeps the last frame and says so;
// the images are named once per loss; frames come again when they are back.
TEST_F(Grabbing, SourceThatVanishesGivesNoFrameWithinASecondAndResumes)
{
    using Clock = std::chrono::steady_clock;
    mvsrc::SetWaitLimitForTesting(5000); // a grab that waits too long fails, not hangs
    MVFrameGrabber grabber;
    grabber.Init(0, false);
    grabber.SetFlippedImage(true);
    ASSERT_TRUE(grabber.GrabFrame());
    LONG *const buffer = grabber.GetBuffer();
    ASSERT_EQ(Bytes(buffer, 48), PatternFrame(4, 3, 0).pixels);
    // Expects three failed grabs in a row, each taking from 200 ms to just under 2 s, with the
    // buffer's address, size and picture unchanged. seed names the last picture that arrived.
    const auto noFrames = [&](int seed) {
        for (int grab = 0; grab < 3; grab++) {
            SCOPED_TRACE(grab);
            const auto start = Clock::now();
            EXPECT_FALSE(grabber.GrabFrame());
            const auto took_ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
            EXPECT_LT(took_ms, 2000);
            EXPECT_GE(took_ms, 200);
            EXPECT_EQ(grabber.GetBuffer(), buffer);
            EXPECT_EQ(grabber.GetBufferSize(), 48);
            EXPECT_EQ(Bytes(grabber.GetBuffer(), 48), PatternFrame(4, 3, seed).pixels);
        }
    };
    // Opened before the images vanish, to catch the first message. The log lies in the same folder
    // but survives RemoveAll, which deletes only the named images.
    StderrToFile err(dir_.File("stderr.txt"));
    dir_.RemoveAll();
    noFrames(0);
    // One mention of each image after three failed grabs: the loss is reported once, not on each
    // grab.
    EXPECT_EQ(dir_.TimesNamed(err.Text()), std::vector<int>(3, 1));
    // Seed 7 is used by none of the first images, so a picture left over from before could not
    // pass for the new one. One image back is enough to resume.
    ASSERT_TRUE(mvtest::WritePpm(dir_.File("f1.ppm"), PatternFrame(4, 3, 7)));
    EXPECT_TRUE(grabber.GrabFrame());
    EXPECT_EQ(Bytes(grabber.GetBuffer(), 48), PatternFrame(4, 3, 7).pixels);
    dir_.RemoveAll();
    noFrames(7);
    // The log is read from its start, so the second loss brings each count to 2, even for the two
    // images that never came back.
    EXPECT_EQ(dir_.TimesNamed(err.Text()), std::vector<int>(3, 2));
    mvsrc::SetWaitLimitForTesting(-1);
}

// FlipImage takes its pixel count from the size of the last grabbed frame, not from its argument,
// so each case first grabs a picture of the wanted width. With three pixels the middle one stays
// in place.
TEST(FrameGrabber, FlipReversesPixelsCountedByBufferSize)
{
    TempDir dir;
    const struct {
        int width;
        std::vector<LONG> in, out;
    } cases[] = {
        {2, {0x0A, 0x0B}, {0x0B, 0x0A}},
        {3, {1, 2, 3}, {3, 2, 1}},
        {1, {7}, {7}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        const std::string file = dir.File("w" + std::to_string(c.width) + ".ppm");
        ASSERT_TRUE(mvtest::WritePpm(file, PatternFrame(c.width, 1, 0)));
        // Declared before the grabber and so destroyed after it, which keeps the layer running
        // until the grabber has let go.
        Devices devices({{true, "one", file}});
        OpenGrabber grabber;
        grabber.FlipImage(nullptr); // nothing to do
        grabber.Init(0, false);
        grabber.GrabFrame(); // sets the buffer size to width pixels
        ASSERT_EQ(grabber.GetBufferSize(), 4 * c.width);
        std::vector<LONG> px = c.in;
        // The extra value would move if the flip counted one pixel too many.
        px.push_back(99); // beyond the counted pixels: untouched
        grabber.FlipImage(px.data());
        std::vector<LONG> want = c.out;
        want.push_back(99);
        EXPECT_EQ(px, want);
    }
}

// No device list is installed and the layer is not initialised: each kind of grab must do nothing,
// and destruction must find nothing to release.
TEST(FrameGrabber, WithoutInitNothingIsHeldOrReleased)
{
    {
        MVFrameGrabber grabber;
        EXPECT_EQ(grabber.GetWidth(), 0);
        EXPECT_EQ(grabber.GetHeight(), 0);
        grabber.GrabFrame();
        grabber.Grab32BitFrame();
        LONG size = 0;
        LONG *target = nullptr;
        grabber.GrabFrame(&size, &target);
        EXPECT_EQ(target, nullptr);
        EXPECT_EQ(grabber.GetBuffer(), nullptr);
    }
    EXPECT_EQ(mvdshow::LiveObjects(), 0);
}

// Uses no substitute list, so the layer builds its own, whose first entry must be the source named
// in the environment. The variable is therefore set before the list is asked for.
TEST(FrameGrabber, DeviceZeroIsTheConfiguredSource)
{
    TempDir dir;
    ASSERT_TRUE(mvtest::WritePpm(dir.File("one.ppm"), PatternFrame(5, 2, 3)));
    setenv("MV_VIDEO_SOURCE", dir.File("one.ppm").c_str(), 1);
    const std::vector<DeviceDesc> list = mvdshow::VideoInputDevices();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0].source, dir.File("one.ppm"));
    CoInitialize(nullptr);
    {
        MVFrameGrabber grabber;
        grabber.Init(0, false);
        grabber.SetFlippedImage(true);
        EXPECT_EQ(grabber.GetWidth(), 5);
        grabber.GrabFrame();
        // Seed 3 and the size 5 x 2 tell this picture from those of the other tests; 5 * 2 * 4
        // gives 40 bytes.
        EXPECT_EQ(Bytes(grabber.GetBuffer(), grabber.GetBufferSize()),
                  PatternFrame(5, 2, 3).pixels);
    }
    CoUninitialize();
    unsetenv("MV_VIDEO_SOURCE");
}

} // namespace
