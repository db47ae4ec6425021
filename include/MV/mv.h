/* Core tracking library: marker detection, identification and pose. */
#ifndef MV_MV_H
#define MV_MV_H

#include <MV/config.h>
#include <MV/param.h>
#include <MV/matrix.h>
#include <MV/util.h>
#include <stdint.h>

MV_BEGIN_DECLS

#define MV_MAX_MARKERS 30
#define MV_MAX_CONTOUR 10000

/* One detected marker. */
typedef struct {
    int32_t area;
    int32_t id;
    int32_t dir;
    double cf;
    double pos[2];
    double line[4][3];
    double vertex[4][2];
} MVMarkerInfo;

/* One candidate square before identification. */
typedef struct {
    int32_t area;
    double pos[2];
    int32_t contour_len;
    int32_t contour_x[MV_MAX_CONTOUR];
    int32_t contour_y[MV_MAX_CONTOUR];
    int32_t vertex[5];
} MVMarkerInfo2;

/* ---- Labeling ---- */

/* ---- Candidate squares ---- */

/* ---- Edge lines and marker info ---- */

/* ---- Pattern store and pattern file ---- */

/* ---- Pattern sampling and identification ---- */

/* ---- Marker detection with frame history ---- */

/* ---- Rotation angles and angle-search refinement ---- */

/* ---- Initial rotation from edge lines ---- */

/* ---- Marker pose estimation ---- */

/* ---- Continuous pose ---- */

/* ---- Pattern file writer ---- */

MV_END_DECLS

#endif
