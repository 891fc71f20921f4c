// The object model: the registry of object types, the method table (one row
// per operation, one column per type, each cell a handler or a plain value),
// object records, the object walk, attribute sets and the writer slots.
//
// The table is built once at start-up (omod_build_tables) and read-only
// afterwards. A registration that fails closes registration, which fails the
// whole build; the build then frees what it made and answers 0. Lookups out
// of range answer 0 or null, which callers read as "not supported".
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_list.h"
#include "geom/model/o_types.h"

struct BFS;
struct OBJ_EXTENTS_WALK;
struct OMOD_WALK;

constexpr int OMOD_MAX_TYPES = 256;
constexpr int OMOD_MAX_GEOMETRIES = 32;
constexpr int OMOD_MAX_SIMPLE_SIZE = 419;

// One registered type, as the build lists it.
struct OMOD_TYPE {
  const char* name;
  std::int32_t size;         // the declared size (the simple-type limit and the files)
  std::int32_t memory_size;  // the struct's size: what copies copy
  std::int32_t code;
  std::uint32_t geometry_bit;
  std::uint8_t simple;
  std::uint8_t has_pointers;  // its data cannot be written byte for byte
};

// 256-bit sets of type indices.
struct OMOD_TYPESET {
  std::uint32_t w[8];
};
inline int typeset_test(const OMOD_TYPESET* s, int t) {
  return t >= 0 && t < OMOD_MAX_TYPES && (s->w[t >> 5] >> (t & 31) & 1u);
}
inline void typeset_add(OMOD_TYPESET* s, int t) {
  if (t >= 0 && t < OMOD_MAX_TYPES) s->w[t >> 5] |= 1u << (t & 31);
}

// A cell: a handler's address or a plain value, as the row defines.
using OmodCell = std::intptr_t;

// The handler type of each handler row.
using OmodReleaseFn = int (*)(ENT_HEADER* object);                          // row 8
using OmodDescribeFn = int (*)(ENT_HEADER* object, char* buffer, int size);  // row 10
using OmodWalkFn = int (*)(ENT_HEADER* object, OMOD_WALK* walk);             // rows 11, 18-23, 31
using OmodDrawFn = int (*)(ENT_HEADER* object, void* context);               // rows 12, 13, 27
using OmodReverseFn = int (*)(ENT_HEADER* object);                          // row 14
using OmodExtentsFn = int (*)(const void* data, OBJ_EXTENTS_WALK* extents);  // row 15, o_extents.h
using OmodTransformFn = int (*)(void* data, const MAT4* m);                 // row 16
using OmodCacheFn = int (*)(ENT_HEADER* object);                            // rows 17, 32
using OmodWriteFn = int (*)(ENT_HEADER* object, BFS* stream);               // row 24
using OmodReadFn = int (*)(ENT_HEADER* object, BFS* stream, int version);   // rows 25, 26
using OmodExportFn = int (*)(ENT_HEADER* object, void* writer);             // rows 28, 29
using OmodFrameFn = int (*)(ENT_HEADER* object, MAT4* frame);               // row 30
using OmodClosureFn = int (*)(ENT_HEADER* object, std::int32_t* flag);      // row 33
using OmodInstanceFn = int (*)(ENT_HEADER* object, MAT4* placement, D_POINT box[2]);  // row 34
using OmodCopyFn = int (*)(const ENT_HEADER* source, ENT_HEADER* copy);     // row 35
// Row 36: the type's interactive editor (EditObject), inside the undo step
// its caller opened; the editor's result. Empty for a type without one.
using OmodEditFn = int (*)(ENT_HEADER* object);

template <typename F>
inline OmodCell omod_cell(F handler) {
  return reinterpret_cast<OmodCell>(handler);
}
template <typename F>
inline F omod_handler(OmodCell cell) {
  return reinterpret_cast<F>(cell);
}

// The operation identifiers: each holds its row's number once the build ran.
struct OMOD_OPS {
  int omod_op_traits = -1, omod_op_snap1 = -1, omod_op_snap2 = -1, omod_op_snap3 = -1, omod_op_snap4 = -1,
      omod_op_snap5 = -1, omod_op_snap6 = -1, omod_op_snap7 = -1, omod_op_release = -1, omod_op_name_text = -1,
      omod_op_describe = -1, omod_op_walk = -1, omod_op_draw_build = -1, omod_op_draw = -1, omod_op_reverse = -1,
      omod_op_extents = -1, omod_op_transform = -1, omod_op_view_cache_build = -1, omod_op_work1 = -1,
      omod_op_work2 = -1, omod_op_work3 = -1, omod_op_work4 = -1, omod_op_work5 = -1, omod_op_work6 = -1,
      omod_op_write = -1, omod_op_read = -1, omod_op_read_old = -1, omod_op_outline = -1, omod_op_dxf = -1,
      omod_op_vrml = -1, omod_op_frame = -1, omod_op_work7 = -1, omod_op_view_cache_free = -1, omod_op_closure = -1,
      omod_op_instance = -1, omod_op_copy = -1, omod_op_edit = -1;
};
extern OMOD_OPS omod_ops;

