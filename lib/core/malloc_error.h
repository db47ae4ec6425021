// The core library's answer to an allocation it cannot do without: the
// message "malloc error!!" on standard output and the end of the process.
#ifndef MV_CORE_MALLOC_ERROR_H
#define MV_CORE_MALLOC_ERROR_H

#include <stdio.h>
#include <stdlib.h>

extern "C" {

[[noreturn]] static inline void mvMallocErrorExit(void)
{
    printf("malloc error!!\n");
    exit(1);
}

} // extern "C"

#endif
