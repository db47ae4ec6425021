// The four objects of objectshow, drawn over the camera image on their markers.
#ifndef MV_OBJECTSHOW_OBJECT_DRAWING_H
#define MV_OBJECTSHOW_OBJECT_DRAWING_H

#include "object_data.h"

// Draws every object whose marker was found, in list order, on its pose.
int drawObjects(ObjectData *object, int objectnum);
// Draws the object of type `name` on the model-view matrix `gl_para`: a blue
// cube, or a red sphere, torus or cone. Another type prints
// "unknown object type!!" and draws nothing.
int drawObjectByName(const char *name, double gl_para[16]);
// Sets the position and colours of light 0 (enables nothing).
void setupObjectLights(void);

#endif
