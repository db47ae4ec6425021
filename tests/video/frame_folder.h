// The folders of images that the video tests take as sources: named images,
// frame i of them w x h pixels with pattern seed i (PNG where the name ends
// in ".png", binary PPM otherwise), all taken away at once as when a camera
// is unplugged, and counted in what a source said of them.
#ifndef MV_TESTS_VIDEO_FRAME_FOLDER_H
#define MV_TESTS_VIDEO_FRAME_FOLDER_H

#include "image_files.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace mvtest {

class FrameFolder {
public:
    explicit FrameFolder(std::vector<std::string> names) : names_(std::move(names)) {}

    const std::string &path() const { return dir_.path(); }
    std::string File(const std::string &name) const { return dir_.File(name); }

    // Writes image i as frame i of w x h; false when one cannot be written.
    bool WriteFrames(int w, int h) const
    {
        for (size_t i = 0; i < names_.size(); i++) {
            const std::string &n = names_[i];
            const Frame f = PatternFrame(w, h, static_cast<int>(i));
            const bool png = n.size() > 4 && n.compare(n.size() - 4, 4, ".png") == 0;
            if (!(png ? writePng(f, File(n)) : WritePpm(File(n), f))) return false;
        }
        return true;
    }
    // Removes every image.
    void RemoveAll() const
    {
        for (const std::string &n : names_) std::remove(File(n).c_str());
    }
    // How often text names each image, in order.
    std::vector<int> TimesNamed(const std::string &text) const
    {
        std::vector<int> out;
        for (const std::string &n : names_) out.push_back(CountOf(text, File(n)));
        return out;
    }

private:
    TempDir dir_;
    std::vector<std::string> names_;
};

} // namespace mvtest

#endif
