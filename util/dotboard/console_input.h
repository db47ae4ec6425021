// The console answers of dotboard, each read as formatted input reads it (one
// word after any white space, line feeds included) but never beyond its buffer.
#ifndef MV_DOTBOARD_CONSOLE_INPUT_H
#define MV_DOTBOARD_CONSOLE_INPUT_H

#include <stddef.h>

// Prints the prompt and reads the board's dot spacing, asking again after an
// answer that is not a positive number; the rest of the answer's line is
// discarded. Returns 0, or -1 after a message at the end of input.
int readBoardSpacing(const char *prompt, double *length);

// Reads an integer into *value (unchanged when the answer is not a number or
// the input has ended) and discards the rest of the line.
void readThreshold(int *value);

// Reads one word of at most size - 1 characters into name. Returns 0, -1 at
// the end of input, or -2 after a message for a longer word.
int readFileName(char *name, size_t size);

#endif
