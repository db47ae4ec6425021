// Parts of the multi-marker library that meet across its sources (and its tests).
#ifndef MV_MULTI_MULTI_INTERNAL_H
#define MV_MULTI_MULTI_INTERNAL_H

#include <MV/multi.h>

#include <stdio.h>
#include <stdlib.h>

#ifdef __cplusplus
extern "C" {
#endif

// The library's answer to an allocation it cannot do without: "malloc
// error!!" on standard output and the end of the process with code 1.
[[noreturn]] static inline void mvMultiMallocErrorExit(void)
{
    printf("malloc error!!\n");
    exit(1);
}

// size bytes from the heap (at least one), or the end of the process.
static inline void *mvMultiMalloc(size_t size)
{
    void *p = malloc(size > 0 ? size : 1);
    if (p == nullptr) mvMultiMallocErrorExit();
    return p;
}

// Corner k (0 to 3) of a marker in its own plane Z = 0: (cx - w/2, cy + w/2),
// (cx + w/2, cy + w/2), (cx + w/2, cy - w/2), (cx - w/2, cy - w/2).
static inline void mvMultiMarkerCorner(const MVMultiMarker *m, int k, double *x, double *y)
{
    const double h = m->width / 2.0;
    *x = m->center[0] + ((k == 0 || k == 3) ? -h : h);
    *y = m->center[1] + (k < 2 ? h : -h);
}

// Where one configured marker should appear, predicted from the previous pose.
typedef struct {
    double proj[4][2]; // corners 0..3 in ideal image coordinates
    double limit;      // largest accepted sum of squared corner distances
    double best;       // that sum for the accepted match
    int32_t match;     // index of the matched detection, -1 for none
    int32_t dir;       // predicted corner k lies on detected vertex (dir + k) % 4
} MVMultiPrediction;

// The next line of the file that is not a comment ("#" first) or empty, in
// pieces of at most size - 1 characters; NULL at the end of the file.
char *mvMultiNextLine(char *buf, int size, FILE *fp);

// Corrects id, dir and cf of the detections from the markers' positions
// predicted by config->trans. Returns 0 when it relabelled, -1 when it changed
// nothing.
int mvMultiRelabelMarkers(MVMarkerInfo *marker_info, int marker_num, MVMultiConfig *config);

#ifdef __cplusplus
}
#endif

#endif
