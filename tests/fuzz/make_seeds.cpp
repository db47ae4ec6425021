// Writes the seed inputs of the fuzz targets, and remakes the kept inputs that
// once found a fault, into <folder>/<target>/: mvfuzzseeds tests/fuzz/corpus.
// Each detection seed is checked to hold the markers it was drawn with.
#include <MV/mv.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "detection_input.h"
#include "frame_render.h"
#include "image_files.h"
#include "pattern_files.h"
#include "sample_data.h"

namespace fs = std::filesystem;
using namespace mvtest;

namespace {

// Set by main before the first seed is made, because out() builds every path on it.
std::string g_root;

// Makes the target's folder on the way, so a seed can be written straight to the path returned; a
// folder that exists already is no error.
std::string out(const char *target, const std::string &name)
{
    fs::create_directories(g_root + "/" + target);
    return g_root + "/" + target + "/" + name;
}

bool writeVector(const std::string &path, const std::vector<uint8_t> &bytes)
{
    return WriteBytes(path, std::string(bytes.begin(), bytes.end()));
}

// A file that cannot be opened gives an empty string, the same as an empty file, so callers test
// the size or emptiness of the result.
std::string fileBytes(const std::string &path)
{
    std::string s;
    if (std::FILE *f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        std::fclose(f);
    }
    return s;
}

bool paramSeeds()
{
    const std::string shipped = std::string(MV_SOURCE_DIR) + "/bin/Data/camera_para.dat";
    const std::string one = fileBytes(shipped);
    MVParam cam = sampleCamera(), small = testCamera(320, 240);
    MVSParam pair;
    pair.xsize = cam.xsize;
    pair.ysize = cam.ysize;
    std::memcpy(pair.matL, cam.mat, sizeof pair.matL);
    std::memcpy(pair.matR, small.mat, sizeof pair.matR);
    std::memset(pair.matL2R, 0, sizeof pair.matL2R);
    // An identity turn and a shift of -60 along x: the two cameras look the same way, side by
    // side. The matrix was zeroed first because only these four entries are set.
    for (int i = 0; i < 3; i++) pair.matL2R[i][i] = 1.0;
    pair.matL2R[0][3] = -60.0;
    std::memcpy(pair.dist_factorL, cam.dist_factor, sizeof pair.dist_factorL);
    std::memcpy(pair.dist_factorR, small.dist_factor, sizeof pair.dist_factorR);
    // 136 bytes are one mono record: two 4-byte sizes, twelve matrix doubles and four distortion
    // doubles (8 + 96 + 32). The check also catches a camera file that could not be read, and 100
    // bytes are then surely less than a record.
    return one.size() == 136 && WriteBytes(out("param_file", "seed-camera_para.dat"), one) &&
           mvParamSave(out("param_file", "seed-three-records.dat").c_str(), 3, &cam, &small,
                       &cam) == 0 &&
           mvsParamSave(out("param_file", "seed-stereo.dat").c_str(), &pair) == 0 &&
           WriteBytes(out("param_file", "seed-cut-short.dat"), one.substr(0, 100));
}

bool patternSeeds()
{
    const std::string data = std::string(MV_SOURCE_DIR) + "/bin/Data/";
    const std::string vemo = fileBytes(data + "patt.vemo");
    std::string cut; // 3071 values
    // One value fewer than a whole pattern, each within 0 to 255, so that only the length is
    // wrong.
    for (int i = 0; i < kPatternValues - 1; i++) cut += std::to_string(i % 256) + " ";
    return !vemo.empty() && WriteBytes(out("pattern_file", "seed-vemo.patt"), vemo) &&
           WriteBytes(out("pattern_file", "seed-kanji.patt"), fileBytes(data + "patt.kanji")) &&
           WriteBytes(out("pattern_file", "seed-cut-short.patt"), cut) &&
           WriteBytes(out("pattern_file", "fault-values-near-int-limits.patt"),
                      patternText(valuesNearIntLimits()));
}

bool imageSeeds()
{
    // One small picture feeds the four seed files, so they differ only in their encoding.
    const Frame pic = PatternFrame(8, 6, 3);
    // 16384 x 16384 pixels declared by a 19-byte PPM header and by a 69-byte
    // PNG: 1.8 GB (pixels and samples) and 1 GB were taken for them before their
    // data was looked at.
    return writePng(pic, out("image_file", "seed-frame.png")) &&
           WritePpm(out("image_file", "seed-frame.ppm"), pic) &&
           WriteBytes(out("image_file", "seed-plain.ppm"), PlainPpm(pic)) &&
           WriteBytes(out("image_file", "seed-wide.ppm"), WidePpm(pic)) &&
           WriteBytes(out("image_file", "fault-header-only.ppm"), "P6\n16384 16384\n255\n") &&
           WriteBytes(out("image_file", "fault-small.png"), SmallPng(16384, 16384, 6, 4));
}

bool multiSeeds()
{
    // The one-marker file mixes in comments, a blank line and words after the pattern name, and
    // its matrix turns the marker by 90 degrees about z.
    const std::string board = fileBytes(std::string(MV_SOURCE_DIR) + "/bin/Data/multi/marker.dat");
    const std::string one =
        "# one marker, turned and shifted\n\n1\nData/multi/patt.kite extra words\n"
        "# its side\n50.0\n5.0 -5.0\n0.0 -1.0 0.0 30.0\n1.0 0.0 0.0 -20.0\n"
        "0.0 0.0 1.0 0.0\n";
    // Two markers are announced, but the second block ends after its width, so the file runs out
    // after one complete marker.
    const std::string short_block = "2\nData/multi/patt.bolt\n40.0\n0.0 0.0\n1.0 0.0 0.0 0.0\n"
                                    "0.0 1.0 0.0 0.0\n0.0 0.0 1.0 0.0\nData/multi/patt.key\n40.0\n";
    return !board.empty() && WriteBytes(out("multi_config", "seed-board.dat"), board) &&
           WriteBytes(out("multi_config", "seed-one-marker.dat"), one) &&
           WriteBytes(out("multi_config", "seed-no-marker.dat"), "0\n") &&
           WriteBytes(out("multi_config", "seed-cut-short.dat"), short_block);
}

bool objectSeeds()
{
    const std::string shipped = fileBytes(std::string(MV_SOURCE_DIR) + "/bin/Data/object_data");
    const std::string one = "# one object\n1\n\ntorus and more\nData/patt.kanji\n40.5 mm\n";
    // The first object names a shipped pattern and the second a file that does not exist, so the
    // read fails when a pattern may already be loaded.
    const std::string missing = "2\ncube\nData/patt.vemo\n80\ncone\nData/no-such-pattern\n80\n";
    return !shipped.empty() && WriteBytes(out("object_data", "seed-shipped"), shipped) &&
           WriteBytes(out("object_data", "seed-one-object"), one) &&
           WriteBytes(out("object_data", "seed-no-object"), "0\n") &&
           WriteBytes(out("object_data", "seed-missing-pattern"), missing);
}

// A frame of the two sample markers through the shipped camera at the size.
Frame markerFrame(int w, int h, bool both)
{
    MVParam shipped = sampleCamera(), cam;
    // detectionSeed rescales the same camera to the same size, so the markers are looked for
    // through the lens they were drawn with.
    mvParamChangeSize(&shipped, w, h, &cam);
    Frame f = makeFrame(w, h, gray(215));
    double trans[3][4];
    const Picture vemo = vemoPicture(), kanji = kanjiPicture();
    MarkerLook look;
    look.picture = &vemo;
    look.margin = 8;
    // Alone, the marker stays in the middle; with a second one it moves to -60 to leave room for
    // the other at 70.
    facingPose(20, -15, 30, both ? -60 : 0, 0, 420, trans);
    renderMarker(f, cam, trans, look);
    if (both) {
        look.picture = &kanji;
        facingPose(-10, 25, -70, 70, 10, 460, trans);
        renderMarker(f, cam, trans, look);
    }
    return f;
}

// Writes the seed and tells how many markers the first detection of it finds.
bool detectionSeed(const char *name, const mvfuzz::DetectionInput &in, const Frame *frame,
                   const std::vector<uint8_t> &pixels, int want)
{
    // Without a frame, pixels is written as given and no detection runs; found stays 0, so such
    // seeds must pass 0 for want.
    const std::vector<uint8_t> &px = frame ? frame->pixels : pixels;
    const std::vector<uint8_t> bytes = mvfuzz::EncodeDetectionInput(in, px);
    int found = 0;
    if (frame) {
        MVParam shipped = sampleCamera(), cam;
        mvParamChangeSize(&shipped, in.width, in.height, &cam);
        mvInitCparam(&cam);
        // Of the flags only half resolution is applied here; the camera is the rescaled shipped
        // one even for a seed that carries its own. The mode is a global, so it is put back to 0
        // below for the next seed.
        mvImageProcMode = in.flags & mvfuzz::kHalfResolution ? 1 : 0;
        MVMarkerInfo *info;
        // A failed detection counts as -1, which matches no expected count and so is not mistaken
        // for a picture without markers.
        if (mvDetectMarkerLite(frame->data(), in.thresh, &info, &found) < 0) found = -1;
        mvImageProcMode = 0;
    }
    std::printf("detection/%s: %zu bytes, %d markers\n", name, bytes.size(), found);
    // The file is written only when the count is right, so a seed that has lost its markers does
    // not replace a good one.
    return found == want && writeVector(out("detection", name), bytes);
}

bool detectionSeeds()
{
    using namespace mvfuzz;
    const Frame one = markerFrame(160, 120, false), two = markerFrame(200, 150, true);
    // The same object serves seed after seed, so a field keeps its value until it is set again:
    // the lite mono seed still has 2 frames. The flags are replaced each time, not added to.
    DetectionInput in;
    in.width = 160;
    in.height = 120;
    in.frames = 2;
    bool ok = detectionSeed("seed-vemo-160x120", in, &one, {}, 1);
    in.flags = kStereo;
    ok = ok && detectionSeed("seed-stereo-160x120", in, &one, {}, 1);
    in.flags = kLite | kMono | kFitAsGiven;
    // The size must be that of the frame passed along, since the encoder stores the size and the
    // pixels independently and a wrong width would shift the rows.
    in.width = 200;
    in.height = 150;
    ok = ok && detectionSeed("seed-two-lite-mono-200x150", in, &two, {}, 2);
    in.flags = kHalfResolution | kDebugImage | kEigenBasis;
    in.frames = 3;
    ok = ok && detectionSeed("seed-two-half-eigen-200x150", in, &two, {}, 2);
    // A plausible camera of the input's own and one of NaN and infinities.
    const double plausible[16] = {170, 0, 80, 0, 0, 170, 60, 0, 0, 0, 1, 0, 80, 60, 40, 1};
    in.flags = kFuzzedCamera;
    in.width = 160;
    in.height = 120;
    in.frames = 2;
    // The matrix puts the image centre at 80, 60, the middle of this 160 x 120 frame.
    std::memcpy(in.camera, plausible, sizeof in.camera);
    ok = ok && detectionSeed("seed-own-camera-160x120", in, &one, {}, 1);
    for (double &v : in.camera) v = 0.0;
    // Entries 0 and 5 are the two scale factors on the matrix diagonal; 12 and 14 are the first
    // and third distortion factors.
    in.camera[0] = in.camera[5] = __builtin_inf();
    in.camera[12] = in.camera[14] = __builtin_nan("");
    ok = ok && detectionSeed("seed-nan-camera-160x120", in, nullptr, one.pixels, 0);
    // Sizes at and beyond the grid's limits, and a tiny one, of repeated bytes.
    std::vector<uint8_t> tile(4 * 37);
    // 37 pixels are enough, as the target repeats them to fill the frame: with the 8 header bytes
    // each of these seeds takes 156 bytes. Since 97 is odd, no byte value occurs twice in the
    // tile.
    for (size_t i = 0; i < tile.size(); i++) tile[i] = static_cast<uint8_t>(i * 97 % 256);
    DetectionInput sized;
    sized.large = true;
    // Needs large: 1921 is stored as 1920, which modulo 512 would come back as 385.
    sized.width = 1921;
    sized.height = 2;
    ok = ok && detectionSeed("seed-beyond-full-grid", sized, nullptr, tile, 0);
    sized.flags = kHalfResolution;
    // 3840 x 1092 is 4193280 pixels, just within kMaxFramePixels (4194304); one more row would
    // make the parser cut the height.
    sized.width = 3840;
    sized.height = 1092;
    ok = ok && detectionSeed("seed-half-grid-3840", sized, nullptr, tile, 0);
    sized.flags = kDebugImage;
    sized.large = false;
    sized.width = 3;
    sized.height = 3;
    // Above any 8-bit pixel value, and kept whole by the 16-bit field.
    sized.thresh = 300;
    ok = ok && detectionSeed("seed-tiny-3x3", sized, nullptr, tile, 0);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    g_root = argv[1];
    // The first group that fails ends the chain, so later groups are not written in that run while
    // earlier files stay.
    const bool ok = paramSeeds() && patternSeeds() && imageSeeds() && detectionSeeds() &&
                    multiSeeds() && objectSeeds();
    if (!ok) std::fprintf(stderr, "mvfuzzseeds: a seed could not be made\n");
    return ok ? 0 : 1;
}
