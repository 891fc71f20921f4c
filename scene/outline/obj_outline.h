// Objects as line work: every object type puts its outline (vertices and
// edges, for some types faces) into the current contour record and hands the
// record to a consumer each time it fills up and once at the end.
//
// The current contour record is the solid layer's work record
// (solid_state.cntr_work, 250 vertices and 400 edges): objtype_contour_op
// holds it for the length of one object, and a body walk has already loaded
// the piece there. Points go in as the object holds them; the walk record's
// transform carries them to the walk's coordinates (consumers apply it).
//
// Results: 1 done (or the consumer's last answer), 0 when the consumer
// refused (what was handed over stays handed over), an element could not be
// read (read failure 10) or a memory request failed.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"

struct CNTR;
struct ENT_HEADER;
struct LIGHT_DATA;
struct OMOD_WALK;

// Reads the current contour record; 1 to go on, 0 to stop. It empties the
// record (cntr_reset_current) before it returns.
using OutlineConsumer = int (*)(OMOD_WALK* walk, std::int16_t* attributes);

constexpr int OUTLINE_MAX_VERTICES = 250;
constexpr int OUTLINE_MAX_EDGES = 400;
// Entries of an edge attribute array; element 0 holds the attribute of the
// edges being added.
constexpr int OUTLINE_ATTRIBUTES = 400;

struct OUTLINE_STATE {
  OutlineConsumer consumer = nullptr;
  int first_part = 0;  // set before an object's first hand-over
  int last_part = 0;   // set before its final hand-over
  int row = -1;        // the bound row: the outline row once bound
};
extern OUTLINE_STATE obj_outline_state;

// The current contour record; null outside objtype_contour_op and body walks.
CNTR* cntr_current();
// Kind 1, every count 0, the spare capacity copy (vtop) back to the capacity.
void cntr_reset_current();
// Index of the vertex or edge appended (from 1); 0 when the record is full.
int cntr_cur_add_vertex(const D_POINT* p);
int cntr_cur_add_edge(int from, int to);

// Appends a vertex; a full record is handed over first and line work goes on
// from the last vertex it held. The vertex index, 0 when the consumer refused.
int outline_add_point(const D_POINT* p, OMOD_WALK* walk, std::int16_t* attributes, OutlineConsumer consumer);
// Two new vertices and the edge between them (its attribute from element 0).
int outline_add_segment(const D_POINT* p, const D_POINT* q, OMOD_WALK* walk, std::int16_t* attributes,
                        OutlineConsumer consumer);

// The segment callbacks of the drafting drawings; context an OUTLINE_SEGMENTS.
struct OUTLINE_SEGMENTS {
  OMOD_WALK* walk;
  std::int16_t* attributes;
  OutlineConsumer consumer;
};
int outline_segment_cb(const D_POINT* p, const D_POINT* q, void* context);
// The same with both points first moved by the walk record's transform.
int outline_segment_tr_cb(const D_POINT* p, const D_POINT* q, void* context);

// The scale of the current text style (the drafting's size factor), 1 when
// it is not above the angle tolerance.
double outline_text_scale();

// What the outlines take from layers above the scene. Empty: a light has no
// symbol lines, a note no arrow.
using OutlineSegmentFn = int (*)(const D_POINT* a, const D_POINT* b, void* user);
struct OUTLINE_SEAMS {
  // The light's symbol segments in the light's coordinates (filled by the
  // drawing layer at its start); 0 when segment answered 0.
  int (*light_symbol)(const LIGHT_DATA* light, OutlineSegmentFn segment, void* user) = nullptr;
  // The arrowhead kind (list 2 of the drafting) the note's leader style
  // gives, -1 for none. Empty until notes have leader styles.
  int (*note_arrow_kind)(const ENT_HEADER* note) = nullptr;
};
extern OUTLINE_SEAMS outline_seams;

// Makes the outline row the bound row (the method table must be built); 1.
int objtype_bind_contour_ops();
// Calls the bound row's entry for the walk record's type with the consumer
// stored; 1 when the type has no entry.
int objtype_contour_op(ENT_HEADER* object, OMOD_WALK* walk, OutlineConsumer consumer);

// Geometry builders (object data in the object's coordinates). A builder
// honours the walk record's line type: one segment per visible dash, or a
// chain when there is no pattern.
int outline_line_geometry(const void* data, OMOD_WALK* walk, std::int16_t* attributes, OutlineConsumer consumer);
int outline_circle_geometry(const void* data, OMOD_WALK* walk, std::int16_t* attributes, OutlineConsumer consumer);
int outline_arc_geometry(const void* data, OMOD_WALK* walk, std::int16_t* attributes, OutlineConsumer consumer);
int outline_spline_geometry(const void* data, OMOD_WALK* walk, std::int16_t* attributes, OutlineConsumer consumer);
// Line (2), Circle (3) or Arc (4); another kind is read failure 10 and 0.
int outline_element(std::int32_t kind, const void* data, OMOD_WALK* walk, std::int16_t* attributes,
                    OutlineConsumer consumer);

// The type entries of the outline row.
int outline_default(ENT_HEADER* object, OMOD_WALK* walk);
int outline_point(ENT_HEADER* object, OMOD_WALK* walk);
int outline_line(ENT_HEADER* object, OMOD_WALK* walk);
int outline_circle(ENT_HEADER* object, OMOD_WALK* walk);
int outline_arc(ENT_HEADER* object, OMOD_WALK* walk);
int outline_spline(ENT_HEADER* object, OMOD_WALK* walk);
int outline_text(ENT_HEADER* object, OMOD_WALK* walk);
int outline_dim(ENT_HEADER* object, OMOD_WALK* walk);
int outline_body(ENT_HEADER* object, OMOD_WALK* walk);
int outline_polyline(ENT_HEADER* object, OMOD_WALK* walk);
int outline_note(ENT_HEADER* object, OMOD_WALK* walk);
int outline_frame(ENT_HEADER* object, OMOD_WALK* walk);
// The symbol of a light as line work, handed over like a type entry's (an
// empty record when the symbol has no lines). Inside an object's outline it
// hands over to the stored consumer; given a consumer, it holds the record
// and uses that one.
int outline_light_symbol(const LIGHT_DATA* light, OMOD_WALK* walk, OutlineConsumer consumer = nullptr);

// Fills the outline row as the method table is built.
int outline_install();
