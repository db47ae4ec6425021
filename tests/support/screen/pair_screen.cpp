/*
 * Renders a sheet carrying two markers and checks the marker-to-marker relations that a program
 * prints about it. One table of kanji positions drives both sides: pairFramePoses turns it into
 * camera poses for drawing, pairFrameRelation into the expected answer. Printed text is parsed
 * into relations, each is matched to its nearest frame, and the errors are gathered in a summary
 * that relationFaults turns into a message.
 */
#include "pair_screen.h"

#include "sample_data.h"
#include "sample_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace mvtest {

namespace {

const double kPi = 3.14159265358979323846;

// Where the kanji marker sits on the sheet in each frame: x, y and turn
// (degrees); the vemo marker sits at (-90, 0) unturned.
const double kKanjiOnSheet[kPairFrames][3] = {{90.0, 0.0, 0.0},
                                              {100.0, 12.0, 12.0},
                                              {85.0, 20.0, -10.0},
                                              {98.0, -10.0, 22.0}};

void planePose(double deg, double x, double y, double out[3][4])
{
    const double c = std::cos(deg * kPi / 180.0), s = std::sin(deg * kPi / 180.0);
    const double m[3][4] = {{c, -s, 0.0, x}, {s, c, 0.0, y}, {0.0, 0.0, 1.0, 0.0}};
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 4; i++) out[j][i] = m[j][i];
}

// Product of two poses whose missing fourth rows count as 0 0 0 1: b is applied first, then a.
// That implied 1 is why a's translation is added in column 3 alone.
void compose(const double a[3][4], const double b[3][4], double out[3][4])
{
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 4; i++)
            out[j][i] = a[j][0] * b[0][i] + a[j][1] * b[1][i] + a[j][2] * b[2][i] +
                        (i == 3 ? a[j][3] : 0.0);
}

// Four numbers are not enough: the line is printed again in the expected format and must match to
// the character, including padding and the trailing space. "1 2 3 4" therefore parses but is
// rejected. v may be overwritten even when the result is false.
bool isRelationLine(const std::string &line, double v[4])
{
    if (std::sscanf(line.c_str(), "%lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3]) != 4) return false;
    char form[64];
    std::snprintf(form, sizeof form, "%8.4f %8.4f %8.4f %8.4f ", v[0], v[1], v[2], v[3]);
    return line == form;
}

} // namespace

void pairFramePoses(int i, double vemo[3][4], double kanji[3][4])
{
    double sheet[3][4], on_sheet[3][4];
    // The sheet moves with i, but both markers are composed with the same sheet pose, so their
    // relation does not depend on it.
    facingPose(-25.0 + 2.0 * i, 5.0 - 2.0 * i, 8.0, 5.0 * i, -10.0, 450.0 + 5.0 * i, sheet);
    planePose(0.0, -90.0, 0.0, on_sheet);
    compose(sheet, on_sheet, vemo);
    const double *k = kKanjiOnSheet[i];
    planePose(k[2], k[0], k[1], on_sheet);
    compose(sheet, on_sheet, kanji);
}

void pairFrameRelation(int i, double relation[3][4])
{
    const double *k = kKanjiOnSheet[i];
    // The kanji pose in the vemo marker's coordinates. The vemo marker is unturned at (-90, 0), so
    // undoing its pose just adds 90 to x: frame 1 gives (190, 12) with a turn of 12 degrees.
    planePose(k[2], k[0] + 90.0, k[1], relation);
}

Frame pairFrame(int i, bool with_vemo, bool with_kanji)
{
    static const Picture vemo = vemoPicture();
    static const Picture kanji = kanjiPicture();
    Frame frame = plainBackground();
    double tv[3][4], tk[3][4];
    pairFramePoses(i, tv, tk);
    if (with_vemo) renderSampleMarker(frame, vemo, tv);
    if (with_kanji) renderSampleMarker(frame, kanji, tk);
    // Stamped after the markers, so that neither is drawn over the code.
    stampFrameCode(frame, i);
    return frame;
}

std::vector<Relation> printedRelations(const std::string &out, bool *well_formed)
{
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);

    std::vector<Relation> found;
    *well_formed = true;
    for (size_t n = 0; n < lines.size(); n++) {
        Relation r;
        if (!isRelationLine(lines[n], r.m[0])) continue;
        // A block is three rows and two empty lines. The size test comes first because it keeps
        // the later indices in range; a block cut off at the end of the output therefore counts as
        // malformed.
        const bool block = n + 4 < lines.size() && isRelationLine(lines[n + 1], r.m[1]) &&
                           isRelationLine(lines[n + 2], r.m[2]) && lines[n + 3].empty() &&
                           lines[n + 4].empty();
        if (!block) {
            *well_formed = false;
            continue;
        }
        found.push_back(r);
        // With the loop's own step this passes all five lines. After a broken block the scan moves
        // on by one line instead, so a good block right behind it is still found.
        n += 4;
    }
    return found;
}

