// Test support: a private X server (Xvfb) for end-to-end tests of the
// programs, with keys sent through xdotool and screenshots of the screen.
#ifndef MV_TESTS_X_SESSION_H
#define MV_TESTS_X_SESSION_H

#include "image_files.h"

#include <string>
#include <sys/types.h>
#include <vector>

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
    // Runs xdotool with the given words, in which $W names the (only) visible
    // window (as in "mousemove --window $W 10 20 click 1"); commands chain.
    bool xdotool(const std::string &words) const;
    // Captures the contents of the (only) visible window.
    bool screenshotWindow(Screenshot &out) const;

private:
    pid_t pid_ = -1;
    std::string display_;
};

// A program started in a working folder, with its standard output and error
// captured in files; stdin reads from /dev/null unless given text.
class Program {
public:
    Program(const std::string &exe, const std::string &workdir, const std::vector<std::string> &env,
            const std::string &stdin_text = "");
    ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    bool running();
    // Waits for the exit; returns the exit code, or -1 on time-out or signal
    // (the program is killed on time-out).
    int wait(double seconds);
    std::string output() const;      // standard output so far
    std::string errorOutput() const; // standard error so far

private:
    TempDir files_; // its standard input, output and error
    pid_t pid_ = -1;
    int status_ = -1;
    bool done_ = false;
};

} // namespace mvtest

#endif
