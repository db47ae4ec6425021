/*
 * Copies the library's global settings into an object and writes them back when it goes out of
 * scope, and fills camera records from their parts. Guards that overlap must end in reverse order
 * of creation, as nested scopes do, or an older state is overwritten.
 */
#include "core_state.h"

#include <MV/mv.h>

#include <cstring>

namespace mvtest {

CoreStateGuard::CoreStateGuard()
    : image_proc_mode_(mvImageProcMode), template_mode_(mvTemplateMatchingMode),
      pca_mode_(mvMatchingPCAMode), fitting_mode_(mvFittingMode), debug_(mvDebug),
      xsize_(mvImXsize), ysize_(mvImYsize), param_(mvParam), sparam_(mvsParam)
{
    // An array member cannot be initialised from another array, so this matrix is copied in the
    // body.
    std::memcpy(mat_r2l_, mvsMatR2L, sizeof mat_r2l_);
}

CoreStateGuard::~CoreStateGuard()
{
    mvImageProcMode = image_proc_mode_;
    mvTemplateMatchingMode = template_mode_;
    mvMatchingPCAMode = pca_mode_;
    mvFittingMode = fitting_mode_;
    mvDebug = debug_;
    mvImXsize = xsize_;
    mvImYsize = ysize_;
    mvParam = param_;
    mvsParam = sparam_;
    std::memcpy(mvsMatR2L, mat_r2l_, sizeof mat_r2l_);
}

MVParam cameraRecord(int xsize, int ysize, const double mat[3][4], const double dist[4])
{
    MVParam p;
    // Clears fields that are not set below.
    std::memset(&p, 0, sizeof p);
    p.xsize = xsize;
    p.ysize = ysize;
    std::memcpy(p.mat, mat, sizeof p.mat);
    std::memcpy(p.dist_factor, dist, sizeof p.dist_factor);
    return p;
}

MVSParam stereoPairOf(const MVParam &cam)
{
    MVSParam s;
    std::memset(&s, 0, sizeof s);
    s.xsize = cam.xsize;
    s.ysize = cam.ysize;
    std::memcpy(s.matL, cam.mat, sizeof s.matL);
    std::memcpy(s.matR, cam.mat, sizeof s.matR);
    // Only the diagonal is set; the translation stays zero from the memset.
    for (int i = 0; i < 3; i++) s.matL2R[i][i] = 1.0;
    std::memcpy(s.dist_factorL, cam.dist_factor, sizeof s.dist_factorL);
    std::memcpy(s.dist_factorR, cam.dist_factor, sizeof s.dist_factorR);
    return s;
}

} // namespace mvtest
