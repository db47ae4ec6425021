// Byte order of the camera parameter file.
#ifndef MV_CORE_PARAM_FILE_INTERNAL_H
#define MV_CORE_PARAM_FILE_INTERNAL_H

#include <MV/param.h>

extern "C" {

// Converts every field of the record between host and file (big-endian) byte
// order, in place; the conversion is its own inverse.
void mvParamByteSwap(MVParam *param);
void mvsParamByteSwap(MVSParam *sparam);

} // extern "C"

#endif
