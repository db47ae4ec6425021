#include "threshold_input.h"

#include <stdio.h>

void readThresholdAnswer(int *threshold)
{
    int c;
    fflush(stdout); // the prompt before it has no line feed
    if (scanf("%d", threshold) != EOF) {
        while ((c = getchar()) != '\n' && c != EOF) {}
    }
    printf("\n");
}
