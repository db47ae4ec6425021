/*
 * Starts a private X server and the programs under test as child processes, and drives them from
 * outside. Input and window lookups go through XSession::run, which executes shell commands with
 * DISPLAY set, while WindowWatch talks to the server directly through Xlib. Program feeds its
 * child through a pipe and collects its output in temporary files, which the wait functions read
 * again and again. Both process owners keep the child's pid and reap it, so a pid must not be
 * signalled once it has been waited for.
 */
#include "x_session.h"

#include "framesource/frame_source.h"

#include <X11/Xlib.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace mvtest {

// Shell words that print the id of the first visible top-level window that is
// not the root window (xdotool's search lists the root window too).
static const char *kFindWindow =
    "$(xdotool search --onlyvisible --name '' 2>/dev/null | "
    "grep -vx \"$(printf %d $(xwininfo -root | awk '/Window id:/{print $4}'))\" | head -n 1)";

static void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

static std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

XSession::XSession(int width, int height)
{
    // Xvfb picks a free display number itself and tells it through a pipe, so
    // that tests running side by side never share a server.
    int fds[2];
    if (pipe(fds) != 0) return;
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // The write end is a plain pipe descriptor without close-on-exec, so it survives execlp and
    // its number can be passed to Xvfb.
    std::string wfd = std::to_string(fds[1]);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        int fd = open("/dev/null", O_RDWR);
        if (fd >= 0) {
            dup2(fd, 0);
            dup2(fd, 1);
            dup2(fd, 2);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", wfd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", "-noreset", (char *)nullptr);
        _exit(127);
    }
    // The parent must drop its own write end: if Xvfb exits without reporting a display, the read
    // below then gets end of file instead of blocking for good.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return;
    }
    pid_ = pid;
    std::string number;
    char c;
    while (number.size() < 8 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    // An empty or non-numeric reply means the server did not start, for instance when execlp
    // failed and the child left with 127. Setting pid_ back to -1 makes ok() false and keeps the
    // destructor from signalling a reaped pid.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return;
    }
    display_ = ":" + number;
    // A display number alone does not prove that clients can connect, so xdpyinfo is tried up to
    // 100 times, 100 ms apart, before the server is given up.
    for (int i = 0; i < 100; i++) {
        if (run("xdpyinfo >/dev/null 2>&1") == 0) return;
        sleepMs(100);
    }
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

XSession::~XSession()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

int XSession::run(const std::string &command) const
{
    // The export stands as a separate command so that DISPLAY also reaches the nested $(...) and
    // each stage of a pipeline in the command.
    std::string cmd = "export DISPLAY=" + display_ + "; " + command;
    int st = std::system(cmd.c_str());
    // -1 means the shell did not exit normally; otherwise this is the status of the last command,
    // or of the last stage of a pipeline.
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

bool XSession::waitForWindow(double seconds) const
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (run(std::string("test -n \"") + kFindWindow + "\"") == 0) return true;
        sleepMs(100);
    }
    return false;
}

static std::string mouseAt(int x, int y)
{
    return " mousemove --window $W " + std::to_string(x) + " " + std::to_string(y);
}

// Runs xdotool's commands on the (only) visible window, named $W in them.
static bool onWindow(const XSession &x, const std::string &commands)
{
    // The window is looked up anew on each call. With none visible, test -n fails and xdotool is
    // not started; a hanging --sync is cut off after 10 seconds.
    return x.run(std::string("W=") + kFindWindow + "; test -n \"$W\" && timeout 10 xdotool" +
                 commands + " >/dev/null 2>&1") == 0;
}

bool XSession::key(const std::string &keyname) const
{
    return onWindow(*this, " windowfocus --sync $W key " + keyname);
}

bool XSession::mousePress(int x, int y, int button) const
{
    return onWindow(*this, mouseAt(x, y) + " mousedown " + std::to_string(button));
}

bool XSession::mouseRelease(int x, int y, int button) const
{
    return onWindow(*this, mouseAt(x, y) + " mouseup " + std::to_string(button));
}

bool XSession::click(int x, int y, int button) const
{
    return onWindow(*this, mouseAt(x, y) + " click " + std::to_string(button));
}

bool XSession::drag(int x0, int y0, int x1, int y1, int button) const
{
    const int steps = 8;
    std::string commands = mouseAt(x0, y0) + " mousedown " + std::to_string(button);
    // Multiplying before dividing makes step 8 land exactly on the end point. From (0, 0) to (80,
    // 40) the first stop is (10, 5). The short sleeps let the program see separate motions, and
    // the whole drag is one xdotool call.
    for (int i = 1; i <= steps; i++)
        commands += mouseAt(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps) + " sleep 0.02";
    return onWindow(*this, commands + " mouseup " + std::to_string(button));
}

bool XSession::xdotool(const std::string &words) const
{
    return run(std::string("W=") + kFindWindow + "; test -n \"$W\" && timeout 60 xdotool " + words +
               " >/dev/null 2>&1") == 0;
}

bool XSession::keys(const std::vector<std::string> &keynames, int delay_ms) const
{
    std::string list;
    for (const std::string &k : keynames) list += " " + k;
    // Nothing to type counts as success, even when there is no window.
    if (list.empty()) return true;
    // Goes through xdotool() with its 60-second limit rather than onWindow's 10, since the delays
    // add up: 200 keys at 100 ms take about 20 seconds.
    return xdotool("windowfocus --sync $W key --delay " + std::to_string(delay_ms) + list);
}

