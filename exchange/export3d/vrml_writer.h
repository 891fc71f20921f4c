// The VRML 1.0 writer: six directional lights, then a Separator per scene
// object with its material colour and its bodies, a box, cylinder or sphere
// as that primitive and any other body as an indexed face set of its
// faces' triangles. Reals "%.4f ", integers "%d ", CR LF line ends.
#pragma once

struct BFS;

int vrml_write_header(BFS* stream);
int vrml_write_lights(BFS* stream);
// Every object of the scene (whole_scene 1) or the selection; after a failed
// object nothing more is written. 1, or 0 when an object failed.
int vrml_write_objects(BFS* stream, int whole_scene);
