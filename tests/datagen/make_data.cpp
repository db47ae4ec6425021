// Makes the data that ships with the programs, from our own renderer:
//
//   mvmakedata data  <dir>   camera_para.dat, patt.vemo, patt.kanji, the
//                            printable marker images marker_<name>.png,
//                            frame_vemo.png (the first frame of the default
//                            video), the calibrations' dot board dot_board.png,
//                            lineboard's line grid line_grid.png, and in
//                            <dir>/multi the marker board (multi_board.cpp)
//   mvmakedata video <dir>   the default video: frame_0000.png, ...
//   mvmakedata pair-video <dir>
//                            the vemo and kanji markers side by side on one
//                            sheet, moving a little (for pairpose)
//   mvmakedata orbit-video <dir>
//                            the vemo marker seen from a camera circling it
//                            (for birdseye)
//   mvmakedata board-video <dir>
//                            the marker board moving and turning, its side
//                            columns passing out of view (for boardtrack)
//
// The pattern files are written by the library's own pattern writer from a
// rendered view of each marker, so that live markers match them the way
// patterns made with the pattern maker do.
#include "datagen.h"
#include "dot_board_sheet.h"

#include "board_data.h"
#include "frame_render.h"
#include "line_grid_sheet.h"
#include "sample_data.h"
#include "sample_videos.h"

#include <MV/mv.h>

#include <cstdio>
#include <filesystem>
#include <string>

using namespace mvtest;

int savePattern(const Picture &picture, const std::string &path)
{
    MVParam cam = sampleCamera();
    mvInitCparam(&cam);
    // Frontal and upright, about 300 pixels wide, in the middle of the frame.
    double trans[3][4];
    facingPose(0.0, 0.0, 0.0, 0.0, 0.0, 176.0, trans);
    Frame frame = makeFrame(cam.xsize, cam.ysize, kWhite);
    MarkerLook look;
    look.picture = &picture;
    look.width = 80.0;
    look.margin = 10.0;
    look.supersample = 8;
    renderMarker(frame, cam, trans, look);

    MVMarkerInfo *marker_info = nullptr;
    int marker_num = 0;
    if (mvDetectMarker(frame.data(), 100, &marker_info, &marker_num) < 0 || marker_num < 1) {
        std::fprintf(stderr, "no marker found in the rendered view for %s\n", path.c_str());
        return -1;
    }
    int best = 0;
    for (int k = 1; k < marker_num; k++)
        if (marker_info[k].area > marker_info[best].area) best = k;
    if (mvSavePatt(frame.data(), &marker_info[best], path.c_str()) < 0) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return -1;
    }
    std::printf("%s\n", path.c_str());
    return 0;
}

static int makeData(const std::string &dir)
{
    MVParam cam = sampleCamera();
    std::string cpara = dir + "/camera_para.dat";
    if (mvParamSave(cpara.c_str(), 1, &cam) < 0) {
        std::fprintf(stderr, "cannot write %s\n", cpara.c_str());
        return 1;
    }
    std::printf("%s\n", cpara.c_str());
    if (savePattern(vemoPicture(), dir + "/patt.vemo") < 0) return 1;
    if (savePattern(kanjiPicture(), dir + "/patt.kanji") < 0) return 1;
    // 80 mm at 300 dots per inch.
    const int side_px = 945;
    struct {
        const char *name;
        Picture picture;
    } markers[] = {{"vemo", vemoPicture()}, {"kanji", kanjiPicture()}};
    for (auto &m : markers) {
        std::string path = dir + "/marker_" + m.name + ".png";
        if (!writePng(renderFlatMarker(m.picture, side_px), path)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    std::string frame = dir + "/frame_vemo.png";
    if (!writePng(renderDefaultVideoFrame(0), frame)) {
        std::fprintf(stderr, "cannot write %s\n", frame.c_str());
        return 1;
    }
    std::printf("%s\n", frame.c_str());
    if (writeDotBoardImage(dir) < 0 || writeLineGridImage(dir) < 0) return 1;
    return makeBoardData(dir + "/multi");
}

int main(int argc, char **argv)
{
    if (argc == 3) {
        std::string mode = argv[1], dir = argv[2];
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (!ec) {
            if (mode == "data") return makeData(dir);
            if (mode == "video")
                return writeVideo(dir, kDefaultVideoFrames, renderDefaultVideoFrame);
            if (mode == "pair-video")
                return writeVideo(dir, kPairVideoFrames, renderPairVideoFrame);
            if (mode == "orbit-video")
                return writeVideo(dir, kOrbitVideoFrames, renderOrbitVideoFrame);
            if (mode == "board-video")
                return writeVideo(dir, kBoardVideoFrames, renderBoardVideoFrame);
        }
    }
    std::fprintf(stderr, "usage: %s data|video|pair-video|orbit-video|board-video <dir>\n",
                 argv[0]);
    return 2;
}
