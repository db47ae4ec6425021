// The answer to the samples' threshold prompt, read from the console.
#ifndef MV_COMMON_THRESHOLD_INPUT_H
#define MV_COMMON_THRESHOLD_INPUT_H

#ifdef __cplusplus
extern "C" {
#endif

// Reads an integer from standard input into *threshold (left as it was when the
// input holds no number or has ended), drops the rest of that input line and
// prints a line feed. Never waits past the end of the input.
void readThresholdAnswer(int *threshold);

#ifdef __cplusplus
}
#endif

#endif
