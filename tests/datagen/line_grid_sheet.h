// The printable line grid of the line-grid camera calibration.
#ifndef MV_DATAGEN_LINE_GRID_SHEET_H
#define MV_DATAGEN_LINE_GRID_SHEET_H

#include <string>

// Writes the grid as printed, lineboard's defaults (7 horizontal and 9
// vertical lines, 40 mm apart) on its paper, at 300 dpi as
// <dir>/line_grid.png; 0, or -1.
int writeLineGridImage(const std::string &dir);

#endif
