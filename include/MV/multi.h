/* Multi-marker library: several markers fixed to one rigid object, read from
 * a configuration file, and the object's pose from whichever of them are
 * visible in a frame. */
#ifndef MV_MULTI_H
#define MV_MULTI_H

#include <MV/config.h>
#include <MV/mv.h>
#include <stdint.h>

MV_BEGIN_DECLS

/* One marker of a configuration. */
typedef struct {
    int32_t patt_id;        /* pattern slot of the marker's pattern file */
    double width;           /* side of the black square */
    double center[2];       /* centre of the square in the marker's plane */
    double trans[3][4];     /* marker coordinates into object coordinates */
    double inv_trans[3][4]; /* object coordinates into marker coordinates */
    double pos3d[4][3];     /* corners 0..3 in object coordinates */
    int32_t info_index;     /* detection used by the last estimate, -1 for none */
} MVMultiMarker;

/* One configuration: the object and its markers. */
typedef struct {
    MVMultiMarker *marker; /* marker_num records, owned by the configuration */
    int32_t marker_num;
    double trans[3][4]; /* object coordinates into camera coordinates */
    int32_t prev_valid; /* 1: trans holds the last estimate and seeds the next one */
} MVMultiConfig;

/* Reads a configuration file and loads its patterns (one slot per marker).
 * Returns a new configuration (free it with mvMultiFreeConfig), or NULL when
 * the file cannot be opened, is short or malformed, its count is negative or
 * above MV_MAX_PATTERNS, or a pattern cannot be loaded; nothing of that file
 * then stays loaded. Ends the process with code 1 after "malloc error!!" when
 * the marker array cannot be allocated. trans and every info_index are left
 * unset. */
MV_API MVMultiConfig *mvMultiReadConfigFile(const char *filename);
/* Activates the configuration's patterns and forgets the previous pose. Returns 0. */
MV_API int mvMultiActivate(MVMultiConfig *config);
/* Deactivates the configuration's patterns (never detected until activated
 * again) and forgets the previous pose. Returns 0. */
MV_API int mvMultiDeactivate(MVMultiConfig *config);
/* Frees the patterns, the marker array and the record; config must not be
 * used again. Returns 0. */
MV_API int mvMultiFreeConfig(MVMultiConfig *config);

/* Pose of the object from the detections of one frame (marker_num records,
 * as detection hands them out), with the installed camera: writes
 * config->trans, config->prev_valid and every marker's info_index (the record
 * that served it, -1 for none). A marker serves only with a detection of its
 * pattern at confidence 0.7 or more whose own fit errs by at most 2.0. When a
 * previous pose exists it may correct id, dir and cf of the records. Returns
 * the fitting error (mean squared reprojection error, pixels^2), or -1.0 when
 * no configured marker is visible (trans then unchanged, prev_valid 0). Ends
 * the process with code 1 after "malloc error!!" when its work lists cannot
 * be allocated. */
MV_API double mvMultiGetTransMat(MVMarkerInfo *marker_info, int marker_num, MVMultiConfig *config);

MV_END_DECLS

#endif
