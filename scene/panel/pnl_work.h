// Panel records: the working record through which a panel is edited, its
// packed form (the data of a Panel object, geom/model/o_types.h PANEL_DATA:
// faces are the operations, edges the treatment assignments), operations
// placed on the outline's sides, treatment assignments with their rules, and
// the object tags panels use.
//
// Uses are counted exactly: every copy of a reference takes a use
// (pnl_ref_addref, pnl_treatment_addref), every release gives one back; an
// unnamed treatment whose last use goes is deleted. Failures answer 0 (or
// null) and report nothing; a failed unpack or copy gives back every use it
// took. Main thread only.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/model/o_list.h"
#include "geom/model/o_types.h"
#include "scene/panel/pnl_registry.h"

struct ENT_HEADER;

// Placement flags.
enum : std::int32_t {
  PNL_CUT = 0x01,
  PNL_MIRROR_Y = 0x02,
  PNL_MIRROR_X = 0x04,
  PNL_ADD = 0x08,
};
// Operation classes.
enum : std::int32_t {
  PNL_OP_OUTLINE = 0,
  PNL_OP_BODY = 1,
  PNL_OP_IDLE = 2,
};

// Where an operation sits: mode 1, 3, 5, 7 on side 0..3 of the outline's
// corner quadrilateral, 9 a point of the panel plane, -1 free; a0..a4 along,
// across, height, depth, angle (radians); flags as above, bits 4..11 the face
// code of the operation's elements.
struct PNL_PLACE {
  std::int32_t mode;
  double a[5];
  D_POINT normal;
  D_POINT direction;
  std::int32_t flags;
  std::int32_t extra;
};
struct PNL_OP {
  std::int32_t cls;
  std::int32_t item;
  std::int32_t reference;
  PNL_PLACE place;
};
struct PNL_ASSIGN {
  std::int32_t item;
  std::int32_t side;  // -1 every side of the item
  std::int32_t kind;
  std::int32_t treatment;
  std::int32_t data;  // the kind's data item (named tables' store), -1 none
  std::int32_t number;
};
struct PNL_WORK {
  double thickness;
  std::int32_t base_item;
  std::int32_t base_ref;
  ENT_HEADER* body;
  BARR ops;      // PNL_OP, in application order
  BARR assigns;  // PNL_ASSIGN
  ENT_LIST attached;
  std::int32_t next_item;
  std::int32_t next_assign;
  std::int32_t view_only;
};
using PNL_PACKED = PANEL_DATA;

// The byte records of the packed form.
constexpr int PNL_OP_BYTES = 112;
constexpr int PNL_ASSIGN_BYTES = 20;
void pnl_op_to_bytes(const PNL_OP* op, std::uint8_t out[PNL_OP_BYTES]);
void pnl_op_from_bytes(const std::uint8_t in[PNL_OP_BYTES], PNL_OP* op);
void pnl_assign_to_bytes(const PNL_ASSIGN* a, std::uint8_t out[PNL_ASSIGN_BYTES]);
void pnl_assign_from_bytes(const std::uint8_t in[PNL_ASSIGN_BYTES], std::int32_t number, PNL_ASSIGN* a);
double pnl_packed_thickness(const PNL_PACKED* p);
std::int32_t pnl_packed_base_item(const PNL_PACKED* p);
std::int32_t pnl_packed_base_ref(const PNL_PACKED* p);

// 2 without PNL_CUT and PNL_ADD; else 1 when the normal leaves the panel
// plane or a depth is given (a3), else 0.
std::int32_t pnl_place_class(const PNL_PLACE* place);

// The working record, packing and release.
void pnl_work_init(PNL_WORK* w);
void pnl_work_free(PNL_WORK* w);
int pnl_work_unpack(PNL_WORK* w, const PNL_PACKED* packed, int copy);
void pnl_work_pack(PNL_WORK* w, PNL_PACKED* out);
// Releases the record without making an object: one that owns its uses
// (not view-only) gives them back and destroys its body; then it is empty
// (pnl_work_init), so a second release finds nothing.
void pnl_work_release(PNL_WORK* w);
int pnl_packed_copy(const PNL_PACKED* source, PNL_PACKED* out);
// A record of its own with the source's contents (uses taken, its body
// copied, no attached objects); the source stays as it was. 1, or 0 with
// out empty.
int pnl_work_copy(const PNL_WORK* source, PNL_WORK* out);
// Gives back every use the packed form holds (the panel's own data when
// packed is null), frees its records and destroys its body; 1 when every
// release succeeded. What it gave back is cleared, so destroying the panel
// afterwards gives nothing back twice.
int pnl_packed_release(ENT_HEADER* panel, PNL_PACKED* packed);
// A Panel object holding the packed form (not yet in the scene), its
// attached objects owned by it.
ENT_HEADER* pnl_object_create(const PNL_PACKED* packed);
void pnl_work_set_thickness(PNL_WORK* w, double value);
int pnl_work_set_body(PNL_WORK* w, ENT_HEADER* body);

// Operations and the base outline.
PNL_OP* pnl_op_at(const PNL_WORK* w, std::int32_t index);
PNL_ASSIGN* pnl_assign_at(const PNL_WORK* w, std::int32_t index);
// The base pair (index -1) or the operation of the item; 1 when found.
int pnl_op_find_by_item(PNL_WORK* w, std::int32_t item, PNL_OP** op, PNL_PAIR* pair, std::int32_t* index);
int pnl_op_ref_make(int source, PNL_PAIR* out, std::int32_t item, PNL_WORK* w, std::int32_t kind, std::int32_t length,
                    const void* params, std::int32_t shape_id, const char* shape_name);
