/*
 * Runs programs under test on a private X server and collects what they show and print. The
 * XSession constructor starts Xvfb and reads its display number from a pipe; later work on that
 * server goes through run(), which hands a shell command the display. Window lookups are expanded
 * afresh by the shell in each command, and screenshots pass from xwd through convert into a
 * temporary PPM that readPPM parses. Program forks a child whose standard streams are files, so
 * its output can be read while it runs. Program knows nothing of XSession: a caller passes DISPLAY
 * in env.
 */
#include "x_session.h"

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

static void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

static std::string readFile(const std::string &path)
{
    // A file that cannot be opened gives an empty string, which readPPM refuses as too short and
    // output() returns as no output.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string makeTempDir(const std::string &tag)
{
    // mkdtemp overwrites the six X's in place, so it needs a writable, null-terminated copy. An
    // empty result means failure; removing the folder is left to the caller.
    std::string tmpl = "/tmp/mv-" + tag + "-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    char *p = mkdtemp(buf.data());
    return p ? std::string(p) : std::string();
}

bool readPPM(const std::string &path, Screenshot &out)
{
    std::string data = readFile(path);
    if (data.size() < 2 || data[0] != 'P' || data[1] != '6') return false;
    size_t pos = 2;
    int vals[3];
    // Reads width, height and maximum value, skipping white space and # comments before each: "P6
    // # c", then "4 3 255" on the next line, gives 4, 3, 255.
    for (int k = 0; k < 3; k++) {
        while (pos < data.size()) {
            if (data[pos] == '#') {
                while (pos < data.size() && data[pos] != '\n') pos++;
            } else if (isspace((unsigned char)data[pos])) {
                pos++;
            } else {
                break;
            }
        }
        int v = 0, digits = 0;
        // Nine digits at most keep v below 2^31; a longer number is split and its rest read as the
        // next value.
        while (pos < data.size() && isdigit((unsigned char)data[pos]) && digits < 9) {
            v = v * 10 + (data[pos++] - '0');
            digits++;
        }
        if (digits == 0) return false;
        vals[k] = v;
    }
    // Just one byte is skipped, because the first pixel bytes may themselves have the codes of
    // white space.
    pos++; // the single white-space byte before the pixels
    // Only a maximum of 255 means one byte per sample that can be copied without scaling.
    if (vals[2] != 255 || vals[0] <= 0 || vals[1] <= 0) return false;
    size_t n = size_t(vals[0]) * vals[1] * 3;
    if (data.size() < pos + n) return false;
    out.width = vals[0];
    out.height = vals[1];
    out.rgb.assign(data.begin() + pos, data.begin() + pos + n);
    return true;
}

XSession::XSession(int width, int height)
{
    // Xvfb picks a free display number itself and tells it through a pipe, so
    // that tests running side by side never share a server.
    int fds[2];
    if (pipe(fds) != 0) return;
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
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
        // Xvfb inherits the pipe's write end, which stays open across exec, and writes its display
        // number there.
        execlp("Xvfb", "Xvfb", "-displayfd", wfd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
               "tcp", "-noreset", (char *)nullptr);
        _exit(127);
    }
    // The parent must drop its own write end, or the read below would never see end of file if
    // Xvfb dies early.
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
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return;
    }
    display_ = ":" + number;
    // The number can arrive before clients are served, so xdpyinfo is tried up to 100 times, 100
    // ms apart. On giving up, pid_ returns to -1 and ok() is false.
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
        // SIGTERM rather than SIGKILL lets the server remove its lock file and socket; waitpid
        // then reaps it.
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

int XSession::run(const std::string &command) const
{
    std::string cmd = "export DISPLAY=" + display_ + "; " + command;
    int st = std::system(cmd.c_str());
    // A shell killed by a signal and a failed system() call both give -1.
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

bool XSession::waitForWindow(double seconds) const
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        // The lookup expands to nothing while no window is visible, so test -n fails and the loop
        // tries again.
        if (run(std::string("test -n \"") + kFindWindow + "\"") == 0) return true;
        sleepMs(100);
    }
    return false;
}

bool XSession::key(const std::string &keyname) const
{
    // The window is looked up once into W and must have the focus before the key is typed; timeout
    // ends a focus wait that hangs after 10 seconds, which counts as failure.
    return run(std::string("W=") + kFindWindow + "; test -n \"$W\" && timeout 10 xdotool windowfocus --sync $W key " +
               keyname + " >/dev/null 2>&1") == 0;
}

static bool capture(const XSession &x, const std::string &target, Screenshot &out)
{
    std::string dir = makeTempDir("shot");
    std::string path = dir + "/screen.ppm";
    // The pipeline's status is that of convert alone, so readPPM also checks that a whole picture
    // arrived.
    bool ok = x.run("xwd " + target + " -silent | convert xwd:- ppm:" + path + " 2>/dev/null") == 0 &&
              readPPM(path, out);
    unlink(path.c_str());
    rmdir(dir.c_str());
    return ok;
}

bool XSession::screenshot(Screenshot &out) const { return capture(*this, "-root", out); }

bool XSession::screenshotWindow(Screenshot &out) const
{
    return capture(*this, std::string("-id ") + kFindWindow, out);
}

Program::Program(const std::string &exe, const std::string &workdir,
                 const std::vector<std::string> &env, const std::string &stdin_text)
{
    std::string dir = makeTempDir("prog");
    out_path_ = dir + "/stdout";
    err_path_ = dir + "/stderr";
    in_path_ = dir + "/stdin";
    {
        // The inner scope closes the file before the fork, so the child finds the whole text, then
        // end of input.
        std::ofstream in(in_path_, std::ios::binary);
        in << stdin_text;
    }
    pid_t pid = fork();
    if (pid == 0) {
        // Exit code 126 means the folder or streams could not be set up, 127 that the program
        // could not be started; both reach the caller through wait().
        if (chdir(workdir.c_str()) != 0) _exit(126);
        int in = open(in_path_.c_str(), O_RDONLY);
        int out = open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // putenv keeps the pointer it is given, hence the copy. Entries have the form NAME=value
        // and add to the inherited environment.
        for (const std::string &e : env) putenv(strdup(e.c_str()));
        execl(exe.c_str(), exe.c_str(), (char *)nullptr);
        _exit(127);
    }
    pid_ = pid;
}

Program::~Program()
{
    // Once the child has been reaped its pid may belong to another process, so done_ guards the
    // kill.
    if (pid_ > 0 && !done_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool Program::running()
{
    if (done_ || pid_ <= 0) return false;
    int st;
    // waitpid hands out an exit status only once, so it is stored here for wait() to decode,
    // however often it is called.
    if (waitpid(pid_, &st, WNOHANG) == pid_) {
        done_ = true;
        status_ = st;
        return false;
    }
    return true;
}

int Program::wait(double seconds)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (running() && std::chrono::steady_clock::now() < end) sleepMs(20);
    // One last check after the deadline, so that a program that has just ended still reports its
    // own code instead of being killed.
    if (running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        done_ = true;
        return -1;
    }
    if (pid_ <= 0) return -1;
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

// Holds only what the program has flushed so far; text still in its own buffers is absent.
std::string Program::output() const { return readFile(out_path_); }
std::string Program::errorOutput() const { return readFile(err_path_); }

} // namespace mvtest
