/* Common definitions of the public headers. */
#ifndef MV_CONFIG_H
#define MV_CONFIG_H

/* Marks a function or a global as part of a library's exported interface.
 * Everything not marked stays internal to the shared library. */
#if defined(__GNUC__)
#define MV_API __attribute__((visibility("default")))
#else
#define MV_API
#endif

#ifdef __cplusplus
#define MV_BEGIN_DECLS extern "C" {
#define MV_END_DECLS }
#else
#define MV_BEGIN_DECLS
#define MV_END_DECLS
#endif

#endif
