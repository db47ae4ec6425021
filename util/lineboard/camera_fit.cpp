// The camera matrix from the crossings of the stored lines, paired with their
// board coordinates.
#include "lineboard_state.h"

#include <stdio.h>
#include <stdlib.h>

// Pairs the board position of each crossing with the point where its two stored lines meet in
// ideal pixels, then fits one matrix to the pairs of all positions together.
void computeCameraMatrix(LineBoardState *lb)
{
    // Skipped lines still count here, so num is an upper bound for point_num: 7 horizontal and 9
    // vertical lines at 5 positions give 315.
    int num = 0;
    for (int i = 0; i < lb->iter_num; i++)
        for (int j = 0; j < lb->line_num; j++)
            for (int k = 0; k < lb->line_num; k++)
                if (lb->inter_coord[i][j][k][0] != kUnset) num++;

    double(*world)[3] = (double(*)[3])malloc(sizeof(double[3]) * num);
    double(*screen)[2] = (double(*)[2])malloc(sizeof(double[2]) * num);
    if (world == nullptr || screen == nullptr) {
        printf("malloc error!!\n");
        exit(1);
    }

    int point_num = 0;
    for (int i = 0; i < lb->iter_num; i++) {
        for (int j = 0; j < lb->line_num; j++) {
            if (lb->line_info[i][j].x1 == -1.0) continue;
            for (int k = 0; k < lb->line_num; k++) {
                if (lb->line_info[i][k].x1 == -1.0) continue;
                // Set only for horizontal j with vertical k, so each crossing enters once.
                if (lb->inter_coord[i][j][k][0] == kUnset) continue;
                for (int m = 0; m < 3; m++) world[point_num][m] = lb->inter_coord[i][j][k][m];
                intersectLines(&lb->line_info[i][j], &lb->line_info[i][k], screen[point_num]);
                point_num++;
            }
        }
    }
    printf("point_num = %d\n", point_num);
    if (mvParamGet(world, screen, point_num, lb->param.mat) < 0) {
        printf("ddd error!!\n");
        exit(1);
    }
    free(world);
    free(screen);
}

void intersectLines(const MVLineRecord *line_a, const MVLineRecord *line_b, double point[2])
{
    // Each line becomes a * x + b * y = c, solved by Cramer's rule. Through (0,100) and (200,100):
    // 0, 200, 20000; through (50,0) and (50,100): -100, 0, -5000; det is 20000 and the point
    // (50,100).
    double aa = line_a->y1 - line_a->y2, ba = line_a->x2 - line_a->x1;
    double ca = aa * line_a->x1 + ba * line_a->y1;
    double ab = line_b->y1 - line_b->y2, bb = line_b->x2 - line_b->x1;
    double cb = ab * line_b->x1 + bb * line_b->y1;
    double det = aa * bb - ba * ab;
    if (det == 0.0) {
        printf("???\n");
        exit(1);
    }
    point[0] = (ca * bb - ba * cb) / det;
    point[1] = (aa * cb - ca * ab) / det;
}
