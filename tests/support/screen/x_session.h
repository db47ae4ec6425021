// Test support: a private X server (Xvfb) for end-to-end tests of the
// programs, with keys sent through xdotool and screenshots of the screen.
#ifndef MV_TESTS_X_SESSION_H
#define MV_TESTS_X_SESSION_H

#include "image_files.h"

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

struct _XDisplay; // Xlib's Display

namespace mvtest {

// An RGB screenshot, rows from the top.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char *at(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

class XSession {
public:
    // Starts Xvfb on a free display with a screen of the given size.
    explicit XSession(int width = 1024, int height = 768);
    ~XSession();
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    bool ok() const { return pid_ > 0; }
    const std::string &display() const { return display_; }

    // Runs a shell command with DISPLAY set to this server; returns its exit status.
    int run(const std::string &command) const;
    // Waits until a window is mapped on the screen; false after the time-out.
    bool waitForWindow(double seconds) const;
    // Focuses the (only) visible window and types one key (xdotool key name).
    bool key(const std::string &keyname) const;
    // Mouse input at window coordinates (pixels from the window's top-left
    // corner) of the (only) visible window; button 1 is the left one.
    bool mousePress(int x, int y, int button = 1) const;
    bool mouseRelease(int x, int y, int button = 1) const;
    bool click(int x, int y, int button = 1) const;
    // Presses at (x0, y0), moves in steps to (x1, y1) and releases there.
    bool drag(int x0, int y0, int x1, int y1, int button = 1) const;
    // Runs xdotool with the given words, in which $W names the (only) visible
    // window (as in "mousemove --window $W 10 20 click 1"): a whole sequence
    // of input in one call.
    bool xdotool(const std::string &words) const;
    // Focuses the window and types the keys in order, delay_ms apart.
    bool keys(const std::vector<std::string> &keynames, int delay_ms = 0) const;
    // Captures the contents of the (only) visible window.
    bool screenshotWindow(Screenshot &out) const;

private:
    pid_t pid_ = -1;
    std::string display_;
};

// Records the windows that clients create on an X server's screen from the
// moment it is made: a window that a program opens and closes again between
// two looks at the screen is still counted.
class WindowWatch {
public:
    explicit WindowWatch(const XSession &x);
    ~WindowWatch();
    WindowWatch(const WindowWatch &) = delete;
    WindowWatch &operator=(const WindowWatch &) = delete;

    bool ok() const { return display_ != nullptr; }
    // Top-level windows created since the watch was made.
    int created();

private:
    ::_XDisplay *display_ = nullptr;
    int created_ = 0;
};

// A program started in a working folder with arguments and extra environment
// entries ("NAME=value"). Its standard input is a pipe the test writes to while
// it runs; its standard output and error are captured in files.
class Program {
public:
    Program(const std::string &exe, const std::string &workdir,
            const std::vector<std::string> &args, const std::vector<std::string> &env);
    ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    bool running();
    // Writes text to its standard input; false when it no longer reads it.
    bool write(const std::string &text);
    // Closes its standard input: the program reads end of file.
    void closeInput();
    // Waits until its standard output (or error) holds the text; false after
    // the time-out or when the program ended without printing it.
    bool waitForOutput(const std::string &text, double seconds);
    bool waitForErrorOutput(const std::string &text, double seconds);
    // Waits until done(standard output so far) holds; false after the time-out
    // or when the program ended without that.
    bool waitForOutputWhere(const std::function<bool(const std::string &)> &done, double seconds);
    // Waits for the exit; returns the exit code, or -1 on time-out or signal
    // (the program is killed on time-out).
    int wait(double seconds);
    std::string output() const;      // standard output so far
    std::string errorOutput() const; // standard error so far

private:
    bool waitForFile(const std::string &file, const std::function<bool(const std::string &)> &done,
                     double seconds);

    TempDir files_; // its standard output and error
    pid_t pid_ = -1;
    int input_ = -1; // write end of its standard input
    int status_ = -1;
    bool done_ = false;
};

} // namespace mvtest

#endif
