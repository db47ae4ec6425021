// Frames from image files: PNG through libpng, PPM (P6 and P3) read here.
//
// A file's header is checked before any pixel memory is taken: its size
// against the limit (for frames, the largest frame that detection takes), its
// pixels against the bytes that the file holds.
#include <MV/frame_limits.h>
#include <dirent.h>
#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "framesource/frame_source.h"

namespace mvsrc {

namespace {

// Deflate expands its data at most 1032-fold.
constexpr long long kMaxInflation = 1032;

bool sizeAccepted(long long w, long long h, const ImageLimit &limit, std::string &err)
{
    if (w <= 0 || h <= 0) {
        err = "empty image";
        return false;
    }
    if (w > limit.side || h > limit.side || w * h > limit.pixels) {
        err = std::to_string(w) + " x " + std::to_string(h) + " pixels, more than the " +
              std::to_string(limit.side) + " x " + std::to_string(limit.pixels / limit.side) +
              (limit.side == kFrameImageLimit.side && limit.pixels == kFrameImageLimit.pixels
                   ? " that detection takes"
                   : " allowed");
        return false;
    }
    return true;
}

// Bytes of the file behind f from its current position on; -1 when f is not a
// regular file (a pipe, say), whose length is not known beforehand.
long long bytesLeft(std::FILE *f)
{
    struct stat st;
    const long at = std::ftell(f);
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode) || at < 0) return -1;
    return st.st_size > at ? static_cast<long long>(st.st_size) - at : 0;
}

unsigned long be32(const unsigned char *p)
{
    return static_cast<unsigned long>(p[0]) << 24 | static_cast<unsigned long>(p[1]) << 16 |
           static_cast<unsigned long>(p[2]) << 8 | p[3];
}

// Checks the header chunk of a PNG (f just past the signature) against the file:
// its size against the cap, its pixels against what the rest of the file can
// inflate to. A header that is not there is left for libpng to report.
bool pngHeaderFits(std::FILE *f, const ImageLimit &limit, std::string &err)
{
    unsigned char ihdr[21];
    const long long left = bytesLeft(f);
    if (std::fread(ihdr, 1, sizeof ihdr, f) != sizeof ihdr || be32(ihdr) != 13 ||
        std::memcmp(ihdr + 4, "IHDR", 4) != 0)
        return true;
    const long long w = be32(ihdr + 8), h = be32(ihdr + 12);
    if (!sizeAccepted(w, h, limit, err)) return false;
    if (left < 0) return true;
    // Channels by colour type: grey, -, RGB, palette, grey+alpha, -, RGBA.
    static const int channels[7] = {1, 0, 3, 1, 2, 0, 4};
    const int type = ihdr[17];
    const int bits = ihdr[16] * (type < 7 && channels[type] ? channels[type] : 1);
    const long long need = (w * h * std::max(bits, 1) + 7) / 8;
    if (need > (left - static_cast<long long>(sizeof ihdr)) * kMaxInflation) {
        err = "PNG data too short for " + std::to_string(w) + " x " + std::to_string(h) +
              " pixels (" + std::to_string(left + 8) + " bytes in the file)";
        return false;
    }
    return true;
}

bool readPng(std::FILE *f, int &width, int &height, std::vector<unsigned char> &bgra,
             const ImageLimit &limit, std::string &err)
{
    if (!pngHeaderFits(f, limit, err)) return false;
    std::rewind(f);
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_stdio(&img, f)) {
        err = img.message[0] ? img.message : "unreadable PNG";
        png_image_free(&img);
        return false;
    }
    if (!sizeAccepted(img.width, img.height, limit, err)) {
        png_image_free(&img);
        return false;
    }
    img.format = PNG_FORMAT_BGRA;
    bgra.assign(PNG_IMAGE_SIZE(img), 0);
    if (!png_image_finish_read(&img, nullptr, bgra.data(), 0, nullptr)) {
        err = img.message[0] ? img.message : "unreadable PNG";
        png_image_free(&img);
        return false;
    }
    width = static_cast<int>(img.width);
    height = static_cast<int>(img.height);
    return true;
}

