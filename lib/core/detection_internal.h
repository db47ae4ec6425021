// Marker detection with frame history: internal interface.
#ifndef MV_CORE_DETECTION_INTERNAL_H
#define MV_CORE_DETECTION_INTERNAL_H

#include <MV/mv.h>

// One history entry: a marker identified in an earlier frame.
typedef struct {
    MVMarkerInfo info;
    int32_t age; // 1 when stored or refreshed, +1 per later full detection
} MVTrackedMarker;

#define MV_MAX_HISTORY 30

extern "C" {
// History of mvDetectMarker.
extern MVTrackedMarker mvMarkerHistory[MV_MAX_HISTORY];
extern int mvMarkerHistoryNum;
// Histories of mvsDetectMarker: [0] right image, [1] left image.
extern MVTrackedMarker mvsMarkerHistory[2][MV_MAX_HISTORY];
extern int mvsMarkerHistoryNum[2];
// Candidates of the latest detection call and the number of records it handed out.
extern MVMarkerInfo2 *mvLastCandidates;
extern int mvLastMarkerNum;
// Number of candidates the latest detection call found: the entries of
// mvLastCandidates beyond it are left over from earlier frames.
extern int mvLastCandidateNum;

// Whether history entry h and record m are the same marker: area ratio
// h/m within [0.7, 1.43] and centre distance squared over m's area below 0.5.
// *dist receives that scaled distance when they match.
int mvHistoryMatch(const MVMarkerInfo *h, const MVMarkerInfo *m, double *dist);
// Gives records of this frame that were identified less surely than the
// matching history entry the entry's id, cf and (corner-turned) dir.
void mvHistoryCarryOver(const MVTrackedMarker *history, int history_num, MVMarkerInfo *records,
                        int record_num);
// Ages the history, stores the identified records and appends the records of
// entries that no record matches; record_num is the number of records in and out
// (never above MV_MAX_MARKERS).
void mvHistoryUpdate(MVTrackedMarker *history, int *history_num, MVMarkerInfo *records,
                     int *record_num);
// The stereo form of the update: the history becomes exactly the identified
// records of this frame (the first MV_MAX_HISTORY of them), each of age 1; the
// records are left as they are.
void mvsHistoryStore(MVTrackedMarker *history, int *history_num, const MVMarkerInfo *records,
                     int record_num);
}

#endif
