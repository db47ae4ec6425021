// Reader of the object data file.
#include "object_data.h"

#include <MV/mv.h>

#include <stdio.h>
#include <stdlib.h>

namespace {

constexpr int kLineSize = 256;

// The next line that is neither a comment nor empty, or nullptr at the end of
// the file. A line longer than the buffer comes in pieces, each taken as a line.
char *nextDataLine(char *buf, int size, FILE *fp)
{
    for (;;) {
        if (fgets(buf, size, fp) == nullptr) return nullptr;
        if (buf[0] != '#' && buf[0] != '\n') return buf;
    }
}

bool readObject(FILE *fp, ObjectData *obj)
{
    char line[kLineSize];
    char buf1[kLineSize];

    if (nextDataLine(line, kLineSize, fp) == nullptr) return false;
    if (sscanf(line, "%255s", obj->model_name) != 1) return false;
    if (nextDataLine(line, kLineSize, fp) == nullptr) return false;
    if (sscanf(line, "%255s", buf1) != 1) return false;
    if ((obj->patt_id = mvLoadPatt(buf1)) < 0) return false;
    obj->found = 0;
    if (nextDataLine(line, kLineSize, fp) == nullptr) return false;
    return sscanf(line, "%lf", &obj->width) == 1;
}

} // namespace

ObjectData *readObjectData(const char *name, int *objectnum)
{
    char line[kLineSize];
    FILE *fp = fopen(name, "r");
    if (fp == nullptr) return nullptr;

    // Each object loads a pattern of its own, so no count beyond the pattern
    // slots can be read: refused before it reserves memory for its records.
    if (nextDataLine(line, kLineSize, fp) == nullptr || sscanf(line, "%d", objectnum) != 1 ||
        *objectnum < 0 || *objectnum > MV_MAX_PATTERNS) {
        fclose(fp);
        return nullptr;
    }
    // An empty list is valid; keep one record so that it is a real allocation.
    size_t records = *objectnum > 0 ? (size_t)*objectnum : 1;
    ObjectData *list = (ObjectData *)malloc(records * sizeof(ObjectData));
    if (list == nullptr) {
        fclose(fp);
        return nullptr;
    }

    for (int i = 0; i < *objectnum; i++) {
        if (!readObject(fp, &list[i])) {
            fclose(fp);
            free(list);
            return nullptr;
        }
        printf("No.%d: %20s\n", i + 1, list[i].model_name);
    }
    fclose(fp);
    return list;
}
