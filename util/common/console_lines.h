// Console answers of the tools: one whole line into a sized buffer, and the
// rest of a line after a formatted read. Both stop at the end of input.
#ifndef MV_COMMON_CONSOLE_LINES_H
#define MV_COMMON_CONSOLE_LINES_H

// Reads one line of standard input into buf (size bytes, size >= 2): at most
// size - 1 characters are kept, with the line feed when it fits; the rest of
// a longer line is read and dropped, so that the next read starts on the next
// line. Returns 0 at the end of input when nothing was read (buf then holds
// an empty string), 1 otherwise.
int readConsoleLine(char *buf, int size);

// Reads and drops standard input up to and including the next line feed, or
// up to the end of input.
void discardInputLine(void);

#endif
