// The core library's global settings and installed cameras, kept for the
// duration of a test that changes them, and a camera record made from its parts.
#ifndef MV_TESTS_CORE_STATE_H
#define MV_TESTS_CORE_STATE_H

#include <MV/param.h>

namespace mvtest {

// Saves the modes (image processing, template matching, PCA matching,
// fitting), the debug flag, the installed frame size and the installed mono
// and stereo cameras when made; puts them all back when it ends.
class CoreStateGuard {
public:
    CoreStateGuard();
    ~CoreStateGuard();
    CoreStateGuard(const CoreStateGuard &) = delete;
    CoreStateGuard &operator=(const CoreStateGuard &) = delete;

private:
    int image_proc_mode_, template_mode_, pca_mode_, fitting_mode_, debug_;
    int xsize_, ysize_;
    MVParam param_;
    MVSParam sparam_;
    double mat_r2l_[3][4];
};

// A camera record of the given frame size, camera matrix and distortion factors.
MVParam cameraRecord(int xsize, int ysize, const double mat[3][4], const double dist[4]);

// A stereo pair whose two images go through the same camera, the right camera
// where the left one is (an identity left-to-right transform).
MVSParam stereoPairOf(const MVParam &cam);

} // namespace mvtest

#endif
