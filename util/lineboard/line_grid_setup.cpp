// The grid prompts of lineboard, with their defaults and limits, and the
// tables they fill: the kind of each line and the board coordinates of each
// crossing of a horizontal with a vertical line.
#include "console_lines.h"
#include "lineboard_state.h"

#include <stdio.h>
#include <stdlib.h>

// Prompts with a default: an empty or unreadable line keeps it; end of input
// ends the program.
static void readAnswer(char buf[256])
{
    fflush(stdout);
    if (readConsoleLine(buf, 256) == 0) exit(0);
}

static void askCount(const char *prompt_format, int *value)
{
    char buf[256];
    printf(prompt_format, *value);
    readAnswer(buf);
    sscanf(buf, "%d", value);
}

static void askDistance(const char *prompt_format, double *value)
{
    char buf[256];
    printf(prompt_format, *value);
    readAnswer(buf);
    sscanf(buf, "%lf", value);
}

void setupLineGrid(int *line_num, int *iter_num, int line_dir[],
                   double inter_coord[][MV_LINE_MAX][MV_LINE_MAX][3])
{
    int hno = 7, vno = 9;
    double dist1 = 40.0, dist2 = 100.0;

    *iter_num = 5;
    askCount("Number of horizontal lines (%d): ", &hno);
    askCount("Number of vertical lines (%d): ", &vno);
    // Counts below one would index outside the tables.
    if (hno < 1 || vno < 1) {
        printf("too few lines!!\n");
        exit(1);
    }
    if ((long long)hno + vno > MV_LINE_MAX) {
        printf("too many lines!!\n");
        exit(1);
    }
    askCount("Number of iteration (%d): ", iter_num);
    if (*iter_num < 1) {
        printf("too few iteration!!\n");
        exit(1);
    }
    if (*iter_num > MV_LINE_MAX_ITER) {
        printf("too many iteration!!\n");
        exit(1);
    }
    askDistance("Distance among lines (%f): ", &dist1);
    askDistance("Distance to move (%f): ", &dist2);

    *line_num = hno + vno;
    for (int i = 0; i < hno; i++) line_dir[i] = 0;
    for (int i = 0; i < vno; i++) line_dir[hno + i] = 1;

    for (int i = 0; i < MV_LINE_MAX_ITER; i++)
        for (int j = 0; j < MV_LINE_MAX; j++)
            for (int k = 0; k < MV_LINE_MAX; k++)
                for (int m = 0; m < 3; m++) inter_coord[i][j][k][m] = kUnset;
    // Vertical line v lies at board X = v * dist1, horizontal line h at
    // Y = h * dist1, position i at Z = i * dist2.
    for (int i = 0; i < *iter_num; i++) {
        for (int h = 0; h < hno; h++) {
            for (int v = 0; v < vno; v++) {
                inter_coord[i][h][hno + v][0] = v * dist1;
                inter_coord[i][h][hno + v][1] = h * dist1;
                inter_coord[i][h][hno + v][2] = i * dist2;
            }
        }
    }
}
