/*
 * Runs a program under test on a private X display with a folder of numbered PNG files as its
 * camera, and judges it by its output, its screenshots and its exit status. SetUp makes the
 * folders; a test then provides Data/ and frames, and both start functions end in launch, which
 * keeps the one current Program in program_. The waits poll the display or the program's output,
 * and on failure some of them add that output to the test's report. The expect functions are whole
 * scenarios: they provide Data/ and start the program themselves, so a test that uses one must not
 * have provided Data/ already.
 */
#include "e2e_fixture.h"

#include "program_trace.h"
#include "sample_screen.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace mvtest {

static fs::path shippedData()
{
    return fs::path(MV_SOURCE_DIR) / "bin" / "Data";
}

void ProgramTest::SetUp()
{
    // Fatal checks in SetUp keep the test body from running, so a test can rely on having its root
    // folder and display.
    ASSERT_FALSE(root_.path().empty());
    ASSERT_TRUE(x_.ok());
    work_ = root_.File("run");
    frames_ = root_.File("frames");
    fs::create_directories(work_);
    fs::create_directories(frames_);
}

void ProgramTest::linkData()
{
    // The working folder must not hold Data yet: this overload throws when the link cannot be
    // made, so linkData can neither be repeated nor follow copyData. What a program writes into
    // Data/ through the link lands in the shipped folder; copyData gives it files of its own.
    fs::create_directory_symlink(shippedData(), fs::path(work_) / "Data");
}

void ProgramTest::copyData(const std::vector<std::string> &omit)
{
    fs::create_directories(work_ + "/Data");
    // Only the top level is walked, and subfolders are skipped by the regular-file test below. A
    // name in omit must equal the whole file name; one that matches nothing has no effect.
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
    // The first frame becomes /f0000.png, the next /f0001.png. The zero padding makes the order by
    // name equal the order of adding, up to 9999. The counter goes up even when the write fails.
    std::snprintf(name, sizeof name, "/f%04d.png", frame_count_++);
    ASSERT_TRUE(writePng(frame, frames_ + name));
}

std::string ProgramTest::exe(const std::string &name)
{
    std::string path = std::string(MV_BIN_DIR) + "/" + name;
    // When neither file exists, the path with the added d is returned all the same, so an existing
    // result is not guaranteed.
    if (!fs::exists(path)) path += "d"; // debug build
    return path;
}

Program &ProgramTest::start(const std::string &name, const std::vector<std::string> &args,
                            const std::vector<std::string> &env)
{
    return launch(exe(name), args, env);
}

Program &ProgramTest::startTraced(const std::string &name, const std::vector<std::string> &args,
                                  const std::vector<std::string> &env)
{
    // The d of a debug build comes after the suffix: calibprog gives calibprog_traced, or else
    // calibprog_tracedd.
    std::string path = std::string(MV_TRACED_BIN_DIR) + "/" + name + "_traced";
    if (!fs::exists(path)) path += "d"; // debug build
    return launch(path, args, env);
}

Program &ProgramTest::launch(const std::string &path, const std::vector<std::string> &args,
                             const std::vector<std::string> &env)
{
    // The programs end with exit() from a GLUT callback while the window and
    // the OpenGL driver (a module loaded at run time, whose blocks the leak
    // checker cannot name) still hold memory: that is no leak of ours.
    // Address and undefined-behaviour checks stay on.
    std::vector<std::string> all = {"MV_VIDEO_SOURCE=" + frames_, "DISPLAY=" + x_.display(),
                                    "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0"};
    all.insert(all.end(), env.begin(), env.end());
    // The new Program is constructed before the assignment destroys the previous one. A reference
    // returned by an earlier start is dangling from then on.
    program_ = std::make_unique<Program>(path, run_dir_.empty() ? work_ : run_dir_, args, all);
    return *program_;
}

bool ProgramTest::typeKey(const std::string &keyname, double seconds)
{
    // The count is taken before the key is sent; taken afterwards, it could already include the
    // new key, and the wait would then look for one more. A program must have been started, as
    // program_ is used unchecked.
    const int before = countTrace(readTrace(program_->output()), TraceEvent::Key);
    if (!x_.key(keyname)) return false;
    // With 2 keys before, the third key event raises keys to 3, and the next idle event ends the
    // wait. Idle events ahead of that key do not count, since those callbacks may have run without
    // its effect.
    auto handled = [before](const std::string &out) {
        int keys = 0;
        for (const TraceEvent &e : readTrace(out)) {
            if (e.kind == TraceEvent::Key) keys++;
            else if (keys > before && e.kind == TraceEvent::Idle) return true;
        }
        return false;
    };
    return program_->waitForOutputWhere(handled, seconds);
}

