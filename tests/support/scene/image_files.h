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
// The frame as a plain PPM (P3, with a comment line) and as a binary PPM of
// 16-bit samples (each 8-bit value v as v * 257).
std::string PlainPpm(const Frame &frame);
std::string WidePpm(const Frame &frame);
// A PNG of the signature, a header chunk declaring w x h pixels of 8 bits per
// sample in the colour type, image data of data_bytes zero bytes deflated
// (none at all for 0), and the end chunk: however large the size declared.
std::string SmallPng(unsigned w, unsigned h, int colour_type, size_t data_bytes = 0);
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
