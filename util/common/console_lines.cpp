/*
 * Reads standard input one whole line at a time.
 */
#include "console_lines.h"

#include <stdio.h>
#include <string.h>

int readConsoleLine(char *buf, int size)
{
    if (fgets(buf, size, stdin) == nullptr) {
        buf[0] = '\0';
        return 0;
    }
    size_t len = strlen(buf);
    // Also true for an unterminated last line; the discard then stops at EOF.
    if (len > 0 && buf[len - 1] != '\n') discardInputLine();
    return 1;
}

void discardInputLine(void)
{
    int c;
    do {
        c = getchar();
    } while (c != '\n' && c != EOF);
}
