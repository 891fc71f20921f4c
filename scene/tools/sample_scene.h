// A small scene of several object types for the reader's checks, the fuzzing
// seeds and the whole-program fixture: Points, Lines, a Circle, an Arc, a
// Group, a PolyLine, a Spline, a Path, a Light, two BReps sharing a pool shape, a block
// definition with an instance, attribute sets of a text and a number, a
// second layer and a named view.
#pragma once

#include <cstddef>

// The program's object model as start-up makes it, with an empty scene, a
// reset layer table, the stored views and the parameter blocks. 1, or 0.
int sample_model_setup();
// Frees what sample_model_setup made, the scene with it.
void sample_model_free();
// Adds the sample to the current scene. 1, or 0 when a part could not be made.
int sample_scene_fill();

// Adds a wire box of twelve Lines, 100 x 60 x 40 from the origin, in colour
// 1, and a Line across its diagonal in colour 4; with_light also a spot Light
// at the middle of its top, shining down. 1, or 0.
int box_scene_fill(int with_light);

// The scene of the macro scan and attribute checks, added to the current
// scene: layers "A" (on) and "B" (switched off); a Group of three Lines on
// "A"; an Insert of the block "chair" (two Lines); a Circle on "B"; the
// attribute definitions Name (text), Qty (number), Glass (yes/no, default
// no) and Note (text lines). Values: the group Name "Frame" and Qty 3; its
// first line Glass yes and Note of two lines; the insert Name "Chair"; the
// circle Qty 2.5 and a Name pair without a value. 1, or 0.
int macro_scene_fill();

// Loads the bytes as a scene file into the current scene, then empties the
// scene again. 1 loaded; 0 refused, leaving the scene's objects, the pool and
// the block table as they were; -1 refused but something of the load stayed.
int sample_load_check(const void* bytes, std::size_t size);

// The scene of the geometry built-ins' case, added to the current scene: a
// Line from the origin to (10, 0, 0) and one from there to (10, 10, 0), a
// Circle of radius 2 about (20, 0, 0), a closed square PolyLine of side 4
// from (0, 20, 0), counter-clockwise in the XY plane, and an Insert of the
// block "stool" (two Lines) at (30, 0, 0), then an open Path of one Line
// from (0, -5, 0) to (5, -5, 0), in this order. 1, or 0.
int geom_scene_fill();