std::int32_t pnl_op_add(PNL_WORK* w, const PNL_PLACE* place, int source, std::int32_t kind, std::int32_t length,
                        const void* params, std::int32_t shape_id, const char* shape_name);
std::int32_t pnl_op_add_from_params(PNL_WORK* w, std::int32_t kind, std::int32_t length, const void* params,
                                    const PNL_PLACE* place);
std::int32_t pnl_op_replace(PNL_WORK* w, std::int32_t item, const PNL_PLACE* place, int source, std::int32_t kind,
                            std::int32_t length, const void* params, std::int32_t shape_id, const char* shape_name);
std::int32_t pnl_op_replace_from_params(PNL_WORK* w, std::int32_t item, std::int32_t kind, std::int32_t length,
                                        const void* params, const PNL_PLACE* place);
// Gives back the item's reference. With both outputs the entry stays and is
// handed out (the operation, null for the base, and the slot of its
// reference, now 0); without, it goes with every assignment of its item.
int pnl_op_remove(PNL_WORK* w, std::int32_t item, PNL_OP** op, std::int32_t** holder);
int pnl_op_remove_item(PNL_WORK* w, std::int32_t item);
int pnl_ops_clear(PNL_WORK* w);
std::int32_t pnl_base_set(PNL_WORK* w, int source, std::int32_t kind, std::int32_t length, const void* params,
                          std::int32_t shape_id, const char* shape_name);
std::int32_t pnl_base_set_from_params(PNL_WORK* w, std::int32_t kind, std::int32_t length, const void* params);
// Gives the base outline back an earlier item number that no operation holds
// (its assignments go with it), so an outline set again from an unchanged
// description is stored as before; 0 when the number is taken or none.
int pnl_base_renumber(PNL_WORK* w, std::int32_t item);

// Assignments.
int pnl_assign_allowed(std::int32_t kind, std::int32_t side, PNL_WORK* w, std::int32_t item);
int pnl_assign_unique(std::int32_t side, std::int32_t kind, const PNL_WORK* w, std::int32_t item,
                      const PNL_ASSIGN* ignore);
std::int32_t pnl_assign_add(std::int32_t side, PNL_WORK* w, const NAMED_BODY* treatment, std::int32_t item);
std::int32_t pnl_assign_add_by_treatment(PNL_WORK* w, std::int32_t item, std::int32_t side, std::int32_t treatment);
std::int32_t pnl_assign_add_new_params(PNL_WORK* w, std::int32_t item, std::int32_t side, std::int32_t kind,
                                       std::int32_t generator_kind, std::int32_t length, const void* params,
                                       std::int32_t extra_length, const void* extra);
std::int32_t pnl_assign_add_new_shape(PNL_WORK* w, std::int32_t item, std::int32_t side, std::int32_t kind,
                                      std::int32_t shape_id, std::int32_t extra_length, const void* extra);
std::int32_t pnl_assign_find(const PNL_WORK* w, std::int32_t item, std::int32_t kind, std::int32_t side, int exact,
                             std::int32_t n);
std::int32_t pnl_assign_find_by_code(const PNL_WORK* w, std::int32_t code, std::int32_t kind, std::int32_t n);
std::int32_t pnl_assign_next_of_kind(const PNL_WORK* w, std::int32_t kind, std::int32_t* position,
                                     std::int32_t* item, std::int32_t* side, std::int32_t* number);
PNL_ASSIGN* pnl_assign_find_by_number(const PNL_WORK* w, std::int32_t number, std::int32_t* index);
int pnl_assign_get(const PNL_WORK* w, std::int32_t number, std::int32_t* treatment, std::int32_t* kind,
                   std::int32_t* item, std::int32_t* side, std::int32_t* extra_length, const std::uint8_t** extra,
                   char* name, std::int32_t* reference);
int pnl_assign_change(PNL_WORK* w, std::int32_t number, std::int32_t treatment, std::int32_t item, std::int32_t side);
int pnl_assign_remove_by_number(PNL_WORK* w, std::int32_t number);
int pnl_assign_remove_matching(PNL_WORK* w, std::int32_t item, std::int32_t side, std::int32_t kind);
int pnl_assign_remove_by_treatment(PNL_WORK* w, std::int32_t item, std::int32_t side, std::int32_t treatment);
int pnl_assign_order(const void* a, const void* b);
// One use of the treatment given back; an unnamed one left unused is deleted.
int pnl_treatment_drop(std::int32_t id);

// The item's outline with each element's code replaced by its side number.
int pnl_op_outline_sides(PNL_WORK* w, CONTOUR* outline, std::int32_t item);

// Object tags.
constexpr std::int16_t PNL_TAG_PART = 403;
constexpr std::int16_t PNL_TAG_VALUES = 404;
void pnl_tag_part(ENT_HEADER* object);
void pnl_tag_values_set(ENT_HEADER* object, const std::int32_t values[3]);
int pnl_tag_values_get(const ENT_HEADER* object, std::int32_t values[3]);
std::int32_t pnl_tag_of(const ENT_HEADER* object);
void pnl_tag_spread(const ENT_HEADER* source, ENT_LIST* objects);