static bool capture(const XSession &x, const std::string &target, Screenshot &out)
{
    TempDir dir;
    std::string path = dir.File("screen.png");
    // The pipeline's status is that of convert, so a failed xwd shows up only through convert
    // having no valid image to read.
    if (x.run("xwd " + target + " -silent | convert xwd:- png:" + path + " 2>/dev/null") != 0)
        return false;
    int w = 0, h = 0;
    std::vector<unsigned char> bgra;
    std::string err;
    if (!mvsrc::ReadImageFile(path, w, h, bgra, err)) return false;
    out.width = w;
    out.height = h;
    out.rgb.resize(size_t(w) * h * 3);
    // The decoded image has four bytes per pixel in B, G, R, A order; Screenshot wants R, G, B, so
    // the outer two swap and alpha is dropped.
    for (size_t i = 0, n = size_t(w) * h; i < n; i++) {
        out.rgb[i * 3 + 0] = bgra[i * 4 + 2];
        out.rgb[i * 3 + 1] = bgra[i * 4 + 1];
        out.rgb[i * 3 + 2] = bgra[i * 4 + 0];
    }
    return true;
}

bool XSession::screenshotWindow(Screenshot &out) const
{
    return capture(*this, std::string("-id ") + kFindWindow, out);
}

WindowWatch::WindowWatch(const XSession &x)
{
    if (!x.ok()) return;
    display_ = XOpenDisplay(x.display().c_str());
    if (!display_) return;
    // Creations of the root window's children are reported from here on; the
    // round trip makes sure the server has the request before anything starts.
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, False);
}

WindowWatch::~WindowWatch()
{
    if (display_) XCloseDisplay(display_);
}

int WindowWatch::created()
{
    if (!display_) return 0;
    // The round trip brings in the events for windows created so far. False keeps them queued;
    // True would throw them away uncounted.
    XSync(display_, False);
    while (XPending(display_) > 0) {
        XEvent ev;
        XNextEvent(display_, &ev);
        // Other substructure events, such as maps and destroys, are taken off the queue and
        // ignored. The count is cumulative over calls.
        if (ev.type == CreateNotify) created_++;
    }
    return created_;
}

Program::Program(const std::string &exe, const std::string &workdir,
                 const std::vector<std::string> &args, const std::vector<std::string> &env)
{
    // A test that writes to a program that has ended gets an error, not SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    const std::string out_path = files_.File("stdout"), err_path = files_.File("stderr");
    int in[2];
    // Close-on-exec keeps the write end out of this child and of programs started later. A
    // leftover copy would hold the pipe open, and closeInput() would not give end of file.
    if (pipe2(in, O_CLOEXEC) != 0) return;
    std::vector<std::string> words{exe};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char *> argv;
    // argv points into the strings of words, so words must not change from here until the exec.
    for (std::string &w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        if (chdir(workdir.c_str()) != 0) _exit(126);
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0) _exit(126);
        // dup2 clears close-on-exec on the copy, so descriptor 0 stays open across execv.
        dup2(in[0], 0);
        dup2(out, 1);
        dup2(err, 2);
        // putenv keeps the pointer it is given, hence the strdup. An entry replaces an inherited
        // variable of the same name.
        for (const std::string &e : env) putenv(strdup(e.c_str()));
        // execv does not search PATH, and a relative exe is resolved after the chdir, so from
        // workdir.
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    // With the parent's read end closed, writing after the program has gone fails with EPIPE,
    // which write() reports as false.
    close(in[0]);
    if (pid < 0) {
        close(in[1]);
        return;
    }
    pid_ = pid;
    input_ = in[1];
}

Program::~Program()
{
    closeInput();
    // done_ means the child is already reaped and its pid may belong to another process, so it is
    // not signalled.
    if (pid_ > 0 && !done_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool Program::running()
{
    if (done_ || pid_ <= 0) return false;
    int st;
    // A successful waitpid reaps the child and can happen only once, so the status is stored for
    // wait().
    if (waitpid(pid_, &st, WNOHANG) == pid_) {
        done_ = true;
        status_ = st;
        return false;
    }
    return true;
}

bool Program::write(const std::string &text)
{
    size_t done = 0;
    while (input_ >= 0 && done < text.size()) {
        // A pipe may accept only part of the text, so the loop goes on from the first unwritten
        // byte. It blocks while the pipe is full.
        ssize_t n = ::write(input_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return input_ >= 0;
}

void Program::closeInput()
{
    if (input_ >= 0) close(input_);
    input_ = -1;
}

bool Program::waitForFile(const std::string &file,
                          const std::function<bool(const std::string &)> &done, double seconds)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // Looked at once more after the exit: what it printed last is in the file.
        bool alive = running();
        // The condition is tested at least once, even with a time-out of zero. A file the child
        // has not created yet reads as empty.
        if (done(readFile(files_.File(file)))) return true;
        if (!alive || std::chrono::steady_clock::now() >= end) return false;
        sleepMs(20);
    }
}

bool Program::waitForOutput(const std::string &text, double seconds)
{
    return waitForFile(
        "stdout", [&](const std::string &s) { return s.find(text) != std::string::npos; }, seconds);
}

bool Program::waitForErrorOutput(const std::string &text, double seconds)
{
    return waitForFile(
        "stderr", [&](const std::string &s) { return s.find(text) != std::string::npos; }, seconds);
}

bool Program::waitForOutputWhere(const std::function<bool(const std::string &)> &done,
                                 double seconds)
{
    return waitForFile("stdout", done, seconds);
}

int Program::wait(double seconds)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (running() && std::chrono::steady_clock::now() < end) sleepMs(20);
    if (running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        done_ = true;
        return -1;
    }
    // Reached with no pid when the start failed. A child that could not change folder or open its
    // output files gives 126, and one whose execv failed gives 127.
    if (pid_ <= 0) return -1;
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

std::string Program::output() const
{
    return readFile(files_.File("stdout"));
}
std::string Program::errorOutput() const
{
    return readFile(files_.File("stderr"));
}

} // namespace mvtest