void ProgramTest::runIn(const std::string &folder)
{
    fs::create_directories(folder);
    // Only the start folder of later programs changes. linkData and copyData still fill Data/ in
    // the working folder.
    run_dir_ = folder;
}

bool ProgramTest::waitForScreen(Screenshot &shot,
                                const std::function<bool(const Screenshot &)> &ready,
                                double seconds)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The body runs before the first check of the time, so at least one screenshot is tried even
    // with seconds at 0. A test without a started program can wait too: a null program_ counts as
    // still running.
    do {
        if (x_.screenshotWindow(shot) && ready(shot)) return true;
    } while (std::chrono::steady_clock::now() < end && (!program_ || program_->running()));
    ADD_FAILURE() << "the screen never showed what the test waits for\n"
                  << (program_ ? program_->output() + program_->errorOutput() : "");
    return false;
}

bool ProgramTest::waitForFreshFrame(Screenshot &shot,
                                    const std::function<int(const Screenshot &)> &code,
                                    double seconds)
{
    // The first readable number only sets the starting point. For codes 3, 3, 4, 4, 3 the changes
    // come at the first 4 and at the last 3, where the wait ends. An unreadable screenshot leaves
    // last alone, so a gap between two equal numbers is no change.
    int last = -1, changes = 0;
    return waitForScreen(
        shot,
        [&](const Screenshot &s) {
            const int c = code(s);
            if (c < 0) return false;
            if (last >= 0 && c != last) changes++;
            last = c;
            return changes >= 2;
        },
        seconds);
}

bool ProgramTest::waitForFreshFrame(Screenshot &shot, double seconds)
{
    return waitForFreshFrame(
        shot, [](const Screenshot &s) { return readFrameCode(s); }, seconds);
}

bool ProgramTest::waitForWindow(double seconds)
{
    if (x_.waitForWindow(seconds)) return true;
    ADD_FAILURE() << "no window\n"
                  << (program_ ? program_->output() + program_->errorOutput() : "");
    return false;
}

void ProgramTest::expectRefusal(const MissingFile &c)
{
    copyData({c.omit});
    // Windows are counted as they are created: one opened before the refusal
    // is gone again by the time the program has ended.
    WindowWatch windows(x_);
    ASSERT_TRUE(windows.ok());
    Program &prog = start(c.program);
    EXPECT_EQ(1, prog.wait(30.0));
    // Read after the wait for the program's end, so that the searches below see what it printed up
    // to its exit.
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
    EXPECT_EQ(0, windows.created()) << "a window was opened";
}

void ProgramTest::expectZeroRateOnEarlyEscape(const std::string &program)
{
    linkData();
    addFrame(makeFrame(640, 480, gray(200))); // for the open; no frame comes after it
    Program &prog = startTraced(program, {}, {"MV_TRACE_NO_FRAME_EVERY=1"});
    ASSERT_TRUE(waitForWindow());
    // Escape is held back until the program has asked for a frame and got none; sent sooner, it
    // could end the run before the case under test had occurred.
    ASSERT_TRUE(prog.waitForOutput("trace no frame\n", 30.0)) << prog.output();
    ASSERT_TRUE(x_.key("Escape"));
    EXPECT_EQ(0, prog.wait(30.0)) << prog.errorOutput();
    std::string out = prog.output();
    // The two lines are searched as one string, so the rate has to follow the Escape key (code 27)
    // directly, with no other line between them.
    EXPECT_NE(std::string::npos, out.find("trace key 27\n*** 0.000000 (frame/sec)\n")) << out;
    EXPECT_EQ(0, countTrace(readTrace(out), TraceEvent::Frame)) << out;
}

