// Test helpers: image files on disk, temporary folders, child processes.
#ifndef MV_TESTS_IMAGE_FILES_H
#define MV_TESTS_IMAGE_FILES_H

#include <functional>
#include <string>
#include <vector>

#include "frame_render.h"

namespace mvtest {

// A w x h frame whose every pixel differs from its neighbours and whose
// bytes depend on seed, so that frames of a sequence can be told apart.
Frame PatternFrame(int w, int h, int seed);

// Writes binary PPM (P6, 8 bit); returns false on failure. (PNG: writePng.)
bool WritePpm(const std::string &path, const Frame &frame);
// Writes raw bytes to a file.
bool WriteBytes(const std::string &path, const std::string &bytes);

// A fresh folder under the system's temporary folder, removed with its files.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &path() const { return path_; }
    std::string File(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Sends this process's standard error to a file while it lives, so that a
// test can wait for a message while the code under test is still running.
class StderrToFile {
public:
    explicit StderrToFile(const std::string &path);
    ~StderrToFile();
    StderrToFile(const StderrToFile &) = delete;
    StderrToFile &operator=(const StderrToFile &) = delete;
    // What has been written so far.
    std::string Text() const;
    // Waits up to timeout_ms until the text so far contains want.
    bool WaitFor(const std::string &want, int timeout_ms) const;

private:
    std::string path_;
    int saved_ = -1;
};

// Number of times want occurs in text.
int CountOf(const std::string &text, const std::string &want);

// Runs body in a forked child whose standard output (and, when asked, standard
// error) is captured. The exit code is body's result, or the code the child
// passed to exit(); -1 when it died from a signal.
struct ChildResult {
    int exit_code = -1;
    std::string out;
};
ChildResult RunInChild(const std::function<int()> &body, bool capture_stderr = false);

} // namespace mvtest

#endif