// Reads one header number of a PPM, skipping white space and comments.
bool ppmNumber(std::FILE *f, long &value)
{
    int c = std::fgetc(f);
    for (;;) {
        while (c != EOF && std::isspace(c)) c = std::fgetc(f);
        if (c != '#') break;
        while (c != EOF && c != '\n') c = std::fgetc(f);
    }
    if (c == EOF || !std::isdigit(c)) return false;
    value = 0;
    while (c != EOF && std::isdigit(c)) {
        value = value * 10 + (c - '0');
        if (value > 1000000000L) return false;
        c = std::fgetc(f);
    }
    // The single white-space byte after the number belongs to the header.
    if (c == '#') {
        std::ungetc(c, f);
        return true;
    }
    return c == EOF || std::isspace(c);
}

bool readPpm(std::FILE *f, int &width, int &height, std::vector<unsigned char> &bgra,
             const ImageLimit &limit, std::string &err)
{
    char magic[2];
    if (std::fread(magic, 1, 2, f) != 2 || magic[0] != 'P' ||
        (magic[1] != '6' && magic[1] != '3')) {
        err = "not a PPM";
        return false;
    }
    long w, h, maxval;
    if (!ppmNumber(f, w) || !ppmNumber(f, h) || !ppmNumber(f, maxval)) {
        err = "bad PPM header";
        return false;
    }
    if (maxval <= 0 || maxval > 65535) {
        err = "PPM depth not supported";
        return false;
    }
    if (!sizeAccepted(w, h, limit, err)) return false;
    const bool wide = maxval > 255;
    const bool binary = magic[1] == '6';
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    // Binary samples take exactly one or two bytes, plain ones at least a digit
    // and a separator (the last needs none).
    const long long need = binary ? static_cast<long long>(n) * 3 * (wide ? 2 : 1)
                                  : static_cast<long long>(n) * 3 * 2 - 1;
    const long long left = bytesLeft(f);
    if (left >= 0 && left < need) {
        err = "PPM data cut short: " + std::to_string(w) + " x " + std::to_string(h) +
              " pixels need " + (binary ? "" : "at least ") + std::to_string(need) +
              " bytes, the file holds " + std::to_string(left);
        return false;
    }
    bgra.assign(n * 4, 0);
    auto scale = [maxval](long v) {
        return static_cast<unsigned char>((v * 255 + maxval / 2) / maxval);
    };
    // Binary samples are read in one go; plain ones are numbers, read in turn.
    std::vector<unsigned char> raw;
    if (binary) {
        raw.resize(n * 3 * (wide ? 2 : 1));
        if (std::fread(raw.data(), 1, raw.size(), f) != raw.size()) {
            err = "PPM data cut short";
            return false;
        }
    }
    for (size_t i = 0; i < n; i++) {
        long rgb[3];
        for (int k = 0; k < 3; k++) {
            const size_t at = i * 3 + k;
            if (binary) {
                rgb[k] = wide ? (raw[at * 2] << 8 | raw[at * 2 + 1]) : raw[at];
            } else if (!ppmNumber(f, rgb[k])) {
                err = "PPM data cut short";
                return false;
            }
            if (rgb[k] > maxval) rgb[k] = maxval;
        }
        bgra[i * 4 + 0] = scale(rgb[2]);
        bgra[i * 4 + 1] = scale(rgb[1]);
        bgra[i * 4 + 2] = scale(rgb[0]);
        bgra[i * 4 + 3] = 255;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool endsWithNoCase(const std::string &s, const char *suffix)
{
    const size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; i++) {
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i])
            return false;
    }
    return true;
}

class ImageSource : public FrameSource {
public:
    ImageSource(std::string name, std::vector<std::string> files)
        : name_(std::move(name)), files_(std::move(files))
    {}

    // Reads the first readable image, which fixes the frame size.
    bool Prime()
    {
        for (size_t i = 0; i < files_.size(); i++) {
            int w, h;
            std::string err;
            if (ReadImageFile(files_[i], w, h, first_, err)) {
                width_ = w;
                height_ = h;
                first_index_ = i;
                next_ = i;
                return true;
            }
            std::fprintf(stderr, "video source: cannot read image %s: %s\n", files_[i].c_str(),
                         err.c_str());
        }
        return false;
    }

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    std::string Describe() const override { return name_; }

