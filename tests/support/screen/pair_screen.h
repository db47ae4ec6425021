// What the marker-relation samples are shown and what they print: frames of
// the sample camera with the vemo and the kanji marker on one sheet, their
// true relation in each frame, and the relations read back from the output.
#ifndef MV_TESTS_PAIR_SCREEN_H
#define MV_TESTS_PAIR_SCREEN_H

#include "frame_render.h"
#include "x_session.h"

#include <string>
#include <vector>

namespace mvtest {

// Frames 0 .. kPairFrames - 1 put the kanji marker at a different place and
// turn beside the vemo marker, each a little from the one before, so that
// each printed relation tells which frame it came from.
constexpr int kPairFrames = 4;
void pairFramePoses(int i, double vemo[3][4], double kanji[3][4]);
// The pose of frame i's kanji marker in its vemo marker's coordinates.
void pairFrameRelation(int i, double relation[3][4]);
// Frame i with the markers asked for, its number stamped across the top.
Frame pairFrame(int i, bool with_vemo, bool with_kanji);

struct Relation {
    double m[3][4];
};
// The relations in a program's output: blocks of three lines of four "%8.4f "
// numbers followed by two empty lines. *well_formed is false when a line of
// that form stands anywhere else.
std::vector<Relation> printedRelations(const std::string &out, bool *well_formed);
// Waits until the program's output holds at least `count` relations; false
// after the time-out or when it ended with fewer.
bool waitForRelations(Program &prog, int count, double seconds);

// Distance between the translations, and the angle in degrees of the rotation
// that takes one rotation part to the other.
void relationError(const double got[3][4], const double want[3][4], double *translation,
                   double *rotation_deg);
// The frame whose true relation is nearest to `got` (by translation).
int nearestPairFrame(const double got[3][4]);

// The printed relations of a run on frames 0 .. kPairFrames - 1 in turn: how
// many, whether any printed line stood outside a block, how many were not of
// the frame after the one before (each judged by nearestPairFrame), and their
// errors against the true relations.
struct RelationSummary {
    int count = 0;
    bool well_formed = true;
    int out_of_turn = 0;
    double max_translation = 0.0, mean_translation = 0.0;
    double max_rotation_deg = 0.0, mean_rotation_deg = 0.0;
};
RelationSummary summarizeRelations(const std::string &out);
// What is wrong with such a run: fewer than min_count relations, a stray line,
// a relation out of turn, or one more than 6 units or 2.5 degrees from the
// truth. Empty when nothing is.
std::string relationFaults(const RelationSummary &sum, int min_count);

} // namespace mvtest

#endif