bool waitForRelations(Program &prog, int count, double seconds)
{
    // well_formed is ignored here because the output may stop in the middle of a block while the
    // program is still printing. Such a block counts once its two empty lines have arrived.
    return prog.waitForOutputWhere(
        [count](const std::string &out) {
            bool well_formed;
            return static_cast<int>(printedRelations(out, &well_formed).size()) >= count;
        },
        seconds);
}

void relationError(const double got[3][4], const double want[3][4], double *translation,
                   double *rotation_deg)
{
    double d2 = 0.0, trace = 0.0;
    for (int j = 0; j < 3; j++) {
        d2 += (got[j][3] - want[j][3]) * (got[j][3] - want[j][3]);
        // A rotation by angle a has trace 1 + 2 cos a, from which the angle is recovered below.
        // The clamp there matters: entries rounded to four decimals can push the cosine just past
        // 1, where acos gives NaN.
        for (int k = 0; k < 3; k++) trace += got[k][j] * want[k][j]; // trace of got^T want
    }
    *translation = std::sqrt(d2);
    *rotation_deg = std::acos(std::clamp((trace - 1.0) / 2.0, -1.0, 1.0)) * 180.0 / kPi;
}

int nearestPairFrame(const double got[3][4])
{
    int best = -1;
    double best_d = 0.0;
    for (int i = 0; i < kPairFrames; i++) {
        double want[3][4], t, r;
        pairFrameRelation(i, want);
        relationError(got, want, &t, &r);
        // Translation alone decides, and a tie keeps the earlier frame. The closest two expected
        // positions, (180, 0) and (188, -10), are about 12.8 apart, so a relation less than 6.4
        // from its own frame is matched to it.
        if (best < 0 || t < best_d) {
            best = i;
            best_d = t;
        }
    }
    return best;
}

RelationSummary summarizeRelations(const std::string &out)
{
    RelationSummary sum;
    std::vector<Relation> found = printedRelations(out, &sum.well_formed);
    sum.count = static_cast<int>(found.size());
    int last = -1;
    for (const Relation &r : found) {
        const int k = nearestPairFrame(r.m);
        // The first relation may show any frame; after that each must follow its predecessor, with
        // frame 0 after the last. A repeated frame counts as out of turn too. Counting goes on
        // from the frame just seen, so one skip adds one fault.
        if (last >= 0 && k != (last + 1) % kPairFrames) sum.out_of_turn++;
        last = k;
        double want[3][4], t, rot;
        pairFrameRelation(k, want);
        relationError(r.m, want, &t, &rot);
        sum.max_translation = std::max(sum.max_translation, t);
        sum.max_rotation_deg = std::max(sum.max_rotation_deg, rot);
        // The means build up as shares of the known count, so empty output leaves the loop
        // unentered and nothing is divided by zero.
        sum.mean_translation += t / sum.count;
        sum.mean_rotation_deg += rot / sum.count;
    }
    return sum;
}

std::string relationFaults(const RelationSummary &sum, int min_count)
{
    std::string faults;
    if (sum.count < min_count) faults += "only " + std::to_string(sum.count) + " relations; ";
    if (!sum.well_formed) faults += "a relation line outside a block; ";
    if (sum.out_of_turn) faults += std::to_string(sum.out_of_turn) + " relations out of turn; ";
    // The limit stays below the 6.4 within which nearestPairFrame is sure to pick the right frame;
    // raising it, or moving the table's positions closer together, would break that.
    if (sum.max_translation >= 6.0)
        faults += "translation off by " + std::to_string(sum.max_translation) + "; ";
    if (sum.max_rotation_deg >= 2.5)
        faults += "rotation off by " + std::to_string(sum.max_rotation_deg) + " degrees; ";
    // An empty string means that the summary passed.
    return faults;
}

} // namespace mvtest
