// Buffer-swap counter for end-to-end tests: a program started with this
// library in LD_PRELOAD prints "[swap]" on its standard output at every
// glutSwapBuffers, through its own stdout, so that the marks stand in order
// with what the program prints. Programs that swap once per frame so show how
// many frames lie between two of their lines.
#include <dlfcn.h>
#include <stdio.h>

extern "C" __attribute__((visibility("default"))) void glutSwapBuffers(void)
{
    using SwapFunc = void (*)(void);
    static SwapFunc real = reinterpret_cast<SwapFunc>(dlsym(RTLD_NEXT, "glutSwapBuffers"));
    printf("[swap]\n");
    if (real != nullptr) real();
}
