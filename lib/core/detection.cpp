// Marker detection: labeling, candidate squares, edge lines and identification
// of one frame, with a short history that steadies identifications and keeps
// reporting a lost marker for two more frames.
#include "detection_internal.h"

namespace {

const int kAreaMax = 100000;
const int kAreaMin = 70;
const double kCornerFactor = 1.0;
const double kMinConfidence = 0.5;
// An entry is stored at age 1 and aged before each later store, so it survives at ages 2 and 3 and
// is dropped on reaching 4. Those two survivals are the frames in which a lost marker is still
// reported.
const int kHistoryAgeLimit = 4;

// Labeling and candidate search of one frame; fills mvLastCandidates and
// mvLastMarkerNum. Returns false when labeling fails.
bool findCandidates(const unsigned char *image, int thresh, bool stereo, int side)
{
    int label_num = 0;
    int *area = nullptr;
    double *pos = nullptr;
    int *clip = nullptr;
    int *label_ref = nullptr;
    // Labeling only reads the frame.
    unsigned char *frame = const_cast<unsigned char *>(image);
    int16_t *limage;
    if (stereo) {
        limage = mvsLabeling(frame, thresh, &label_num, &area, &pos, &clip, &label_ref, side);
    } else {
        limage = mvLabeling(frame, thresh, &label_num, &area, &pos, &clip, &label_ref);
    }
    // On failure the candidate globals keep the values of the previous call.
    if (limage == nullptr) return false;
    int candidate_num = 0;
    mvLastCandidates = mvDetectMarker2(limage, label_num, label_ref, area, pos, clip, kAreaMax,
                                       kAreaMin, kCornerFactor, &candidate_num);
    mvLastMarkerNum = candidate_num;
    // Kept apart from mvLastMarkerNum, which identification receives by pointer and the history
    // update can raise.
    mvLastCandidateNum = candidate_num;
    return true;
}

void applyConfidenceRule(MVMarkerInfo *records, int n)
{
    for (int i = 0; i < n; i++) {
        // A confidence of exactly 0.5 keeps its id. The record itself stays in the list; only its
        // id is cleared.
        if (records[i].cf < kMinConfidence) records[i].id = -1;
    }
}

int detect(const unsigned char *image, int thresh, MVMarkerInfo **marker_info, int *marker_num,
           bool stereo, int side, bool with_history)
{
    *marker_num = 0;
    // A failed frame returns with a count of 0, leaves *marker_info unwritten and does not age the
    // history.
    if (!findCandidates(image, thresh, stereo, side)) return -1;
    MVMarkerInfo *records = stereo
                                ? mvsGetMarkerInfo(image, mvLastCandidates, &mvLastMarkerNum, side)
                                : mvGetMarkerInfo(image, mvLastCandidates, &mvLastMarkerNum);

    if (with_history && !stereo) {
        // The order matters. Carrying over first lets a weak record inherit a confidence that
        // passes the rule: cf 0.4 matched to an entry of 0.8 becomes 0.8 and keeps the entry's id.
        // Storing comes last, so that ids the rule cleared never enter the history.
        mvHistoryCarryOver(mvMarkerHistory, mvMarkerHistoryNum, records, mvLastMarkerNum);
        applyConfidenceRule(records, mvLastMarkerNum);
        mvHistoryUpdate(mvMarkerHistory, &mvMarkerHistoryNum, records, &mvLastMarkerNum);
    } else if (with_history) {
        // One history per image of the pair.
        int h = side ? 1 : 0;
        mvHistoryCarryOver(mvsMarkerHistory[h], mvsMarkerHistoryNum[h], records, mvLastMarkerNum);
        applyConfidenceRule(records, mvLastMarkerNum);
        mvsHistoryStore(mvsMarkerHistory[h], &mvsMarkerHistoryNum[h], records, mvLastMarkerNum);
    } else {
        applyConfidenceRule(records, mvLastMarkerNum);
    }

    *marker_num = mvLastMarkerNum;
    *marker_info = records;
    return 0;
}

} // namespace

