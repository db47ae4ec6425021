// The installed camera: process-wide state of the core library, zero at load,
// and the two installers that replace it.
#include <MV/mv.h>

#include <cstring>

extern "C" {
MV_API MVParam mvParam;
MV_API MVSParam mvsParam;
MV_API double mvsMatR2L[3][4];
MV_API int mvImXsize;
MV_API int mvImYsize;

// Each installer takes a copy, so the caller may change or drop its record at once;
// the frame size is shared by both, the records are not.
MV_API int mvInitCparam(MVParam *param)
{
    mvImXsize = param->xsize;
    mvImYsize = param->ysize;
    mvParam = *param;
    return 0;
}

MV_API int mvsInitCparam(MVSParam *sparam)
{
    mvImXsize = sparam->xsize;
    mvImYsize = sparam->ysize;
    mvsParam = *sparam;
    // A pair whose matL2R cannot be inverted has no right-to-left transform:
    // zero, as before any installation, rather than an earlier pair's.
    if (mvUtilMatInv(mvsParam.matL2R, mvsMatR2L) < 0) std::memset(mvsMatR2L, 0, sizeof mvsMatR2L);
    return 0;
}

} // extern "C"
