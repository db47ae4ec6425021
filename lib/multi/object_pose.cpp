// Pose of a multi-marker object. Each configured marker is first fitted on its
// own, which both tells which markers are trustworthy in this frame and gives
// a seed; then one pose is fitted to the corners of all of them at once. The
// previous frame's pose is tried first: while the object moves smoothly it is
// the better start and saves the seed fit.
#include "multi_internal.h"

#include <MV/util.h>

#include <cstdlib>
#include <cstring>

namespace {

const double kMinConfidence = 0.7;
const double kMarkerErrorLimit = 2.0;
const double kGoodFit = 10.0;
const double kPrevFitLimit = 20.0;

// The detection of the marker's pattern with the highest confidence (the
// earliest among equals), -1 when none reaches kMinConfidence.
int chooseDetection(const MVMarkerInfo *marker_info, int marker_num, int patt_id)
{
    int k = -1;
    for (int j = 0; j < marker_num; j++) {
        if (marker_info[j].id != patt_id || marker_info[j].cf < kMinConfidence) continue;
        if (k == -1 || marker_info[j].cf > marker_info[k].cf) k = j;
    }
    return k;
}

void copyRotation(double trans[3][4], double rot[3][3])
{
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) rot[i][j] = trans[i][j];
}

// The joint fit from the rotation of `start`, tried a second time from the
// first try's rotation when the first is not good.
double fitObject(double start[3][4], double (*pos2d)[2], double (*pos3d)[3], int num,
                 double result[3][4])
{
    double rot[3][3];
    copyRotation(start, rot);
    double err = mvGetTransMat4(rot, pos2d, pos3d, num, result);
    if (err >= kGoodFit) err = mvGetTransMat4(rot, pos2d, pos3d, num, result);
    return err;
}

} // namespace

extern "C" {

MV_API double mvMultiGetTransMat(MVMarkerInfo *marker_info, int marker_num, MVMultiConfig *config)
{
    if (config->prev_valid) mvMultiRelabelMarkers(marker_info, marker_num, config);

    double trans1[3][4], trans2[3][4];
    int visible = 0, seed = -1, max_area = 0;
    for (int i = 0; i < config->marker_num; i++) {
        MVMultiMarker *m = &config->marker[i];
        int k = chooseDetection(marker_info, marker_num, m->patt_id);
        m->info_index = k;
        if (k < 0) continue;
        double err = mvGetTransMat(&marker_info[k], m->center, m->width, trans1);
        // A failed fit (negative error) wrote no pose: the marker is not visible.
        if (err < 0.0 || err > kMarkerErrorLimit) {
            m->info_index = -1;
            continue;
        }
        if (visible == 0 || marker_info[k].area > max_area) {
            seed = i;
            max_area = marker_info[k].area;
            std::memcpy(trans2, trans1, sizeof trans2);
        }
        visible++;
    }
    if (visible == 0) {
        config->prev_valid = 0;
        return -1.0;
    }

    const int num = visible * 4;
    double(*pos2d)[2] = (double(*)[2])mvMultiMalloc(sizeof(double[2]) * num);
    double(*pos3d)[3] = (double(*)[3])mvMultiMalloc(sizeof(double[3]) * num);
    int p = 0;
    for (int i = 0; i < config->marker_num; i++) {
        const MVMultiMarker *m = &config->marker[i];
        if (m->info_index < 0) continue;
        const MVMarkerInfo *d = &marker_info[m->info_index];
        for (int k = 0; k < 4; k++, p++) {
            const int v = (4 - d->dir + k) % 4;
            pos2d[p][0] = d->vertex[v][0];
            pos2d[p][1] = d->vertex[v][1];
            std::memcpy(pos3d[p], m->pos3d[k], sizeof pos3d[p]);
        }
    }

    double err = -1.0;
    bool prev_tried = false;
    if (config->prev_valid) {
        err = fitObject(config->trans, pos2d, pos3d, num, config->trans);
        prev_tried = true;
        if (err < kPrevFitLimit) {
            config->prev_valid = 1;
            std::free(pos3d);
            std::free(pos2d);
            return err;
        }
    }

    // The object pose the largest marker implies.
    mvUtilMatMul(trans2, config->marker[seed].inv_trans, trans1);
    double err2 = fitObject(trans1, pos2d, pos3d, num, trans2);
    if (!prev_tried || err2 < err) {
        std::memcpy(config->trans, trans2, sizeof config->trans);
        err = err2;
    }

    config->prev_valid = err < kGoodFit ? 1 : 0;
    std::free(pos3d);
    std::free(pos2d);
    return err;
}

} // extern "C"
