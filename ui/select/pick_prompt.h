// The one-object and part picks: prompts that let the user point at one
// object (or one element of one) in a view, type an object reference, or
// choose the last created objects and the selection filters first; and the
// three small prompts the selection prompt asks through: one object at the
// cursor, a whole number and two points with a rubber band.
//
// Everything resolves through the process-wide selection request (sel_req,
// input/select/sel_req.h). Results are the input request's (macro/scanner.h):
// 0 break or failure, 2 cancelled, 3 picked, 6 a keyword; the rest as each
// function says. Main thread only.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "geom/kernel/vec.h"
#include "geom/model/o_model.h"
#include "macro/scanner.h"
#include "render/views/view_pick.h"

struct ENT_HEADER;
struct SEL_REQ;

// A root finder: the object to work on for a picked one, or null to refuse it.
using PickRootFn = ENT_HEADER* (*)(ENT_HEADER* object);

// Message texts of the picks.
enum : int {
  MSG_PICK_REFUSED = 13111,
  MSG_PICK_NO_OBJECTS = 13112,
  MSG_PICK_NOTHING_THERE = 13115,
  MSG_PICK_NO_MORE = 13116,
  MSG_PICK_NO_PART = 13148,
  MSG_PICK_PART_TAKEN = 13216,
  MSG_PICK_PERSPECTIVE = 13217,
  MSG_PICK_SAME_POINT = 13146,
};
// Options of the first stage.
enum : std::int32_t {
  PICK_OPT_LAST = 17013,
  PICK_OPT_TYPE_FILTER = 17608,
  PICK_OPT_LAYER_FILTER = 17349,
  PICK_OPT_COLOUR_FILTER = 17465,
  PICK_OPT_CLASS_FILTER = 17353,
};
// The request flags of the pick at the cursor and of a part pick.
constexpr std::uint32_t PICK_CURSOR_FLAGS = 1311753;  // 0x140409
constexpr std::uint32_t PICK_PART_REQ_FLAGS = 263177;  // 0x40409
// The highlight argument that draws the picked object highlighted.
constexpr int PICK_HIGHLIGHT = 13;

// ---- prompts for one object, a whole number and two points ----

// One object at the cursor: keywords and options as the request takes them;
// filter: the selection request to resolve through (null: sel_req itself).
// 3 with the object under the click (and its element's sub-item index, -1
// none), 4 when nothing lay there, 15 with a typed object, 1 after a
// message; other results unchanged.
int inp_pick_one_object(const std::int32_t* keywords, const std::int32_t* options, SEL_REQ* filter,
                        ENT_HEADER** object, int* index);
// 3 with the number (an empty answer gives 0); other results unchanged.
int inp_ask_whole_number(std::int32_t* out);
// Two different points, the second with a rubber band from the first.
// no_block: unless set, the prompt opens the counted macro block; owner, band and
// band_length belong to the caller's rubber band (kept for it, not read);
// draw: null for the rectangle from the first point. stage: 0 before the first
// point, 1 after it, 2 done (a stage of 1 asks the second point only, from
// points[0]). Each point is asked through pt2_prompt_echo (it becomes the last
// point and is echoed). Points in world coordinates, as the point prompt answers them;
// a second point equal to the first shows 13146 and is asked again. 3 with both; 2, 6 and 11
// when the user stopped; other results unchanged.
int inp_ask_two_points(int no_block, void* owner, const void* band, int band_length, const char* prompt,
                       ReqPointFn draw, D_POINT points[2], std::int16_t* stage);

// ---- one-object picks ----

// The general one-object pick. options: the caller's options (may be null);
// keywords: the caller's keywords; view_check: refuse perspective views and
// typed references (and offer no first stage); highlight: PICK_HIGHLIGHT draws
// the picked object highlighted; draw: the caller's hover drawing (or null).
// Out: the resolved type and object, and picked = 1 when a click picked it.
// 3 picked (15 never leaves: a typed object is 3 as well).
int inp_pick_object(int no_block, const char* prompt, const std::int32_t* options, const std::int32_t* keywords,
                    int view_check, int highlight, ReqPointFn draw, int* type, ENT_HEADER** object, int* picked);
// inp_pick_object without options, view check, highlight or drawing.
int inp_pick_object_ex(int no_block, const char* prompt, const std::int32_t* keywords, ENT_HEADER** object);
// sel_reset_request, allowed_types := types, then inp_pick_object_ex.
int inp_pick_object_filtered(const OMOD_TYPESET* types, int no_block, const char* prompt,
                             const std::int32_t* keywords, ENT_HEADER** object);
// One list as both option and keyword list.
int inp_pick_object_same_list(int no_block, const char* prompt, const std::int32_t* list, int view_check,
                              int highlight, ReqPointFn draw, int* type, ENT_HEADER** object, int* picked);

// One element of a picked object of the given types (a point, line, circle
// or arc; a typed object is taken whole) and its point nearest to the pick (a
// typed object: to the last point). 3 with *kind, the element's data (at
// most size bytes, the rest zeroed) and *nearest; else the request's result,
// or 0 with geo_error (13111 when the element cannot be read).
int pick_element_nearest(const char* prompt, const std::int32_t* options, const std::int32_t* keywords,
                             ReqPointFn draw, std::initializer_list<int> types, int* kind, void* data, int size,
                             D_POINT* nearest);

// ---- part picks ----

// One element of an object: types the objects that may be hit, part_types
// the element kinds wanted (hit geometry kinds), root the root finder the
// object goes through (null: the object as hit). Out: the object, the
// element's index in it (-1 the whole object) and its geometry (the kind and
// as many data bytes as the kind has). 3 picked at the cursor, 15 a whole
// object typed or taken as the last one.
int inp_pick_part(int no_block, const char* prompt, const std::int32_t* options, const std::int32_t* keywords,
                  const OMOD_TYPESET* types, const OMOD_TYPESET* part_types, PickRootFn root, ENT_HEADER** object,
                  int* part_index, PICK_GEOMETRY* part);
// inp_pick_part with its 15 answered as 3.
int inp_pick_object_ret3(int no_block, const char* prompt, const std::int32_t* options,
                         const std::int32_t* keywords, const OMOD_TYPESET* types, const OMOD_TYPESET* part_types,
                         PickRootFn root, ENT_HEADER** object, int* part_index, PICK_GEOMETRY* part);
int inp_pick_part_same_list(int no_block, const char* prompt, const std::int32_t* list, const OMOD_TYPESET* types,
                            const OMOD_TYPESET* part_types, PickRootFn root, ENT_HEADER** object, int* part_index,
                            PICK_GEOMETRY* part);
// The data size of an element kind (a hit geometry kind); 0 for a kind the
// part pick cannot take.
int pick_part_data_size(int kind);

// Fills input/pick.h's pick_seams with the part pick (element pick, next at
// the same point, second prompt).
void pick_prompts_install();
