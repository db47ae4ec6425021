/*
 * Renders the flat dot board at 300 / 25.4, about 11.8, pixels per millimetre and saves it as a
 * PNG, reporting the path or the failure.
 */
#include "dot_board_sheet.h"

#include "dot_board.h"

#include <cstdio>

int writeDotBoardImage(const std::string &dir)
{
    mvtest::DotBoard board;
    board.spacing = kSheetDotSpacing;
    board.radius = 8.0;
    const std::string path = dir + "/dot_board.png";
    if (!mvtest::writePng(mvtest::renderFlatDotBoard(board, 300.0 / 25.4, 15.0), path)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return -1;
    }
    std::printf("%s\n", path.c_str());
    return 0;
}
