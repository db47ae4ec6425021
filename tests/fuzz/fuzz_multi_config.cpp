// Multi-marker configuration files: the input is the file, its pattern names
// taken from the shipped data folder (the target works in bin/, where
// "Data/multi/patt.flag" is found). A configuration that reads is activated,
// deactivated and activated again, and its pose is estimated twice (the second
// time from the first) from detections placed where its markers would appear
// 600 units in front of the shipped camera.
#include <MV/multi.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz_input.h"

namespace {

// The detection of each configured marker (up to MV_MAX_MARKERS) seen from
// the camera at the object pose: identity rotation, 600 units ahead.
int placeMarkers(const MVMultiConfig *c, MVMarkerInfo *info)
{
    const int n = c->marker_num < MV_MAX_MARKERS ? c->marker_num : MV_MAX_MARKERS;
    for (int i = 0; i < n; i++) {
        const MVMultiMarker &m = c->marker[i];
        MVMarkerInfo &d = info[i];
        std::memset(&d, 0, sizeof d);
        d.id = m.patt_id;
        d.cf = 1.0;
        for (int k = 0; k < 4; k++) {
            const double x = m.pos3d[k][0], y = m.pos3d[k][1], z = m.pos3d[k][2] + 600.0;
            const double(*p)[4] = mvParam.mat;
            const double w = p[2][0] * x + p[2][1] * y + p[2][2] * z + p[2][3];
            d.vertex[k][0] = (p[0][0] * x + p[0][1] * y + p[0][2] * z + p[0][3]) / w;
            d.vertex[k][1] = (p[1][0] * x + p[1][1] * y + p[1][2] * z + p[1][3]) / w;
            d.pos[0] += d.vertex[k][0] / 4;
            d.pos[1] += d.vertex[k][1] / 4;
        }
        for (int k = 0; k < 4; k++) {
            const double *a = d.vertex[k], *b = d.vertex[(k + 1) % 4];
            const double dx = b[0] - a[0], dy = b[1] - a[1], len = std::hypot(dx, dy);
            d.line[k][0] = dy / len;
            d.line[k][1] = -dx / len;
            d.line[k][2] = -(d.line[k][0] * a[0] + d.line[k][1] * a[1]);
        }
        d.area = 1000 + i; // the first marker is not the largest
    }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = false;
    if (!ready) {
        if (chdir(mvfuzz::SourcePath("bin").c_str()) != 0) std::abort();
        MVParam cam;
        if (mvParamLoad("Data/camera_para.dat", 1, &cam) != 0) std::abort();
        mvInitCparam(&cam);
        ready = true;
    }
    mvfuzz::MemoryFile file(data, size);
    if (file.path().empty()) return 0;
    MVMultiConfig *config = mvMultiReadConfigFile(file.path().c_str());
    if (!config) return 0;
    mvMultiDeactivate(config);
    mvMultiActivate(config);
    MVMarkerInfo info[MV_MAX_MARKERS];
    const int n = placeMarkers(config, info);
    mvMultiGetTransMat(info, n, config);
    mvMultiGetTransMat(info, n, config);
    mvMultiFreeConfig(config);
    return 0;
}
