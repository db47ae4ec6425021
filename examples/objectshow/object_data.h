// The object data file of objectshow: which object stands on which marker.
//
// A text file read line by line; lines beginning with '#' or empty lines are
// skipped wherever they stand. Of every other line only its first field is
// read: the number of objects, then per object its type ("cube", "sphere",
// "torus" or "cone"), its pattern file and its marker width.
#ifndef MV_OBJECTSHOW_OBJECT_DATA_H
#define MV_OBJECTSHOW_OBJECT_DATA_H

#include <stdint.h>

typedef struct {
    char model_name[256]; // object type as written in the file
    int32_t patt_id;      // pattern slot of the object's marker
    int32_t found;        // 1 when the marker was found in the current frame
    double width;         // side length of the marker
    double trans[3][4];   // marker pose of the latest frame that found it; unset before
} ObjectData;

// Reads the object data file `name` and loads each object's pattern. Returns a
// new array (owned by the caller, released with free) and its length in
// *objectnum, or NULL when the file cannot be opened, the count is missing,
// negative or above MV_MAX_PATTERNS, an object's lines are missing or
// unreadable, or a pattern cannot be loaded. *objectnum keeps the count read,
// even when a later line fails. Patterns loaded before a failure stay loaded.
// Prints "No.<i>: <type>" for every object read.
ObjectData *readObjectData(const char *name, int *objectnum);

#endif
