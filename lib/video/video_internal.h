// The capture interface's exported sequence and image (C++ only).
#ifndef MV_VIDEO_INTERNAL_H
#define MV_VIDEO_INTERNAL_H

#include <MV/config.h>

#include "vissdk/vissdk.h"

extern "C" {

extern MV_API CVisSequence<CVisRGBA<unsigned char>> sequence;
extern MV_API CVisImage<CVisRGBA<unsigned char>> image;

} // extern "C"

#endif
