// Pattern file writer: samples a marker of the latest detection in its four
// orientations and writes them in the pattern file layout that mvLoadPatt reads.
#include "detection_internal.h"

#include <cstdio>
#include <cstring>

extern "C" {

MV_API int mvSavePatt(const unsigned char *image, const MVMarkerInfo *marker_info,
                      const char *filename)
{
    if (mvLastCandidates == nullptr) return -1;
    // The first records handed out come from the candidates in order; records
    // re-reported from the history have no candidate of this frame, and the
    // candidate entries past this frame's count are left over from earlier frames.
    int n = mvLastMarkerNum < mvLastCandidateNum ? mvLastMarkerNum : mvLastCandidateNum;
    if (n > MV_MAX_MARKERS) n = MV_MAX_MARKERS;
    const MVMarkerInfo2 *cand = nullptr;
    for (int i = 0; i < n; i++) {
        const MVMarkerInfo2 *c = &mvLastCandidates[i];
        if (c->area == marker_info->area && c->pos[0] == marker_info->pos[0] &&
            c->pos[1] == marker_info->pos[1]) {
            cand = c;
            break;
        }
    }
    if (cand == nullptr) return -1;

    // A patch whose sampling fails is written as zeros.
    unsigned char ext_pat[4][16][16][3];
    std::memset(ext_pat, 0, sizeof(ext_pat));
    for (int o = 0; o < 4; o++) {
        int vertex[4] = {cand->vertex[(o + 2) % 4], cand->vertex[(o + 3) % 4], cand->vertex[o],
                         cand->vertex[(o + 1) % 4]};
        mvGetPatt(image, cand->contour_x, cand->contour_y, vertex, ext_pat[o]);
    }

    std::FILE *fp = std::fopen(filename, "w");
    if (fp == nullptr) return -1;
    for (int o = 0; o < 4; o++) {
        for (int p = 0; p < 3; p++) {
            for (int r = 0; r < 16; r++) {
                for (int c = 0; c < 16; c++) std::fprintf(fp, "%4d", ext_pat[o][r][c][p]);
                std::fprintf(fp, "\n");
            }
        }
        std::fprintf(fp, "\n");
    }
    bool failed = std::ferror(fp) != 0;
    if (std::fclose(fp) != 0) failed = true;
    return failed ? -1 : 0;
}

} // extern "C"
