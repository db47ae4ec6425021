/* Pose, quaternion and timing utilities. */
#ifndef MV_UTIL_H
#define MV_UTIL_H

#include <MV/config.h>

MV_BEGIN_DECLS

/* ---- Pose, quaternion and timing utilities ---- */

MV_END_DECLS

#endif
