// The panels' shape and treatment registries, over the scene's named tables
// (scene/named/named_tables.h): shapes are its named shapes, treatments its
// named bodies, the generators its shape kinds, the treatment kinds its body
// classes, and every parameter and extra item lives in its item store,
// written and read through its entry data buffer (the staging buffer here).
//
// A shape reference is 0 or negative for none, PNL_NAMED_REF | id for a named
// shape, any other positive value a private item holding the generator kind
// (i32) and the parameters. The private items of panels and their operations
// (what pnl_ref_* and pnl_shape_params_store take) are in the panel value
// store of geom/model/o_panel.h, which the Panel object's copy and release
// and the scene file share; those of treatments in the named tables' store. Generator kind 1 keeps a contour record itself:
// its header, its points (31 bytes each) and its contour starts (4 bytes
// each), little-endian, field by field (pnl_contour_bytes).
//
// Failures: nothing here reports. Functions answer 0 (or -1, or null) and
// leave the tables as they were when a lookup, a check, a load or a store
// fails, except that a shape or treatment being redefined keeps its id while
// its old item may already be gone. Main thread only.
#pragma once

#include <cstdint>

#include "geom/curves/contour.h"
#include "scene/named/named_tables.h"

constexpr std::int32_t PNL_NAMED_REF = NAMED_SHAPE_REF;

// Where a treatment's or an operation's shape comes from.
enum PnlSource : int {
  PNL_FROM_PARAMS = 1,
  PNL_FROM_SHAPE_ID = 2,
  PNL_FROM_SHAPE_NAME = 3,
};

// The parameter items made and given back since the registries were set up.
struct PNL_COUNTERS {
  std::int32_t items_created;
  std::int32_t items_released;
};
extern PNL_COUNTERS pnl_counters;
// Set: defining a name that exists replaces its definition; off: the
// existing id is answered and nothing changes.
extern int pnl_replace_definitions;

// Set-up at start (the tables with their built-in rows, and the stored
// contour generator of kind 1), the reset of a new scene (ids from 1 again)
// and the release at shutdown.
void pnl_registry_init();
void pnl_registry_reset();
void pnl_registry_free();
// Rows replace those of the same kind.
void pnl_generators_register(const SHAPE_KIND_ROW* rows, std::int32_t n);
void pnl_kinds_register(const BODY_CLASS_ROW* rows, std::int32_t n);

// The staging buffer is the named tables' entry data buffer; these are its
// panel names (the stored item goes to the named tables' store).
inline void pnl_stage_reset() { edbuf_clear(); }
inline int pnl_stage_append(std::int32_t length, const void* bytes) { return edbuf_append(length, bytes); }
inline std::int32_t pnl_stage_store() { return edbuf_store(); }
inline int pnl_stage_load(std::int32_t item) { return edbuf_append_item(item); }

// Lookups. By name: the first entry whose name begins with the text
// (compared over the text's length, empty names skipped); none for an empty
// text. By id: the table is sorted by id first. Indices are 0-based.
NAMED_SHAPE* pnl_shape_find_by_name(const char* text, std::int32_t* index);
std::int32_t pnl_shape_id_by_name(const char* text);
NAMED_SHAPE* pnl_shape_find_by_id(std::int32_t id, std::int32_t* index);
// The shape at *index, moving it on; null past the end.
NAMED_SHAPE* pnl_shape_next(std::int32_t* index);
NAMED_BODY* pnl_treatment_find_by_name(const char* text, std::int32_t* index);
NAMED_BODY* pnl_treatment_find_by_id(std::int32_t id, std::int32_t* index);
const SHAPE_KIND_ROW* pnl_generator_find(std::int32_t kind);

// Parameters and references. For generator kind 1 params is a CONTOUR and
// length is not read.
int pnl_shape_params_check(std::int32_t kind, std::int32_t length, const void* params);
int pnl_shape_params_store(std::int32_t* item, const void* params, std::int32_t kind, std::int32_t length);
// Loads the reference's item into the staging buffer: its kind, the length
// and address of the parameters there (valid until the buffer changes).
int pnl_ref_load_params(std::int32_t reference, std::int32_t* kind, std::int32_t* length,
                        const std::uint8_t** params);
// A further use: a named shape's count grows (the same reference back); a
// private item is copied (the copy's reference back). 0 on failure; none
// (0 or negative) comes back unchanged.
std::int32_t pnl_ref_addref(std::int32_t reference);
// Gives a use back: a named shape's count drops; a private item is deleted.
int pnl_ref_release(std::int32_t reference);

// The item number and shape reference that place a shape on a panel.
struct PNL_PAIR {
  std::int32_t item;
  std::int32_t reference;
};
// The outline (a new allocation into out, when given) and its corners (zeros
// when the generator has none); with a positive item the outline's sides are
// numbered for it (pnl_outline_set_codes).
int pnl_ref_build_outline(const PNL_PAIR* pair, CONTOUR* out, double corners[8]);
int pnl_shape_build_outline(std::int32_t id, CONTOUR* out);

// Definitions; each answers the id, or 0.
std::int32_t pnl_shape_define(const char* name, std::int32_t kind, std::int32_t length, const void* params);
std::int32_t pnl_treatment_define(const char* name, const void* params, std::int32_t treatment_kind, int source,
                                  std::int32_t generator_kind, std::int32_t length, std::int32_t shape_id,
                                  const char* shape_name, std::int32_t extra_length, const void* extra);
std::int32_t pnl_treatment_define_params(const char* name, std::int32_t treatment_kind, std::int32_t generator_kind,
                                         std::int32_t length, const void* params, std::int32_t extra_length,
                                         const void* extra);
std::int32_t pnl_treatment_define_shape(const char* name, std::int32_t treatment_kind, std::int32_t shape_id,
                                        std::int32_t extra_length, const void* extra);
// Refused (0) while the treatment is in use.
int pnl_treatment_delete(NAMED_BODY* treatment, std::int32_t index);
std::int32_t pnl_treatment_addref(std::int32_t id);
// Outputs may be null. The extra bytes are the staging buffer's (valid until
// it changes); the name copy takes 256 bytes.
int pnl_treatment_get(std::int32_t id, CONTOUR* outline, std::int32_t* extra_length, const std::uint8_t** extra,
                      char* name, std::int32_t* reference);
// From the outline's box: height, top (max y) and depth (-min y); zeros when
// it cannot be built.
void pnl_treatment_extents(std::int32_t id, double* height, double* top, double* depth);

// Treatment kinds.
void pnl_kind_flags_clear(std::int32_t kind);
void pnl_kind_flags_mark(std::int32_t kind);
// -1 unknown kind; 1 (flag 0x10), 2 (flag 0x20) or 0 by the kind's first row.
int pnl_kind_rule(std::int32_t kind);

// Generator kind 1's bytes: the contour record in, and back out (a new
// allocation; 0 when the bytes are short or do not agree with their counts).
int pnl_contour_bytes(const CONTOUR* c);  // appended to the staging buffer
int pnl_contour_from_bytes(const std::uint8_t* bytes, std::int32_t length, CONTOUR* out);