    // A folder whose images are gone (or unreadable) is polled until one can be
    // read again or the wait is over. Each failing image is named in the first
    // round of a wait, but not again while the folder stays without a readable
    // image: callers that wait briefly and call again would otherwise repeat
    // the names every call. Once a frame came, the next loss is named anew.
    bool Next(std::vector<unsigned char> &out, int timeout_ms) override
    {
        if (files_.size() == 1) { // one image: read once, handed out every time
            out = first_;
            return true;
        }
        const FrameWait wait(timeout_ms);
        for (bool report = !lost_;; report = false) {
            if (NextReadable(out, report)) {
                lost_ = false;
                return true;
            }
            lost_ = true;
            if (!wait.Pause(kPollMs)) return false;
        }
    }

private:
    // Pause between two rounds over a folder of which no image can be read.
    static constexpr int kPollMs = 20;

    // One round: each file at most once, starting at the next in turn; failures
    // are named on standard error when report is set.
    bool NextReadable(std::vector<unsigned char> &out, bool report)
    {
        for (size_t tries = 0; tries < files_.size(); tries++) {
            const size_t i = next_;
            next_ = (next_ + 1) % files_.size();
            if (i == first_index_ && have_first_) {
                out = first_;
                have_first_ = false; // later rounds read the file again
                return true;
            }
            int w, h;
            std::string err;
            if (!ReadImageFile(files_[i], w, h, scratch_, err)) {
                if (report)
                    std::fprintf(stderr, "video source: cannot read image %s: %s\n",
                                 files_[i].c_str(), err.c_str());
                continue;
            }
            if (w != width_ || h != height_) {
                if (report)
                    std::fprintf(
                        stderr,
                        "video source: image %s is %d x %d, not %d x %d like the first; skipped\n",
                        files_[i].c_str(), w, h, width_, height_);
                continue;
            }
            out.swap(scratch_);
            return true;
        }
        return false;
    }

    std::string name_;
    std::vector<std::string> files_;
    std::vector<unsigned char> first_, scratch_;
    size_t first_index_ = 0, next_ = 0;
    bool have_first_ = true;
    bool lost_ = false; // the last round found no readable image
    int width_ = 0, height_ = 0;
};

} // namespace

bool IsImageFileName(const std::string &name)
{
    return endsWithNoCase(name, ".png") || endsWithNoCase(name, ".ppm");
}

const ImageLimit kFrameImageLimit{2LL * MV_GRID_MAX_SIDE, 4LL * MV_GRID_MAX_CELLS};

bool ReadImageFile(const std::string &path, int &width, int &height,
                   std::vector<unsigned char> &bgra, std::string &err, const ImageLimit &limit)
{
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) {
        err = std::strerror(errno);
        return false;
    }
    unsigned char sig[8] = {0};
    const size_t got = std::fread(sig, 1, sizeof sig, f);
    bool ok;
    if (got == sizeof sig && png_sig_cmp(sig, 0, sizeof sig) == 0) {
        ok = readPng(f, width, height, bgra, limit, err);
    } else {
        std::rewind(f);
        ok = readPpm(f, width, height, bgra, limit, err);
    }
    std::fclose(f);
    return ok;
}

std::unique_ptr<FrameSource> OpenImageSource(const std::string &path, bool directory)
{
    std::vector<std::string> files;
    if (directory) {
        DIR *d = opendir(path.c_str());
        if (!d) {
            std::fprintf(stderr, "video source %s: cannot open folder: %s\n", path.c_str(),
                         std::strerror(errno));
            return nullptr;
        }
        std::vector<std::string> names;
        while (struct dirent *e = readdir(d)) {
            std::string n = e->d_name;
            if (n[0] != '.' && IsImageFileName(n)) names.push_back(n);
        }
        closedir(d);
        std::sort(names.begin(), names.end());
        const std::string dir = path.back() == '/' ? path : path + "/";
        for (const std::string &n : names) files.push_back(dir + n);
        if (files.empty()) {
            std::fprintf(stderr, "video source %s: no .png or .ppm images in the folder\n",
                         path.c_str());
            return nullptr;
        }
    } else {
        files.push_back(path);
    }
    auto src = std::make_unique<ImageSource>(path, std::move(files));
    if (!src->Prime()) {
        std::fprintf(stderr, "video source %s: no readable image\n", path.c_str());
        return nullptr;
    }
    return src;
}

} // namespace mvsrc
