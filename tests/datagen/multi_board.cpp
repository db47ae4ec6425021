// The marker board of the board tracker: its configuration file, the pattern
// files of its six markers (made like those of the single markers) and the
// picture of the sheet, placed to the pixel at 10 pixels per millimetre so
// that a print at that resolution matches the configuration.
#include "datagen.h"

#include "board_data.h"

#include <cstdio>
#include <filesystem>
#include <string>

using namespace mvtest;

int makeBoardData(const std::string &dir)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "cannot make %s\n", dir.c_str());
        return 1;
    }
    for (int i = 0; i < kBoardMarkers; i++) {
        std::string path = dir + "/patt." + boardMarker(i).name;
        if (savePattern(boardPicture(i), path) < 0) return 1;
    }

    std::string config = dir + "/marker.dat";
    FILE *fp = std::fopen(config.c_str(), "w");
    const std::string text = boardConfigText("Data/multi/");
    bool ok = fp != nullptr && std::fputs(text.c_str(), fp) >= 0;
    if (fp != nullptr && std::fclose(fp) != 0) ok = false;
    if (!ok) {
        std::fprintf(stderr, "cannot write %s\n", config.c_str());
        return 1;
    }
    std::printf("%s\n", config.c_str());

    std::string sheet = dir + "/board.png";
    if (!writePng(renderFlatBoard(10), sheet)) {
        std::fprintf(stderr, "cannot write %s\n", sheet.c_str());
        return 1;
    }
    std::printf("%s\n", sheet.c_str());
    return 0;
}
