// A small scene of several object types for the reader's checks, the fuzzing
// seeds and the whole-program fixture: Points, Lines, a Circle, an Arc, a
// Group, a PolyLine, a Spline, a Path, a Light, two BReps sharing a pool shape,
// a cylinder kept as its parameters, a Panel with its body, a face, an edge
// and value-store items, a block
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

// Adds a closed outline of four Lines in the XY plane: the rectangle from
// (x0, y0) of that width and height (a profile section). 1, or 0.
int outline_scene_fill(double x0, double y0, double width, double height);

// The scene of the macro scan and attribute checks, added to the current
// scene: layers "A" (on) and "B" (switched off); a Group of three Lines on
// "A"; an Insert of the block "chair" (two Lines); a Circle on "B"; the
// attribute definitions Name (text), Qty (number), Glass (yes/no, default
// no) and Note (text lines). Values: the group Name "Frame" and Qty 3; its
// first line Glass yes and Note of two lines; the insert Name "Chair"; the
// circle Qty 2.5 and a Name pair without a value. 1, or 0.
int macro_scene_fill();

// The scene of the macro geometry, object, matrix and contour cases, added to
// the current scene, in this order: a Line (0,0,0)-(10,0,0) in colour 1 and a
// Line (10,0,0)-(10,10,0) in colour 2 (meeting at a right angle); a Circle of
// radius 5 about (30,0,0) in the XY plane, colour 3; a closed square PolyLine
// (0,20)-(10,20)-(10,30)-(0,30), counter-clockwise in the XY plane, colour 4,
// marked free of self-crossings;
// an Insert of the block "post" (one Line (0,0,0)-(0,0,10)) at (50,0,0),
// colour 5. 1, or 0.
int geometry_scene_fill();

// Loads the bytes as a scene file into the current scene, then empties the
// scene again. 1 loaded; 0 refused, leaving the scene's objects, the pool,
// the block table and the panel value store as they were; -1 refused but
// something of the load stayed.
int sample_load_check(const void* bytes, std::size_t size);

// The geometry scene (geometry_scene_fill) followed by an open Path of one
// Line from (0, -5, 0) to (5, -5, 0), the sixth object. 1, or 0.
int geometry_path_scene_fill();

// The drafting as start-up makes it, over the model of sample_model_setup: the
// draft record with the program's font (ordel.shx of the program folder) as
// dimension and text font, the default definitions and settings, and the
// drafting's part of scene files. 1, or 0 when the font cannot be loaded.
int sample_draft_setup();
void sample_draft_free();

// The drafting scene, added to the current scene in this order: a Text
// "Стол" (height 5, at the origin) in the text font; a Text of the two lines
// "Top" and "Bottom" (height 3, at (0, 20)) in the shape font of the path
// given; Dims made by the drafting: linear from (0, -10) to (50, -10) with its
// line through (25, -20), radius about (80, 0) through (90, 0), diameter with
// its own text "%%c<>=" about (120, 0) through (130, 0), and angular about
// (0, 50) from (10, 50) to (0, 60); a Note "N1"; a Group holding a copy of
// the first Text (the two share their text); and an Insert of the block
// "label", whose one member is a Text "L". 1, or 0.
int draft_scene_fill(const char* second_font);

// Every kind of object and scene data the program keeps, added to the current
// scene: the sample (sample_scene_fill), the drafting scene (draft_scene_fill
// with the second font), then attribute definitions of yes/no and text-lines
// type with values on a Point, a layer "hidden" (colour 5, switched off)
// holding a Line, the blocks "inner" (a Line and a Circle) and "outer" (an
// Insert of "inner" and a Line) with an Insert of "outer", a primitive body of
// each kind 1 to 9, the difference of two boxes, and a directional Light. The
// drafting must be set up (sample_draft_setup). 1, or 0.
int every_kind_scene_fill(const char* second_font);