void ProgramTest::expectKeysIgnored(const std::string &program,
                                    const std::vector<std::string> &keys)
{
    linkData();
    Program &prog = startTraced(program);
    ASSERT_TRUE(waitForWindow());
    ASSERT_TRUE(prog.waitForOutput("trace frame\n", 30.0)) << prog.output();
    for (const std::string &k : keys)
        ASSERT_TRUE(x_.key(k)) << k << (prog.running() ? "" : ": the program has ended\n")
                               << prog.output();
    // Every key got to the program, and it took a frame after the last one.
    auto handled = [&](const std::string &out) {
        std::vector<TraceEvent> trace = readTrace(out);
        // n counts the key events so far. For two keys, a frame between them finds n at 1 and is
        // passed over; the first frame after the second key ends the wait.
        size_t n = 0;
        for (const TraceEvent &e : trace) {
            if (e.kind == TraceEvent::Key) n++;
            else if (n == keys.size() && e.kind == TraceEvent::Frame) return true;
        }
        return false;
    };
    ASSERT_TRUE(prog.waitForOutputWhere(handled, 30.0)) << prog.output();
    EXPECT_TRUE(prog.running());
    std::vector<TraceEvent> trace = readTrace(prog.output());
    // Text before the first key, such as start-up messages, is allowed; from that key on, any Text
    // event fails the test. This has to be checked before Escape is typed, because Escape makes
    // the program print its rate.
    bool keys_seen = false;
    for (size_t i = 0; i + 1 < trace.size(); i++) { // the last line may be incomplete
        const TraceEvent &e = trace[i];
        keys_seen = keys_seen || e.kind == TraceEvent::Key;
        if (keys_seen) { EXPECT_NE(TraceEvent::Text, e.kind) << "printed after a key: " << e.text; }
    }
    ASSERT_TRUE(x_.key("Escape"));
    EXPECT_EQ(0, prog.wait(30.0)) << prog.errorOutput();
    std::string out = prog.output();
    EXPECT_NE(std::string::npos, out.find("trace key 27\n*** ")) << out;
}

int ProgramTest::quit(Program &prog, double seconds)
{
    // A non-fatal check, so the input is closed and the program waited for even if the key could
    // not be sent.
    EXPECT_TRUE(x_.key("Escape"));
    prog.closeInput();
    return prog.wait(seconds);
}

bool pixelNear(const Screenshot &shot, double x, double y, int reach,
               const std::function<bool(const unsigned char *)> &want)
{
    // The centre is rounded to the nearest pixel, and a square around it is searched: a reach of 1
    // tests up to 9 pixels. Positions outside the screenshot are skipped before shot.at is called,
    // so points at or beyond the edge are allowed.
    const int cx = static_cast<int>(std::lround(x)), cy = static_cast<int>(std::lround(y));
    for (int dy = -reach; dy <= reach; dy++)
        for (int dx = -reach; dx <= reach; dx++) {
            const int px = cx + dx, py = cy + dy;
            if (px >= 0 && py >= 0 && px < shot.width && py < shot.height && want(shot.at(px, py)))
                return true;
        }
    return false;
}

std::string missingFileName(const ::testing::TestParamInfo<MissingFile> &info)
{
    std::string name = std::string(info.param.program) + "_without_" + info.param.omit;
    // Test names may hold only letters, digits and underscores: calibprog without patt.kanji
    // becomes calibprog_without_patt_kanji. The cast matters because isalnum is undefined for
    // negative char values.
    for (char &ch : name)
        if (!std::isalnum((unsigned char)ch)) ch = '_';
    return name;
}

// The test framework finds this function through the namespace of its argument, so it must stay in
// the same namespace as MissingFile.
void PrintTo(const MissingFile &c, std::ostream *os)
{
    *os << c.program << " without " << c.omit;
}

bool isRateLine(const std::string &line)
{
    double rate;
    // sscanf reports conversions, not whether literal text after the last one matched. The closing
    // bracket is therefore read into tail and compared. The width of 15 leaves room for the
    // terminator.
    char tail[16];
    return std::sscanf(line.c_str(), "*** %lf (frame/sec%15s", &rate, tail) == 2 &&
           std::string(tail) == ")";
}

double frameRateIn(const std::string &out)
{
    double rate = -1.0;
    // The newline is part of the search, so a rate line still being written is not read. The
    // backward search then takes the nearest "*** " before it, which passes over earlier starred
    // lines. If no number can be read there, the result stays -1.
    size_t end = out.find(" (frame/sec)\n");
    if (end == std::string::npos) return rate;
    size_t pos = out.rfind("*** ", end);
    if (pos != std::string::npos) std::sscanf(out.c_str() + pos, "*** %lf (frame/sec)", &rate);
    return rate;
}

int countOf(const std::string &text, const std::string &what)
{
    int n = 0;
    // Moving on by one character is what counts overlaps: "aa" stands twice in "aaa".
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1))
        n++;
    return n;
}

bool waitForCount(Program &prog, const std::string &text, int count, double seconds)
{
    return prog.waitForOutputWhere(
        [&](const std::string &out) { return countOf(out, text) >= count; }, seconds);
}

} // namespace mvtest