// Trait bits (row 0).
enum : std::uint32_t {
  OMOD_TRAIT_COMPOSITE = 1,
  OMOD_TRAIT_PLACED = 2,
  OMOD_TRAIT_CURVE = 4,
  OMOD_TRAIT_SELECT_MODE = 8,
  OMOD_TRAIT_DIM_FILTER = 16,
};

struct OMOD_METHOD_TABLE {
  std::int32_t type_count;
  std::int32_t op_count;
  std::uint16_t* sizes;        // declared sizes cut to 16 bits
  std::int32_t* memory_sizes;
  const char** names;
  std::int32_t* codes;
  std::uint32_t* geometry_bits;
  std::uint8_t* has_pointers;
  OmodCell* cells;             // op_count rows of type_count cells
  std::int32_t all;            // type_count + 1
  std::int32_t none;           // type_count + 2
  OMOD_TYPESET all_types;
  OMOD_TYPESET trait_sets[5];  // bits 1, 2, 4, 8, 16
  OMOD_TYPESET simple_types;   // registered simple: by-layer attributes in the walk
  OMOD_TYPESET single_types;   // walked by the default walk handler: no members, no own transform
};
extern OMOD_METHOD_TABLE omod_table;

// The geometry bits of the elementary types, for commands' type masks.
struct OMOD_BITS {
  std::uint32_t omod_bit_point = 0, omod_bit_line = 0, omod_bit_circle = 0, omod_bit_arc = 0, omod_bit_brep = 0,
      omod_bit_spline = 0, omod_bit_polyline = 0;
};
extern OMOD_BITS omod_bits;

int omod_build_tables();
void omod_free_tables();
int omod_tables_built();

// Registration (open only during the build). The plain form is for types
// whose data holds no pointers: memory size = declared size.
int omod_register_geometry(const char* name, std::int32_t size, std::int32_t code, std::uint32_t* bit,
                           int simple);
int omod_register_type_ex(const char* name, std::int32_t size, std::int32_t memory_size, int has_pointers,
                          std::int32_t code, std::uint32_t* bit, int simple);
int omod_register_type_at(int expected, const char* name, std::int32_t size, std::int32_t code,
                          std::uint32_t* bit, int simple);
int omod_register_operation(OmodCell default_cell);
int omod_register_core_types();
int omod_register_core_operations();
void omod_fill_core_rows();
// Writes one cell while registration is open (the cell hook, cell providers);
// 0 when closed or out of range.
int omod_set_cell(int row, int type, OmodCell cell);
int omod_registration_open();
void omod_close_registration();

// Later subsystems' cells: each provider runs right after the core rows are
// written; a provider answering 0 fails the build. At most 16.
using OmodCellProvider = int (*)();
int omod_add_cell_provider(OmodCellProvider provider);
void omod_clear_cell_providers();

inline int omod_type_valid(int type) { return type >= 0 && type < omod_table.type_count; }
// Inline: every object the walk visits looks up two cells.
inline const OmodCell* omod_method_row(int row) {
  if (!omod_table.cells || row < 0 || row >= omod_table.op_count) return nullptr;
  return omod_table.cells + static_cast<std::size_t>(row) * omod_table.type_count;
}
inline OmodCell omod_method(int type, int row) {
  const OmodCell* r = omod_method_row(row);
  return r && omod_type_valid(type) ? r[type] : 0;
}
// The object's editor from the edit row: its result, or -1 when its type has
// none (the caller then refuses the object).
int omod_edit_object(ENT_HEADER* object);
int omod_type_by_name(const char* name);
int omod_type_by_code(std::int32_t code);
inline std::uint32_t omod_traits(int type) {
  return static_cast<std::uint32_t>(omod_method(type, omod_ops.omod_op_traits));
}
inline int omod_is_composite(int type) { return (omod_traits(type) & OMOD_TRAIT_COMPOSITE) != 0; }
inline int omod_is_placed(int type) { return (omod_traits(type) & OMOD_TRAIT_PLACED) != 0; }
// The registered memory size of a type's data; 0 for an invalid type.
std::int32_t omod_type_memory_size(int type);
// The member list of a composite other than Insert; null for other types.
ENT_LIST* omod_member_list(ENT_HEADER* object);

// Calls by object. Frame: 1 with the matrix and whether it reverses orientation.
int omod_object_frame(ENT_HEADER* object, MAT4* frame, int* mirror);
// The closure answer; -1 with the flag cleared when the type has no handler.
int omod_object_closure(ENT_HEADER* object, std::int32_t* flag);
// The instance placement: the type's handler, else a placed type's leading
// matrix and box; 0 when neither.
int omod_object_instance(ENT_HEADER* object, MAT4* placement, D_POINT box[2]);
// The same for the construction commands: the reference segment (the box's
// two corners) and the matrix, each only when asked; nothing is written when
// the object has no placement (0).
int obj_get_snap_points(ENT_HEADER* object, D_POINT segment[2], MAT4* matrix);
// The type's transform on type data, when the type has one.
void omod_call_transform(int type, void* data, const MAT4* m);
