// Pattern files for tests: the text layout that the pattern store reads, and
// the four orientation samples of a marker in a frame.
#ifndef MV_TESTS_PATTERN_FILES_H
#define MV_TESTS_PATTERN_FILES_H

#include <string>
#include <vector>

namespace mvtest {

// Values of one pattern file: orientation o, plane p, row r, column c at
// index ((o * 3 + p) * 16 + r) * 16 + c.
constexpr int kPatternValues = 4 * 3 * 16 * 16;
inline int patternIndex(int o, int p, int r, int c)
{
    return ((o * 3 + p) * 16 + r) * 16 + c;
}

// Writes the values in the usual layout: per orientation three planes of 16
// lines of 16 "%4d" values, then an empty line. Returns false on a write error.
bool writePatternFile(const std::string &path, const std::vector<int> &values);

// The text of a pattern file with one value a line: values wider than "%4d"
// need a separator of their own.
std::string patternText(const std::vector<int> &values);

// Values whose inverted forms are INT_MAX and -2147483392 in turn: the mean of
// each orientation is 127, its templates lie near +-2^31 and the sums of their
// squares pass 2^63.
std::vector<int> valuesNearIntLimits();

// Samples a marker whose corners are the observed frame points corners[0..3]
// (in detection order) in the four file orientations, with mvGetPatt, into
// pattern-file values. The frame has the installed size (mvImXsize x mvImYsize).
std::vector<int> samplePatternValues(const unsigned char *frame, const int corners[4][2]);

} // namespace mvtest

#endif
