// Relabelling by prediction: where the previous object pose puts each
// configured marker, the detection found there takes that marker's id and
// orientation. This mends misidentified and turned markers while the object
// moves smoothly, and only goes ahead when the detections mostly agree.
#include "multi_internal.h"

#include <MV/param.h>
#include <MV/util.h>

#include <cstdlib>

namespace {

// Matches detections to predicted marker outlines in two passes. The first fills a temporary table
// with each marker's projected corners and nearest acceptable detection, leaving the detections
// untouched, and counts how many labels agree. Only if the vote passes does the second pass
// rewrite the detections. The prediction relies on config->trans holding a usable pose and on the
// global mvParam camera matrix.
const double kLowConfidence = 0.7;

void predict(MVMultiConfig *config, int i, MVMultiPrediction *p)
{
    MVMultiMarker *m = &config->marker[i];
    double wtrans[3][4];
    mvUtilMatMul(config->trans, m->trans, wtrans);
    const double(*mat)[4] = mvParam.mat;
    double minx = 0, maxx = 0, miny = 0, maxy = 0;
    for (int k = 0; k < 4; k++) {
        double x, y;
        mvMultiMarkerCorner(m, k, &x, &y);
        double c[3];
        for (int r = 0; r < 3; r++) c[r] = wtrans[r][0] * x + wtrans[r][1] * y + wtrans[r][3];
        double hx = mat[0][0] * c[0] + mat[0][1] * c[1] + mat[0][2] * c[2] + mat[0][3];
        double hy = mat[1][0] * c[0] + mat[1][1] * c[1] + mat[1][2] * c[2] + mat[1][3];
        double h = mat[2][0] * c[0] + mat[2][1] * c[1] + mat[2][2] * c[2] + mat[2][3];
        p->proj[k][0] = hx / h;
        p->proj[k][1] = hy / h;
        if (k == 0 || p->proj[k][0] < minx) minx = p->proj[k][0];
        if (k == 0 || p->proj[k][0] > maxx) maxx = p->proj[k][0];
        if (k == 0 || p->proj[k][1] < miny) miny = p->proj[k][1];
        if (k == 0 || p->proj[k][1] > maxy) maxy = p->proj[k][1];
    }
    // Half the area of the bounding box, each side enlarged by one: a 99 by 99 outline allows a
    // sum below 5000, so the tolerance grows with the marker's apparent size.
    p->limit = (maxx - minx + 1.0) * (maxy - miny + 1.0) / 2.0;
}

// Smallest sum of squared corner distances over the four rotations.
double bestRotation(const MVMultiPrediction *p, const MVMarkerInfo *d, int *rot)
{
    double best = 0.0;
    for (int r = 0; r < 4; r++) {
        double sum = 0.0;
        for (int k = 0; k < 4; k++) {
            double dx = p->proj[k][0] - d->vertex[(r + k) % 4][0];
            double dy = p->proj[k][1] - d->vertex[(r + k) % 4][1];
            sum += dx * dx + dy * dy;
        }
        if (r == 0 || sum < best) {
            best = sum;
            *rot = r;
        }
    }
    return best;
}

} // namespace

extern "C" {

int mvMultiRelabelMarkers(MVMarkerInfo *marker_info, int marker_num, MVMultiConfig *config)
{
    int n = config->marker_num;
    MVMultiPrediction *pred = (MVMultiPrediction *)mvMultiMalloc(sizeof(MVMultiPrediction) * n);
    for (int i = 0; i < n; i++) predict(config, i, &pred[i]);

    int agree = 0, disagree = 0;
    for (int i = 0; i < n; i++) {
        int patt_id = config->marker[i].patt_id;
        double best = pred[i].limit;
        int match = -1, match_dir = 0;
        for (int j = 0; j < marker_num; j++) {
            const MVMarkerInfo *d = &marker_info[j];
            // A detection confidently labelled as another pattern is left out; unlabelled and
            // doubtful ones may still match.
            if (d->id != -1 && d->id != patt_id && d->cf > kLowConfidence) continue;
            int r = 0;
            double sum = bestRotation(&pred[i], d, &r);
            if (sum < best) {
                best = sum;
                match = j;
                match_dir = r;
            }
        }
        pred[i].match = match;
        // dir and best stay unset without a match, so match must be checked before they are read.
        if (match < 0) continue;
        pred[i].dir = match_dir;
        pred[i].best = best;
        if (marker_info[match].id == patt_id) agree++;
        else if (marker_info[match].id != -1) disagree++;
    }
    // A tie also stops here, including 0 to 0 when nothing matched. Unlabelled matches count for
    // neither side.
    if (disagree >= agree) {
        std::free(pred);
        return -1;
    }

    for (int i = 0; i < n; i++) {
        int patt_id = config->marker[i].patt_id;
        // Old holders of the pattern lose it first, so a misplaced label cannot compete with the
        // match.
        for (int j = 0; j < marker_num; j++)
            if (marker_info[j].id == patt_id) marker_info[j].id = -1;
        if (pred[i].match < 0) continue;
        MVMarkerInfo *d = &marker_info[pred[i].match];
        d->id = patt_id;
        // Inverts the rotation to the convention of the pose code, which reads vertex (4 - dir +
        // k) % 4: rotation 1 is stored as 3, and corner 0 then reads vertex 1.
        d->dir = (4 - pred[i].dir) % 4;
        d->cf = 1.0;
    }
    std::free(pred);
    return 0;
}

} // extern "C"
