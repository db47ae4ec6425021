// Bounded console reading for dotboard's prompts.
#include "console_input.h"

#include "console_lines.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cctype>

namespace {

const int kEndOfInput = -1;
const int kTooLong = -2;

// Skips white space and reads the next word (ended by white space, which is
// left in the input) of at most size - 1 characters. Returns its length,
// kEndOfInput when the input ends before a word, or kTooLong (word holding the
// first size - 1 characters, the rest of the word skipped).
int readWord(char *word, size_t size)
{
    std::fflush(stdout);
    int c;
    do {
        c = std::getchar();
    } while (c != EOF && std::isspace(c));
    if (c == EOF) return kEndOfInput;
    size_t n = 0;
    bool too_long = false;
    while (c != EOF && !std::isspace(c)) {
        if (n + 1 < size) {
            word[n++] = (char)c;
        } else {
            too_long = true;
        }
        c = std::getchar();
    }
    if (c != EOF) std::ungetc(c, stdin);
    word[n] = '\0';
    return too_long ? kTooLong : (int)n;
}

} // namespace

int readBoardSpacing(const char *prompt, double *length)
{
    for (;;) {
        std::printf("%s", prompt);
        char word[64];
        const int r = readWord(word, sizeof word);
        if (r == kEndOfInput) {
            std::printf("\nNo length given.\n");
            return -1;
        }
        discardInputLine();
        char *end = word;
        const double v = r == kTooLong ? 0.0 : std::strtod(word, &end);
        if (end != word && std::isfinite(v) && v > 0.0) {
            *length = v;
            return 0;
        }
        std::printf("The length must be a positive number.\n");
    }
}

void readThreshold(int *value)
{
    char word[64];
    const int r = readWord(word, sizeof word);
    if (r == kEndOfInput) return;
    discardInputLine();
    if (r == kTooLong) return;
    char *end = word;
    const long v = std::strtol(word, &end, 10);
    if (end == word) return;
    *value = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (int)v;
}

int readFileName(char *name, size_t size)
{
    const int r = readWord(name, size);
    if (r == kEndOfInput) return -1;
    if (r == kTooLong) {
        std::printf("\nThe file name is longer than %d characters: no file written.\n",
                    (int)size - 1);
        return -2;
    }
    return 0;
}
