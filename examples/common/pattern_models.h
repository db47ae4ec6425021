// Markers tracked each with its own model, and the relation of two of them:
// the samples that follow several patterns at once (pairpose, pairpose_ds).
#ifndef MV_COMMON_PATTERN_MODELS_H
#define MV_COMMON_PATTERN_MODELS_H

#include <MV/mv.h>

#ifdef __cplusplus
extern "C" {
#endif

// One tracked marker with the model drawn on it.
typedef struct {
    const char *patt_name; // pattern file name
    int patt_id;           // pattern slot, -1 before loading
    int model;             // 0 cube, 1 sphere, 2 cone, any other value a torus
    int info_index;        // the marker chosen in the current frame, -1 when none
    double width;          // marker side
    double center[2];      // marker centre in marker coordinates
    double trans[3][4];    // pose in the latest frame in which it was found
} PatternModel;

// Loads the pattern of each entry, in table order, into its patt_id. At the
// first that fails prints "pattern load error: <patt_name>" and returns -1
// (later entries not tried); otherwise returns 0.
int loadPatternModels(PatternModel *models, int model_num);

// loadPatternModels, then the window over *cparam (zoom 1, no full screen, no
// sub-windows, no HMD). Returns 0, or -1 when a pattern fails (no window).
int setupPatternModels(PatternModel *models, int model_num, MVParam *cparam);

// Draws `model` (see PatternModel) lit and blue over the main window, in the
// camera's projection, on the marker plane of `trans` (marker to camera).
// Leaves lighting and the depth test off; the depth buffer is not cleared.
void drawModel(int model, double trans[3][4]);

// For each entry in table order: the detected marker carrying its pattern
// (chooseMarker) into info_index, and when there is one its pose into trans
// and its model drawn there. The depth buffer is cleared once, before all.
void drawPatternModels(PatternModel *models, int model_num, MVMarkerInfo *marker_info,
                       int marker_num);

// When both entries were found in the current frame: prints the pose of entry
// 1's marker in entry 0's coordinates: its 3 rows, each as four "%8.4f "
// numbers on a line, then two empty lines. Prints nothing otherwise, nor when
// entry 0's pose cannot be inverted.
void printPairRelation(PatternModel models[2]);

// The rest of a frame of the relation samples, after detection: both entries'
// models drawn (drawPatternModels), the buffers swapped, then the relation
// printed (printPairRelation).
void showPairFrame(PatternModel models[2], MVMarkerInfo *marker_info, int marker_num);

#ifdef __cplusplus
}
#endif

#endif
