/*
 * Builds image files byte by byte for tests and provides helpers for temporary directories,
 * captured stderr and code run in a child process. The PPM writers turn BGRA frames into binary,
 * plain or 16-bit text or bytes, and SmallPng assembles a PNG from checksummed chunks. TempDir and
 * StderrToFile tie their effect to the object's lifetime: the destructor removes the directory or
 * restores the old stderr.
 */
#include "image_files.h"

#include <fcntl.h>
#include <zlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace mvtest {

Frame PatternFrame(int w, int h, int seed)
{
    Frame p = makeFrame(w, h);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            unsigned char *q = p.at(x, y);
            // Values wrap modulo 256: with seed 0, x = 40 gives 280, stored as 24. The channels
            // use different weights, so swapped channels or axes change the bytes.
            q[0] = static_cast<unsigned char>(x * 7 + seed * 31);
            q[1] = static_cast<unsigned char>(y * 13 + seed * 17);
            q[2] = static_cast<unsigned char>(x * 3 + y * 5 + seed * 71 + 1);
            q[3] = 255;
        }
    }
    return p;
}

bool WritePpm(const std::string &path, const Frame &pic)
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", pic.width, pic.height);
    for (size_t i = 0; i + 3 < pic.pixels.size(); i += 4) {
        const unsigned char rgb[3] = {pic.pixels[i + 2], pic.pixels[i + 1], pic.pixels[i]};
        std::fwrite(rgb, 1, 3, f);
    }
    return std::fclose(f) == 0;
}

std::string PlainPpm(const Frame &pic)
{
    std::string text = "P3\n# made by hand\n" + std::to_string(pic.width) + " " +
                       std::to_string(pic.height) + "\n255\n";
    for (size_t i = 0; i + 3 < pic.pixels.size(); i += 4) {
        for (int k : {2, 1, 0}) text += std::to_string(pic.pixels[i + k]) + " ";
        text += "\n";
    }
    return text;
}

std::string WidePpm(const Frame &pic)
{
    std::string bytes =
        "P6 " + std::to_string(pic.width) + " " + std::to_string(pic.height) + " 65535\n";
    for (size_t i = 0; i + 3 < pic.pixels.size(); i += 4) {
        for (int k : {2, 1, 0}) {
            // Multiplying by 257 repeats the byte in both halves and maps 255 to 65535; the high
            // byte goes first, as PPM requires.
            const unsigned v = pic.pixels[i + k] * 257u;
            bytes += static_cast<char>(v >> 8);
            bytes += static_cast<char>(v & 255);
        }
    }
    return bytes;
}

namespace {

std::string bigEndian32(unsigned long v)
{
    std::string b;
    for (int s : {24, 16, 8, 0}) b += static_cast<char>(v >> s & 255);
    return b;
}

std::string pngChunk(const char *type, const std::string &data)
{
    // The checksum covers type and data, while the length field counts the data alone.
    const std::string body = type + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(body.data()), body.size());
    return bigEndian32(data.size()) + body + bigEndian32(crc);
}

} // namespace

// data_bytes is not checked against the size, so the caller decides whether the pixel data fits. A
// 4x2 RGB image needs 2 * (1 + 4 * 3) = 26 bytes, one filter byte per row included; 0 leaves out
// the IDAT chunk.
std::string SmallPng(unsigned w, unsigned h, int colour_type, size_t data_bytes)
{
    std::string ihdr = bigEndian32(w) + bigEndian32(h);
    ihdr += std::string{8, static_cast<char>(colour_type), 0, 0, 0};
    std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr);
    if (data_bytes > 0) {
        const std::string raw(data_bytes, '\0');
        std::string z(compressBound(raw.size()), '\0');
        // zn goes in as the buffer's capacity and comes back as the compressed length, hence the
        // substr below.
        uLongf zn = z.size();
        compress(reinterpret_cast<Bytef *>(&z[0]), &zn, reinterpret_cast<const Bytef *>(raw.data()),
                 raw.size());
        png += pngChunk("IDAT", z.substr(0, zn));
    }
    return png + pngChunk("IEND", "");
}

bool WriteBytes(const std::string &path, const std::string &bytes)
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    return std::fclose(f) == 0;
}

TempDir::TempDir()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "mvtest-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so it needs a writable, terminated copy.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data())) path_ = buf.data();
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

StderrToFile::StderrToFile(const std::string &path) : path_(path)
{
    // Flushing first sends text buffered earlier to the old stderr. The switch is made on the
    // descriptor, so output that bypasses stdio is caught too.
    std::fflush(stderr);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    saved_ = dup(STDERR_FILENO);
    dup2(fd, STDERR_FILENO);
    close(fd);
}

StderrToFile::~StderrToFile()
{
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
}

std::string StderrToFile::Text() const
{
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool StderrToFile::WaitFor(const std::string &want, int timeout_ms) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Looks before checking the clock, so a timeout of 0 still gets one look.
        if (Text().find(want) != std::string::npos) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int CountOf(const std::string &text, const std::string &want)
{
    int n = 0;
    // Advancing by one counts overlapping matches: "aaa" holds "aa" twice.
    for (size_t at = text.find(want); at != std::string::npos; at = text.find(want, at + 1)) n++;
    return n;
}

ChildResult RunInChild(const std::function<int()> &body, bool capture_stderr)
{
    ChildResult r;
    int fds[2];
    if (pipe(fds) != 0) return r;
    // Text still buffered at the fork would be copied into the child and printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        if (capture_stderr) dup2(fds[1], STDERR_FILENO);
        close(fds[1]);
        const int code = body();
        std::fflush(stdout);
        std::fflush(stderr);
        // _exit skips the exit handlers inherited from the parent, and also stdio flushing, hence
        // the two flushes above. Only the low 8 bits of the code reach the parent.
        _exit(code);
    }
    // While the parent holds a write end, read would not see the end of the output.
    close(fds[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    // Waiting comes after draining the pipe, since a child blocked on a full pipe could not exit.
    // After a failed fork or a death by signal, exit_code keeps its initial value.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        r.exit_code = WEXITSTATUS(status);
    return r;
}

} // namespace mvtest
