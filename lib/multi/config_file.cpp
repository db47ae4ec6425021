// Multi-marker configuration: the text file, its reader and the lifecycle of
// a configuration's patterns. All state lives in the configuration record.
#include "multi_internal.h"

#include <MV/mv.h>
#include <MV/util.h>

#include <cstdio>
#include <cstdlib>

namespace {

// A 256-byte line holds at most 255 characters, so no word of it is longer.
const int kLineSize = 256;

// Reads the next field line and converts exactly `count` doubles from it.
bool readValues(char *buf, FILE *fp, int count, double *v)
{
    if (mvMultiNextLine(buf, kLineSize, fp) == nullptr) return false;
    int n = 0;
    switch (count) {
    case 1:
        n = std::sscanf(buf, "%lf", &v[0]);
        break;
    case 2:
        n = std::sscanf(buf, "%lf %lf", &v[0], &v[1]);
        break;
    case 4:
        n = std::sscanf(buf, "%lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3]);
        break;
    }
    return n == count;
}

void freePatterns(MVMultiMarker *marker, int loaded)
{
    for (int i = 0; i < loaded; i++) mvFreePatt(marker[i].patt_id);
}

// Corners of the marker in its plane, carried into object coordinates.
void computeCorners(MVMultiMarker *m)
{
    for (int k = 0; k < 4; k++) {
        double x, y;
        mvMultiMarkerCorner(m, k, &x, &y);
        for (int r = 0; r < 3; r++)
            m->pos3d[k][r] = m->trans[r][0] * x + m->trans[r][1] * y + m->trans[r][3];
    }
}

// One marker block; loads its pattern first. On failure *loaded tells
// whether the pattern was loaded.
bool readMarker(char *buf, FILE *fp, MVMultiMarker *m, bool *loaded)
{
    *loaded = false;
    char name[kLineSize];
    if (mvMultiNextLine(buf, kLineSize, fp) == nullptr) return false;
    if (std::sscanf(buf, "%255s", name) != 1) return false;
    m->patt_id = mvLoadPatt(name);
    if (m->patt_id < 0) return false;
    *loaded = true;

    double v[4];
    if (!readValues(buf, fp, 1, v)) return false;
    m->width = v[0];
    if (!readValues(buf, fp, 2, v)) return false;
    m->center[0] = v[0];
    m->center[1] = v[1];
    for (int r = 0; r < 3; r++) {
        if (!readValues(buf, fp, 4, v)) return false;
        for (int c = 0; c < 4; c++) m->trans[r][c] = v[c];
    }
    // The pose estimate carries detections back through the inverse; a marker
    // pose without one is as unusable as a missing row.
    if (mvUtilMatInv(m->trans, m->inv_trans) < 0) return false;
    computeCorners(m);
    return true;
}

} // namespace

extern "C" {

char *mvMultiNextLine(char *buf, int size, FILE *fp)
{
    for (;;) {
        if (std::fgets(buf, size, fp) == nullptr) return nullptr;
        if (buf[0] != '#' && buf[0] != '\n') return buf;
    }
}

MV_API MVMultiConfig *mvMultiReadConfigFile(const char *filename)
{
    FILE *fp = std::fopen(filename, "r");
    if (fp == nullptr) return nullptr;

    char buf[kLineSize];
    int num = 0;
    if (mvMultiNextLine(buf, kLineSize, fp) == nullptr || std::sscanf(buf, "%d", &num) != 1) {
        std::fclose(fp);
        return nullptr;
    }
    // Every marker takes a pattern slot of its own, so no larger count can be
    // read; refusing it before the allocation keeps a bad first line from
    // reserving gigabytes (or ending the process, for a negative one).
    if (num < 0 || num > MV_MAX_PATTERNS) {
        std::fclose(fp);
        return nullptr;
    }
    MVMultiMarker *marker = (MVMultiMarker *)mvMultiMalloc(sizeof(MVMultiMarker) * (size_t)num);

    for (int i = 0; i < num; i++) {
        bool loaded = false;
        if (!readMarker(buf, fp, &marker[i], &loaded)) {
            std::fclose(fp);
            freePatterns(marker, loaded ? i + 1 : i);
            std::free(marker);
            return nullptr;
        }
    }
    std::fclose(fp);

    MVMultiConfig *config = (MVMultiConfig *)std::malloc(sizeof(MVMultiConfig));
    if (config == nullptr) {
        freePatterns(marker, num);
        std::free(marker);
        return nullptr;
    }
    config->marker = marker;
    config->marker_num = num;
    config->prev_valid = 0;
    return config;
}

MV_API int mvMultiActivate(MVMultiConfig *config)
{
    config->prev_valid = 0;
    for (int i = 0; i < config->marker_num; i++) mvActivatePatt(config->marker[i].patt_id);
    return 0;
}

MV_API int mvMultiDeactivate(MVMultiConfig *config)
{
    config->prev_valid = 0;
    for (int i = 0; i < config->marker_num; i++) mvDeactivatePatt(config->marker[i].patt_id);
    return 0;
}

MV_API int mvMultiFreeConfig(MVMultiConfig *config)
{
    for (int i = 0; i < config->marker_num; i++) mvFreePatt(config->marker[i].patt_id);
    std::free(config->marker);
    std::free(config);
    return 0;
}

} // extern "C"