extern "C" {

MVTrackedMarker mvMarkerHistory[MV_MAX_HISTORY];
int mvMarkerHistoryNum;
MVTrackedMarker mvsMarkerHistory[2][MV_MAX_HISTORY];
int mvsMarkerHistoryNum[2];
MVMarkerInfo2 *mvLastCandidates;
int mvLastMarkerNum;
int mvLastCandidateNum;

int mvHistoryMatch(const MVMarkerInfo *h, const MVMarkerInfo *m, double *dist)
{
    double ratio = (double)h->area / m->area;
    // A zero m->area gives an infinite or NaN ratio, which this negated test rejects before the
    // division by that area below. With areas 1000 and 800 the ratio is 1.25 and passes.
    if (!(ratio >= 0.7 && ratio <= 1.43)) return 0;
    double dx = m->pos[0] - h->pos[0];
    double dy = m->pos[1] - h->pos[1];
    double d = (dx * dx + dy * dy) / m->area;
    // For an area of 800, a shift of (12, 12) gives 288 / 800 = 0.36 and matches, while (12, 16)
    // gives exactly 0.5 and does not.
    if (!(d < 0.5)) return 0;
    if (dist != nullptr) *dist = d;
    return 1;
}

void mvHistoryCarryOver(const MVTrackedMarker *history, int history_num, MVMarkerInfo *records,
                        int record_num)
{
    for (int hi = 0; hi < history_num; hi++) {
        const MVMarkerInfo *h = &history[hi].info;
        int best = -1;
        double best_d = 0.0;
        for (int i = 0; i < record_num; i++) {
            double d;
            if (!mvHistoryMatch(h, &records[i], &d)) continue;
            // The first match is taken whatever its distance; after that only a strictly nearer
            // one replaces it, so ties go to the earlier record.
            if (best < 0 || d < best_d) {
                best = i;
                best_d = d;
            }
        }
        if (best < 0) continue;
        MVMarkerInfo *m = &records[best];
        // A record at least as sure as the entry keeps its own identification. When several
        // entries choose the same record, a later one must beat the confidence already raised
        // here.
        if (!(m->cf < h->cf)) continue;
        m->cf = h->cf;
        m->id = h->id;
        // The turn of the corner list that lines the corners up with the old ones.
        int turn = -1;
        // Also an upper limit: if no turn has a squared distance sum below it, turn stays -1 and
        // dir becomes -1.
        double min_sum = 1e8;
        for (int r = 0; r < 4; r++) {
            double sum = 0.0;
            for (int k = 0; k < 4; k++) {
                double dx = h->vertex[k][0] - m->vertex[(r + k) % 4][0];
                double dy = h->vertex[k][1] - m->vertex[(r + k) % 4][1];
                sum += dx * dx + dy * dy;
            }
            if (sum < min_sum) {
                min_sum = sum;
                turn = r;
            }
        }
        // A turn of r means old corner k is now at index r + k. With old dir 0 and turn 1 the
        // result is (0 - 1 + 4) % 4 = 3; adding 4 keeps the remainder from going negative.
        m->dir = turn < 0 ? -1 : (h->dir - turn + 4) % 4;
    }
}

void mvHistoryUpdate(MVTrackedMarker *history, int *history_num, MVMarkerInfo *records,
                     int *record_num)
{
    // Ageing.
    int kept = 0;
    for (int i = 0; i < *history_num; i++) {
        history[i].age++;
        // Compacts in place: kept never exceeds i, so no unread entry is overwritten.
        if (history[i].age < kHistoryAgeLimit) history[kept++] = history[i];
    }
    *history_num = kept;

    // Storing; a full history takes no new markers.
    int frame_num = *record_num;
    for (int i = 0; i < frame_num; i++) {
        if (records[i].id < 0) continue;
        int e = 0;
        while (e < *history_num && history[e].info.id != records[i].id) e++;
        if (e == *history_num) {
            // Goes on rather than stopping, since a later record may still refresh an id the full
            // history already holds.
            if (*history_num >= MV_MAX_HISTORY) continue;
            (*history_num)++;
        }
        // Records sharing an id share one entry, and the last of them wins.
        history[e].info = records[i];
        history[e].age = 1;
    }

    // Re-reporting of markers not seen at their place now, while the array has room.
    for (int e = 0; e < *history_num && *record_num < MV_MAX_MARKERS; e++) {
        bool seen = false;
        // Compares place and size, not id. The bound includes records appended by this loop, so
        // two entries at the same place are not both reported. Appending after the store keeps
        // re-reported markers from being refreshed to age 1, which would stop them from expiring.
        for (int i = 0; i < *record_num && !seen; i++) {
            seen = mvHistoryMatch(&history[e].info, &records[i], nullptr) != 0;
        }
        if (!seen) records[(*record_num)++] = history[e].info;
    }
}

void mvsHistoryStore(MVTrackedMarker *history, int *history_num, const MVMarkerInfo *records,
                     int record_num)
{
    // Refilling from zero means a frame without identified records empties the history. Unlike the
    // ageing update, records with equal ids each take an entry.
    int num = 0;
    for (int i = 0; i < record_num && num < MV_MAX_HISTORY; i++) {
        if (records[i].id < 0) continue;
        history[num].info = records[i];
        history[num].age = 1;
        num++;
    }
    *history_num = num;
}

MV_API int mvDetectMarker(const unsigned char *image, int thresh, MVMarkerInfo **marker_info,
                          int *marker_num)
{
    // The side argument has no effect when stereo is false.
    return detect(image, thresh, marker_info, marker_num, false, 1, true);
}

MV_API int mvDetectMarkerLite(const unsigned char *image, int thresh, MVMarkerInfo **marker_info,
                              int *marker_num)
{
    // Without history the stored entries are neither read nor aged, so calls to this form do not
    // shorten how long a lost marker is reported by mvDetectMarker.
    return detect(image, thresh, marker_info, marker_num, false, 1, false);
}

MV_API int mvsDetectMarker(const unsigned char *image, int thresh, MVMarkerInfo **marker_info,
                           int *marker_num, int side)
{
    return detect(image, thresh, marker_info, marker_num, true, side, true);
}

MV_API int mvsDetectMarkerLite(const unsigned char *image, int thresh, MVMarkerInfo **marker_info,
                               int *marker_num, int side)
{
    return detect(image, thresh, marker_info, marker_num, true, side, false);
}

} // extern "C"
