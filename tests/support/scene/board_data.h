// The marker board that ships with the board tracker (Data/multi/): six
// markers on one A4 sheet, their pictures, the configuration file that
// describes them, and rendered views of the board.
//
// Board coordinates, in millimetres: origin at the centre of the sheet, X to
// the right and Y up as the printed sheet is read, Z out of the paper towards
// the viewer. Every marker lies in the sheet's plane, upright (its own axes
// are the board's), with the picture's top row towards +Y. With the pose
// facingPose(0, 0, 0, ...) the board faces the camera upright.
#ifndef MV_TESTS_BOARD_DATA_H
#define MV_TESTS_BOARD_DATA_H

#include "frame_render.h"

#include <MV/param.h>

#include <string>

namespace mvtest {

constexpr int kBoardMarkers = 6;
// Side of each marker's black square.
constexpr double kBoardMarkerSide = 60.0;
// Distances between the centres of neighbouring markers, along X and Y.
constexpr double kBoardSpacingX = 90.0;
constexpr double kBoardSpacingY = 90.0;
// The sheet: A4 landscape.
constexpr double kBoardSheetWidth = 297.0;
constexpr double kBoardSheetHeight = 210.0;

struct BoardMarker {
    const char *name; // pattern file Data/multi/patt.<name>
    double x, y;      // centre on the board
};
// Markers 0 to 2 form the top row from left to right, 3 to 5 the bottom row.
const BoardMarker &boardMarker(int i);
Picture boardPicture(int i);
// Pose of marker i on the board (marker coordinates into board coordinates).
void boardMarkerTrans(int i, double trans[3][4]);

// The configuration file of the board, naming the pattern files
// <pattern_dir>patt.<name> (the shipped file: pattern_dir "Data/multi/").
std::string boardConfigText(const std::string &pattern_dir);

// Bit i of a hidden mask hides marker i under a loose sheet of paper.
struct BoardView {
    MarkerCorners corners[kBoardMarkers]; // every marker, hidden or not
};
// Draws the sheet with its markers at the board pose `board` (board
// coordinates into camera coordinates) through the camera `cam`, then the
// covering sheets of the hidden markers.
BoardView renderBoard(Frame &frame, const MVParam &cam, const double board[3][4],
                      unsigned hidden = 0u);

// The board video: kBoardVideoFrames frames at 640x480 through the sample
// camera, the board moving and turning, its side columns passing out of view.
constexpr int kBoardVideoFrames = 120;
void boardVideoPose(int i, double board[3][4]);
Frame renderBoardVideoFrame(int i);

// The printed sheet without its text: kBoardSheetWidth x kBoardSheetHeight
// millimetres at px_per_mm pixels per millimetre, the markers placed exactly.
Frame renderFlatBoard(int px_per_mm);

} // namespace mvtest

#endif
