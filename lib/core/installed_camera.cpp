// The installed camera: process-wide state of the core library, zero at load.
#include <MV/mv.h>

extern "C" {
MV_API MVParam mvParam;
MV_API MVSParam mvsParam;
MV_API double mvsMatR2L[3][4];
MV_API int mvImXsize;
MV_API int mvImYsize;
}
