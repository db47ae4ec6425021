/*
 * Runs the built programs as a user would, each in a temporary folder with its own display and
 * with PNG frames as its video source, and checks their windows and printed output. A test first
 * puts the Data folder and the frames in place, then starts a program and waits for its window, a
 * certain picture or its end. The free functions take the printed text apart and name the
 * parameterised tests.
 */
#include "e2e_fixture.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace mvtest {

static fs::path shippedData()
{
    return fs::path(MV_SOURCE_DIR) / "bin" / "Data";
}

void ProgramTest::SetUp()
{
    ASSERT_FALSE(root_.path().empty());
    ASSERT_TRUE(x_.ok());
    work_ = root_.File("run");
    frames_ = root_.File("frames");
    fs::create_directories(work_);
    fs::create_directories(frames_);
}

// Links the shipped folder itself, so anything a program writes under Data lands there. Use either
// this or copyData in a test, since both create Data in the run folder.
void ProgramTest::linkData()
{
    fs::create_directory_symlink(shippedData(), fs::path(work_) / "Data");
}

// Copies only the regular files directly in the shipped folder, without subfolders; a name in omit
// must match the whole file name.
void ProgramTest::copyData(const std::vector<std::string> &omit)
{
    fs::create_directories(work_ + "/Data");
    for (const fs::directory_entry &e : fs::directory_iterator(shippedData())) {
        const std::string name = e.path().filename().string();
        bool left_out = false;
        for (const std::string &o : omit) left_out = left_out || o == name;
        if (!left_out && e.is_regular_file())
            fs::copy_file(e.path(), fs::path(work_) / "Data" / name);
    }
}

void ProgramTest::addFrame(const Frame &frame)
{
    char name[32];
    // The zero-padded number keeps alphabetical order equal to the order of adding for up to 10000
    // frames.
    std::snprintf(name, sizeof name, "/f%04d.png", frame_count_++);
    ASSERT_TRUE(writePng(frame, frames_ + name));
}

// Falls back to the name with a trailing d when the plain one does not exist, without checking
// that this one does.
std::string ProgramTest::exe(const std::string &name)
{
    std::string path = std::string(MV_BIN_DIR) + "/" + name;
    if (!fs::exists(path)) path += "d"; // debug build
    return path;
}

Program &ProgramTest::start(const std::string &name, const std::vector<std::string> &args,
                            const std::vector<std::string> &env)
{
    return startIn(work_, name, args, env);
}

Program &ProgramTest::startIn(const std::string &folder, const std::string &name,
                              const std::vector<std::string> &args,
                              const std::vector<std::string> &env)
{
    // The programs end with exit() from a GLUT callback while the window and
    // the OpenGL driver (a module loaded at run time, whose blocks the leak
    // checker cannot name) still hold memory: that is no leak of ours.
    // Address and undefined-behaviour checks stay on; a preloaded test library
    // may stand before the checker's runtime.
    std::vector<std::string> all = {
        "MV_VIDEO_SOURCE=" + frames_, "DISPLAY=" + x_.display(),
        "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:verify_asan_link_order=0"};
    all.insert(all.end(), env.begin(), env.end());
    fs::create_directories(folder);
    // Replaces the program held so far, so a reference from an earlier start is no longer valid
    // after this.
    program_ = std::make_unique<Program>(exe(name), folder, args, all);
    return *program_;
}

// On a timeout the failure includes what the program printed, which often tells why no window came
// up.
bool ProgramTest::waitForWindow(double seconds)
{
    if (x_.waitForWindow(seconds)) return true;
    ADD_FAILURE() << "no window\n"
                  << (program_ ? program_->output() + program_->errorOutput() : "");
    return false;
}

// Looks at least once, even with a time of zero, then every 0.1 seconds. want sees only
// screenshots that succeeded, and shot keeps the one that satisfied it.
bool ProgramTest::waitForScreen(const std::function<bool(const Screenshot &)> &want,
                                Screenshot &shot, double seconds)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
        if (x_.screenshotWindow(shot) && want(shot)) return true;
        sleepSeconds(0.1);
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

// Runs a program with one data file left out. It must end by itself within 30 seconds with exit
// code 0, print the expected message and open no window. The camera block must come before the
// message or be absent, which shows how far the program got.
void ProgramTest::expectRefusal(const MissingFile &c)
{
    copyData({c.omit});
    Program &prog = start(c.program);
    EXPECT_EQ(0, prog.wait(30.0));
    std::string out = prog.output();
    size_t msg = out.find(c.message);
    ASSERT_NE(std::string::npos, msg) << out;
    size_t cam = out.find("*** Camera Parameter ***");
    if (c.camera_printed) {
        ASSERT_NE(std::string::npos, cam) << out;
        EXPECT_LT(cam, msg);
    } else {
        EXPECT_EQ(std::string::npos, cam) << out;
    }
    EXPECT_FALSE(x_.waitForWindow(0.5));
}

std::string swapCounterEnv()
{
    return std::string("LD_PRELOAD=") + MV_SWAP_COUNTER;
}

// Splits at line feeds and keeps empty lines. Text after the last line feed is dropped as
// unfinished: "a\nb" gives only "a".
std::vector<std::string> outputLines(const std::string &out)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(out.substr(start, end - start));
    return lines;
}

void sleepSeconds(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

std::string missingFileName(const ::testing::TestParamInfo<MissingFile> &info)
{
    // GoogleTest accepts only letters, digits and underscores in test names, so "cam.dat" becomes
    // "cam_dat".
    std::string name = std::string(info.param.program) + "_without_" + info.param.omit;
    for (char &ch : name)
        if (!std::isalnum((unsigned char)ch)) ch = '_';
    return name;
}

bool isRateLine(const std::string &line)
{
    double rate;
    char tail[16];
    // sscanf counts conversions only and would not report a missing bracket at the end of the
    // format. Reading the bracket as a string makes it count, and shows text attached to it:
    // "(frame/sec)x" fails.
    return std::sscanf(line.c_str(), "*** %lf (frame/sec%15s", &rate, tail) == 2 &&
           std::string(tail) == ")";
}

double frameRateIn(const std::string &out)
{
    double rate = -1.0;
    // Finds the first complete rate line, since the line feed is part of the search, then goes
    // back to the nearest "*** " before it. The result is -1 when there is no such line.
    size_t end = out.find(" (frame/sec)\n");
    if (end == std::string::npos) return rate;
    size_t pos = out.rfind("*** ", end);
    if (pos != std::string::npos) std::sscanf(out.c_str() + pos, "*** %lf (frame/sec)", &rate);
    return rate;
}

} // namespace mvtest
