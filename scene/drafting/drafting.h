// Texts, dimensions and the drafting settings: creation of the drafting
// objects (Text, Line, Circle, Path, Group, Dim, Note), a dimension's measured
// value and its text, the multi-line text form, and the operations on Dim
// data (summary, end swap, transform, rebuild).
//
// Creation answers null when no object can be made; the new object is not yet
// in the scene. A block number the draft record does not hold is fatal
// internal error 302.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geom/model/o_types.h"
#include "scene/drafting/draft_types.h"

struct ENT_HEADER;
struct ENT_LIST;

// Fills the settings record with its defaults (fonts from the draft record).
void draft_settings_defaults();
void draft_settings_free();
// The drafting size factor, or 1 when it is not above 1e-6.
double draft_text_height();
// The drawing scale is drafting_state.draft_drawing_scale (draft_info.h).

// The text's box in its own frame from its font, style and text blocks.
void text_update_extents(TEXT_REC* t);
// After the size factor changed: the box of every Text in the list, and in
// the Groups and Paths it holds, measured again; their owners' boxes follow.
void draft_texts_refit(ENT_LIST* list);
// Grows e's box (in the element's own frame) by the laid-out text of a Text
// or Note (its font and text blocks), widened by half its drawn height on
// each side in x and y. 0 when its text block is missing or nothing can be
// laid out.
struct OBJ_EXTENTS_WALK;
int draft_text_pair_out(int type, const void* element, OBJ_EXTENTS_WALK* e);
ENT_HEADER* obj_new_text(const D_POINT* position, double angle, double height, int mirrored, const char* text,
                         int lift);
ENT_HEADER* obj_new_line(const D_POINT* a, const D_POINT* b);
ENT_HEADER* obj_new_circle(const D_POINT* centre, double radius, const D_POINT* axis);
ENT_HEADER* path_new(ENT_HEADER* owner, PATH_DATA** data);
ENT_HEADER* group_new(ENT_HEADER* owner, GROUP_DATA** data);
// The box of a Group or Path from its members, stored in its data; its
// members checked as one contour: the joints and the closed, flat and
// simple marks in flags2 (curve_ends.h). 0 when the box cannot be had, the
// members do not chain or a check fails.
int group_update_extents(ENT_HEADER* group);
// values: the caller's six integers; origin and direction align the note's frame.
ENT_HEADER* obj_new_note(const std::int32_t values[6], const char* text, std::int32_t length,
                         const D_POINT* origin, const D_POINT* direction);

// The plane record and value go unchanged to the dimension builder.
struct DIM_PLANE;
// option 0..3: linear, angular, radius, diameter (the builder's options 2, 1, 3, 5).
ENT_HEADER* dim_create(const D_POINT* first, const D_POINT* second, const D_POINT* text_point, int option,
                       const char* text, const DIM_PLANE* plane, double value, double length_factor);
// dim_create with this text style in place of the linear one (null: that one).
ENT_HEADER* dim_create_styled(const D_POINT* first, const D_POINT* second, const D_POINT* text_point, int option,
                              const char* text, const DIM_PLANE* plane, double value, double length_factor,
                              const DIM_TEXT_STYLE* style);
// The drafting's own placement of dim_create (option 0..3; no angular): the
// points in an identity frame, the linear one's line through the text point.
// The new object, not in the scene; null when the points give none.
ENT_HEADER* dim_place_default(DIM_REC* d, int option, const D_POINT points[3], const std::uint8_t* font,
                              const char* text_template);
// Whether dim_create is running (the builder reads it).
int dim_build_is_running();

// Start angle and sweep of the arc about c from a to b (dir picks the other
// arc), radius |a - c|; 0 for a point on the centre.
int arc_angles_from_points(const D_POINT* c, const D_POINT* a, const D_POINT* b, int dir, double* start,
                           double* sweep, double* radius);
double dim_measured_value(const DIM_REC* d);
constexpr int DIM_TEXT_SIZE = 64;  // the out texts below
// Rounded to the style's step, ',' for the decimal point; angles by format.
char* dim_format_value(double value, const DIM_TEXT_STYLE* style, char out[DIM_TEXT_SIZE]);
int dim_format_angle(int format, double angle, double step, char out[DIM_TEXT_SIZE]);

// Up to four lines; none for the empty multi-line text (1, 1).
void draft_text_split_lines(const char* text, const char* lines[DRAFT_TEXT_MAX_LINES]);
// Drops empty trailing lines and rewrites the text in place in its form
// (one line without the marks); the stored length, its zero bytes included.
std::int32_t draft_text_last_line(char* text);
// The stored length of a text in either form.
std::int32_t draft_text_stored_length(const char* text);
// A stored text block (list 0) as its lines: one for a plain text, each line
// for the multi-line form; none for block 0 or without a draft record.
std::vector<std::string> draft_text_lines(std::int32_t block);

int dim_text_needs_flip(const DIM_REC* d);
// A direction that reads upside down: strictly between π/2 and 3π/2, both
// raised by 3.14e-5.
int draft_angle_flips(double angle);
void dim_exchange_points(DIM_REC* d);
void dim_swap_ends(DIM_REC* d);
void dim_export_record(const DIM_REC* d, DIM_SUMMARY* out);
int dim_transform(DIM_REC* d, const MAT4* m);
// Whether mat4_invert takes a placement, mirrored or not; asked first so that
// a degenerate note leaves no message behind.
int draft_placement_invertible(const MAT4* m);
int dim_rebuild_from_block(DIM_REC* d, DraftSegmentFn segment, void* user);
// As dim_rebuild_from_block, a text along the plane's axes handed over as the
// sides of its box (dim_generate_geometry's text_box_only): its extents.
int dim_rebuild_outline(DIM_REC* d, DraftSegmentFn segment, void* user);
// Regenerates the drawing of a Dim object from its stored blocks and hands
// every segment, both ends moved by the dimension's placement, to the routine.
// The routine's last answer; 0 for another object, a missing or unreadable
// block, or a dimension that does not build (nothing handed over then).
int dim_walk_segments(ENT_HEADER* dimension, DraftSegmentFn routine, void* data);

// Redraws the object through the views inside one draw batch.
void draft_redraw_batch(ENT_HEADER* object);
// Signed area of a Path marked closed, flat and simple (flags2) against the
// normal; 0 for anything else.
double path_area(ENT_HEADER* path, const D_POINT* normal);
void box_extents_transformed(D_POINT* min, D_POINT* max, const MAT4* m, const D_POINT* box_min,
                             const D_POINT* box_max);

// Where the type data of a Text, Dim or Note keeps its two draft references,
// its font (list 1) and its text block (list 0, a Dim's template), as byte
// offsets; false for other types.
bool draft_ref_offsets(int type, int* font_at, int* text_at);
// A draft reference of the object's data at an offset of draft_ref_offsets.
std::int32_t draft_ref_get(const ENT_HEADER* object, int at);
void draft_ref_put(ENT_HEADER* object, int at, std::int32_t block);

// Joins the drafting's cells to the method table as it is built: the
// extents of Text, Dim and Note objects (the box of the strokes they draw),
// the transform of Dim data, and the release and copy of Text, Dim and Note
// objects (each one user of its text block).
int drafting_install();
