// The printable board of the dot-grid calibrations.
#ifndef MV_DATAGEN_DOT_BOARD_SHEET_H
#define MV_DATAGEN_DOT_BOARD_SHEET_H

#include <string>

// Distance between neighbouring dot centres on the printed board, in millimetres.
constexpr double kSheetDotSpacing = 40.0;

// Writes the 6 x 4 dot board at 300 dpi as <dir>/dot_board.png (dots 16 mm
// across, 40 mm apart, 15 mm of paper beyond the outer dots); 0, or -1.
int writeDotBoardImage(const std::string &dir);

#endif
