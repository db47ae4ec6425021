/*
 * Makes pattern values and turns them into text. Values travel as one flat vector indexed by
 * patternIndex, whether sampled from a frame or generated for extreme sums, and both writers
 * expect that order.
 */
#include "pattern_files.h"

#include <MV/mv.h>

#include <climits>
#include <cstdio>

namespace mvtest {

bool writePatternFile(const std::string &path, const std::vector<int> &values)
{
    // A wrong count is refused before fopen, so an existing file keeps its content.
    if (values.size() != static_cast<size_t>(kPatternValues)) return false;
    FILE *fp = std::fopen(path.c_str(), "w");
    if (fp == nullptr) return false;
    for (int o = 0; o < 4; o++) {
        for (int p = 0; p < 3; p++) {
            for (int r = 0; r < 16; r++) {
                for (int c = 0; c < 16; c++)
                    std::fprintf(fp, "%4d", values[patternIndex(o, p, r, c)]);
                std::fprintf(fp, "\n");
            }
        }
        std::fprintf(fp, "\n");
    }
    return std::fclose(fp) == 0;
}

std::string patternText(const std::vector<int> &values)
{
    std::string text;
    for (int v : values) text += std::to_string(v) + "\n";
    return text;
}

std::vector<int> valuesNearIntLimits()
{
    std::vector<int> v(kPatternValues);
    for (int i = 0; i < kPatternValues; i++) v[i] = (i + i / 768) % 2 ? INT_MAX : 255 - INT_MAX;
    // i / 768 is the orientation, so the alternation starts with the other value in each following
    // one: index 0 holds 255 - INT_MAX, index 768 holds INT_MAX. Without it the four orientations
    // would be identical.
    return v;
}

std::vector<int> samplePatternValues(const unsigned char *frame, const int corners[4][2])
{
    std::vector<int> values(kPatternValues, 0);
    for (int o = 0; o < 4; o++) {
        int xs[4], ys[4];
        // Each orientation starts one corner further on: o = 0 samples from corners 2, 3, 0, 1 and
        // o = 1 from 3, 0, 1, 2.
        const int order[4] = {(o + 2) % 4, (o + 3) % 4, o, (o + 1) % 4};
        for (int i = 0; i < 4; i++) {
            xs[i] = corners[order[i]][0];
            ys[i] = corners[order[i]][1];
        }
        const int vertex[4] = {0, 1, 2, 3};
        unsigned char patch[16][16][3] = {};
        mvGetPatt(frame, xs, ys, vertex, patch);
        for (int p = 0; p < 3; p++) {
            for (int r = 0; r < 16; r++) {
                for (int c = 0; c < 16; c++) values[patternIndex(o, p, r, c)] = patch[r][c][p];
            }
        }
    }
    return values;
}

} // namespace mvtest
