// Pieces of the data generator that its sources share.
#ifndef MV_DATAGEN_DATAGEN_H
#define MV_DATAGEN_DATAGEN_H

#include "frame_render.h"

#include <string>

// Writes the pattern file of the marker with this picture, sampled with the
// library's own pattern writer from a frontal rendered view. Prints the path;
// returns 0, or -1 after a message on standard error.
int savePattern(const mvtest::Picture &picture, const std::string &path);

// The marker board: <dir>/marker.dat, its six pattern files and board.png,
// the sheet without its text at 10 pixels per millimetre.
int makeBoardData(const std::string &dir);

#endif
