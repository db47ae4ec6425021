// Detection and pose on arbitrary frames: any size (beyond the labeling's
// limits too), any bytes, any threshold, every processing and matching mode,
// with the shipped camera or a fuzzed one (NaN and infinities included), mono
// or stereo (detection_input.h gives the layout). Each marker found gets a
// pose, from the previous one where its pattern was seen in the frame before.
#include <MV/mv.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "detection_input.h"
#include "detection_internal.h"
#include "fuzz_input.h"

namespace {

// The shipped camera and patterns, loaded once; the eigen basis of four
// patterns is made by loading a fifth and freeing it.
const MVParam &shippedCamera()
{
    static MVParam cam;
    static bool loaded = false;
    if (!loaded) {
        mvParamLoad(mvfuzz::SourcePath("bin/Data/camera_para.dat").c_str(), 1, &cam);
        const std::string vemo = mvfuzz::SourcePath("bin/Data/patt.vemo");
        const std::string kanji = mvfuzz::SourcePath("bin/Data/patt.kanji");
        for (const std::string *p : {&vemo, &kanji, &vemo, &kanji}) mvLoadPatt(p->c_str());
        mvFreePatt(mvLoadPatt(vemo.c_str()));
        loaded = true;
    }
    return cam;
}

void installCamera(const mvfuzz::DetectionInput &in)
{
    MVParam cam;
    if (in.flags & mvfuzz::kFuzzedCamera) {
        cam.xsize = in.width;
        cam.ysize = in.height;
        std::memcpy(cam.mat, in.camera, sizeof cam.mat);
        std::memcpy(cam.dist_factor, in.camera + 12, sizeof cam.dist_factor);
    } else {
        MVParam shipped = shippedCamera();
        mvParamChangeSize(&shipped, in.width, in.height, &cam);
    }
    mvInitCparam(&cam);
    if (in.flags & mvfuzz::kStereo) {
        MVSParam pair;
        pair.xsize = cam.xsize;
        pair.ysize = cam.ysize;
        std::memcpy(pair.matL, cam.mat, sizeof pair.matL);
        std::memcpy(pair.matR, cam.mat, sizeof pair.matR);
        std::memset(pair.matL2R, 0, sizeof pair.matL2R);
        for (int i = 0; i < 3; i++) pair.matL2R[i][i] = 1.0;
        std::memcpy(pair.dist_factorL, cam.dist_factor, sizeof pair.dist_factorL);
        std::memcpy(pair.dist_factorR, cam.dist_factor, sizeof pair.dist_factorR);
        mvsInitCparam(&pair);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    shippedCamera();
    const mvfuzz::DetectionInput in = mvfuzz::ParseDetectionInput(data, size);
    mvImageProcMode = in.flags & mvfuzz::kHalfResolution ? 1 : 0;
    mvDebug = in.flags & mvfuzz::kDebugImage ? 1 : 0;
    mvTemplateMatchingMode = in.flags & mvfuzz::kMono ? 1 : 0;
    mvMatchingPCAMode = in.flags & mvfuzz::kEigenBasis ? 1 : 0;
    mvFittingMode = in.flags & mvfuzz::kFitAsGiven ? 0 : 1;
    mvMarkerHistoryNum = 0;
    mvsMarkerHistoryNum[0] = mvsMarkerHistoryNum[1] = 0;
    installCamera(in);

    std::vector<unsigned char> frame(static_cast<size_t>(in.width) * in.height * 4, 0);
    if (in.pixel_bytes > 0) {
        for (size_t at = 0; at < frame.size(); at += in.pixel_bytes)
            std::memcpy(&frame[at], in.pixels, std::min(in.pixel_bytes, frame.size() - at));
    }

    const bool stereo = in.flags & mvfuzz::kStereo, lite = in.flags & mvfuzz::kLite;
    double prev[MV_MAX_PATTERNS][3][4];
    bool seen[MV_MAX_PATTERNS] = {}, seen_now[MV_MAX_PATTERNS];
    for (int f = 0; f < in.frames; f++) {
        const int thresh = in.thresh + 10 * f;
        MVMarkerInfo *info = nullptr;
        int num = 0, ret;
        if (stereo) {
            const int side = f % 2 ? 0 : 1;
            ret = lite ? mvsDetectMarkerLite(frame.data(), thresh, &info, &num, side)
                       : mvsDetectMarker(frame.data(), thresh, &info, &num, side);
        } else {
            ret = lite ? mvDetectMarkerLite(frame.data(), thresh, &info, &num)
                       : mvDetectMarker(frame.data(), thresh, &info, &num);
        }
        std::memset(seen_now, 0, sizeof seen_now);
        if (ret < 0) continue;
        for (int i = 0; i < num; i++) {
            double center[2] = {0.0, 0.0}, conv[3][4];
            const int id = info[i].id;
            const bool known = id >= 0 && id < MV_MAX_PATTERNS;
            const double err = known && seen[id]
                                   ? mvGetTransMatCont(&info[i], prev[id], center, 80.0, conv)
                                   : mvGetTransMat(&info[i], center, 80.0, conv);
            if (known && err >= 0.0) {
                std::memcpy(prev[id], conv, sizeof conv);
                seen_now[id] = true;
            }
        }
        std::memcpy(seen, seen_now, sizeof seen);
    }
    return 0;
}
