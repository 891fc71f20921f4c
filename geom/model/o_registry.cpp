// The type registry and the method table.
#include <cstdio>
#include <cstring>

#include "core/alloc/alloc.h"
#include "core/app/hooks.h"
#include "core/app/seams.h"
#include "core/containers/barr.h"
#include "core/text/textutil.h"
#include "geom/model/closed_state.h"
#include "geom/model/curve_seams.h"
#include "geom/model/ext_services.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_handlers.h"
#include "geom/model/o_light.h"
#include "geom/model/o_model.h"
#include "geom/model/o_panel.h"
#include "geom/model/o_seams.h"
#include "geom/model/o_walk.h"
#include "platform/text/numfmt.h"
#include "platform/ui/ui.h"

// Empty until omod_build_tables fills it; a non-null `cells` is the test for built tables. `cells`
// is one flat array with a row per operation and a column per type.
OMOD_METHOD_TABLE omod_table{};

// Row numbers, written as the operations are registered. They mean nothing before the first build,
// and freeing the tables does not reset them.
OMOD_OPS omod_ops{};
OMOD_BITS omod_bits{};

namespace {

// Build state: the registration lists and the open flag.
BARR g_types{};
BARR g_ops{};
// Registration is accepted only while this is true. A refused call also sets it to false, which is
// how omod_build_tables notices a failure inside a hook that returns nothing.
bool g_open = false;
std::uint32_t g_next_bit = 1;
// Set once the top bit is handed out, because shifting further would give 0, which stands for no
// bit.
bool g_bits_exhausted = false;

constexpr int kMaxProviders = 16;
// Kept when the tables are freed, so a later build runs the same providers again.
OmodCellProvider g_providers[kMaxProviders]{};

// In debug mode a refused registration says why in a box.
void debug_box(const char* text) {
  if (app_state.diag_mode)
    plat::ui().message_box(nullptr, text, "!", plat::MB_OK | plat::MB_ICONERROR | plat::MB_TASKMODAL);
}

const OMOD_TYPE* type_at(int i) { return static_cast<const OMOD_TYPE*>(barr_at(&g_types, i)); }

// One refused registration spoils the whole build: later calls find registration closed and answer
// -1 too.
int refuse() {
  g_open = false;
  return -1;
}

// `size` goes to the table's sizes, while `memory_size` is what obj_alloc reserves behind the
// header. A null `bit` asks for no geometry bit.
struct CoreType {
  const char* name;
  std::int32_t size;
  std::int32_t memory_size;
  int has_pointers;
  std::int32_t code;
  std::uint32_t* bit;
  int simple;
};

}  // namespace

int omod_registration_open() { return g_open ? 1 : 0; }
// Called from inside a build hook, this makes the build fail, since the flag is tested when the
// hook returns.
void omod_close_registration() { g_open = false; }

// Answers the new type's index, which is its place in the list and later its column in the table,
// or -1. The name is kept as a pointer, so the string must outlive the tables.
int omod_register_type_ex(const char* name, std::int32_t size, std::int32_t memory_size, int has_pointers,
                          std::int32_t code, std::uint32_t* bit, int simple) {
  if (!g_open) return -1;
  if (g_types.count >= OMOD_MAX_TYPES) return refuse();
  // Compared without regard to case, as omod_type_by_name does; of two such names it could find
  // just the first.
  for (int i = 0; i < g_types.count; ++i)
    if (text_cmp_nocase(type_at(i)->name, name) == 0) return refuse();
  // A code of -1 asks for one made from the index: PolyLine is registered at index 12 and gets
  // -12, Note at 15 gets -15.
  if (code == -1) code = -g_types.count;
  if (simple && size > OMOD_MAX_SIMPLE_SIZE) {
    debug_box(plat::c_format("Увеличь MAX_SIMPLE_GEO_SIZE в o_model до %d", static_cast<int>(size)).c_str());
    return refuse();
  }
  std::uint32_t granted = 0;
  // Bits are handed out in order of request, not by type index: the core types take 1 for Point, 2
  // for Line, 4 for Circle, 8 for Arc, 16 for BRep, 32 for Spline and 64 for PolyLine.
  if (bit) {
    if (g_bits_exhausted) {
      debug_box("Элементарных геометрий > 32");
      return refuse();
    }
    granted = g_next_bit;
    // The 32nd request gets 0x80000000 and sets the flag; the 33rd is refused.
    if (g_next_bit == 0x80000000u)
      g_bits_exhausted = true;
    else
      g_next_bit <<= 1;
    *bit = granted;
  }
  const OMOD_TYPE t{name, size, memory_size, code, granted, static_cast<std::uint8_t>(simple ? 1 : 0),
                    static_cast<std::uint8_t>(has_pointers ? 1 : 0)};
  if (!barr_append(&g_types, &t)) return refuse();
  return g_types.count - 1;
}

// For types whose size is the same in both senses and whose data has no pointers to declare.
int omod_register_geometry(const char* name, std::int32_t size, std::int32_t code, std::uint32_t* bit,
                           int simple) {
  return omod_register_type_ex(name, size, size, 0, code, bit, simple);
}

// For callers that depend on a fixed index. A type that lands elsewhere closes registration, so
// the build is given up rather than run with shifted numbers.
int omod_register_type_at(int expected, const char* name, std::int32_t size, std::int32_t code,
                          std::uint32_t* bit, int simple) {
  if (omod_register_geometry(name, size, code, bit, simple) != expected) return refuse();
  return expected;
}

// Answers the row number. The default cell is later written to the whole row, so it serves types
// that set no handler of their own, those added by hooks included.
int omod_register_operation(OmodCell default_cell) {
  if (!g_open) return -1;
  if (!barr_append(&g_ops, &default_cell)) return refuse();
  return g_ops.count - 1;
}

int omod_register_core_types() {
  const CoreType kTypes[OT_CORE_COUNT] = {
      {"Text", 225, sizeof(TEXT_DATA), 0, 0, nullptr, 1},
      {"Point", 24, sizeof(D_POINT), 0, 1, &omod_bits.omod_bit_point, 1},
      {"Line", 48, sizeof(LINE_DATA), 0, 2, &omod_bits.omod_bit_line, 1},
      {"Circle", 56, sizeof(CIRCLE_DATA), 0, 3, &omod_bits.omod_bit_circle, 1},
      {"Arc", 120, sizeof(ARC_DATA), 0, 4, &omod_bits.omod_bit_arc, 1},
      {"Path", 189, sizeof(PATH_DATA), 1, 5, nullptr, 0},
      {"BRep", 184, sizeof(BREP_DATA), 0, 6, &omod_bits.omod_bit_brep, 0},
      {"Group", 188, sizeof(GROUP_DATA), 1, 7, nullptr, 0},
      {"Dim", 419, sizeof(DIM_DATA), 0, 10, nullptr, 1},
      {"Insert", 180, sizeof(INSERT_DATA), 0, 11, nullptr, 0},
      {"Spline", 22, sizeof(SPLINE_DATA), 1, 12, &omod_bits.omod_bit_spline, 1},
      {"Frame", 204, sizeof(FRAME_DATA), 1, 15, nullptr, 0},
      {"PolyLine", 146, sizeof(CONTOUR), 1, -1, &omod_bits.omod_bit_polyline, 1},
      {"Light", 120, sizeof(LIGHT_DATA), 0, -1, nullptr, 0},
      {"Panel", 224, sizeof(PANEL_DATA), 1, -1, nullptr, 0},
      {"Note", 287, sizeof(NOTE_DATA), 0, -1, nullptr, 0},
  };
  for (int i = 0; i < OT_CORE_COUNT; ++i) {
    const CoreType& c = kTypes[i];
    // The array order has to match the OT_ constants, because other code indexes by them; a row
    // out of place ends the build here.
    if (omod_register_type_ex(c.name, c.size, c.memory_size, c.has_pointers, c.code, c.bit, c.simple) != i)
      return refuse();
  }
  return 1;
}

int omod_register_core_operations() {
  struct Op {
    int* id;
    OmodCell cell;
  };
  // Rows are numbered in this order: with no operation registered earlier, release is row 8 and
  // copy row 35. A default of 0 means no handler, which callers such as obj_copy_data test for.
  // The default release cell answers 1 instead, so destroy_tree can free types that own nothing
  // special. The traits and name text rows hold plain numbers, not functions.
  const Op kOps[] = {
      {&omod_ops.omod_op_traits, 0},
      {&omod_ops.omod_op_snap1, 0},
      {&omod_ops.omod_op_snap2, 0},
      {&omod_ops.omod_op_snap3, 0},
      {&omod_ops.omod_op_snap4, 0},
      {&omod_ops.omod_op_snap5, 0},
      {&omod_ops.omod_op_snap6, 0},
      {&omod_ops.omod_op_snap7, 0},
      {&omod_ops.omod_op_release, omod_cell(&omod_return_1<ENT_HEADER*>)},
      {&omod_ops.omod_op_name_text, 13258},
      {&omod_ops.omod_op_describe, omod_cell(&omod_default_describe)},
      {&omod_ops.omod_op_walk, omod_cell(&omod_walk_default)},
      {&omod_ops.omod_op_draw_build, omod_cell(&omod_default_empty_piece)},
      {&omod_ops.omod_op_draw, omod_cell(&omod_default_empty_piece)},
      {&omod_ops.omod_op_reverse, omod_cell(&omod_return_1<ENT_HEADER*>)},
      {&omod_ops.omod_op_extents, omod_cell(&omod_return_1<const void*, OBJ_EXTENTS_WALK*>)},
      {&omod_ops.omod_op_transform, 0},
      {&omod_ops.omod_op_view_cache_build, 0},
      {&omod_ops.omod_op_work1, omod_cell(&omod_return_1<ENT_HEADER*, OMOD_WALK*>)},
      {&omod_ops.omod_op_work2, omod_cell(&omod_return_1<ENT_HEADER*, OMOD_WALK*>)},
      {&omod_ops.omod_op_work3, omod_cell(&omod_return_1<ENT_HEADER*, OMOD_WALK*>)},
      {&omod_ops.omod_op_work4, omod_cell(&omod_return_1<ENT_HEADER*, OMOD_WALK*>)},
      {&omod_ops.omod_op_work5, omod_cell(&omod_return_1<ENT_HEADER*, OMOD_WALK*>)},
      {&omod_ops.omod_op_work6, omod_cell(&omod_return_1<ENT_HEADER*, OMOD_WALK*>)},
      {&omod_ops.omod_op_write, omod_cell(&omod_default_write)},
      {&omod_ops.omod_op_read, 0},
      {&omod_ops.omod_op_read_old, 0},
      {&omod_ops.omod_op_outline, omod_cell(&omod_default_empty_piece)},
      {&omod_ops.omod_op_dxf, omod_cell(&omod_return_1<ENT_HEADER*, void*>)},
      {&omod_ops.omod_op_vrml, omod_cell(&omod_return_1<ENT_HEADER*, void*>)},
      {&omod_ops.omod_op_frame, omod_cell(&omod_default_frame)},
      {&omod_ops.omod_op_work7, omod_cell(&omod_return_1<ENT_HEADER*, OMOD_WALK*>)},
      {&omod_ops.omod_op_view_cache_free, omod_cell(&omod_return_1<ENT_HEADER*>)},
      {&omod_ops.omod_op_closure, 0},
      {&omod_ops.omod_op_instance, 0},
      {&omod_ops.omod_op_copy, 0},
      {&omod_ops.omod_op_edit, 0},
  };
  for (const Op& op : kOps) {
    const int row = omod_register_operation(op.cell);
    if (row < 0) return 0;
    *op.id = row;
  }
  return 1;
}

namespace {

// Checks no range, so callers must pass a valid row and type. With 16 types, row 8 and type 14
// land at 8 * 16 + 14 = 142.
void put(int row, int type, OmodCell cell) {
  omod_table.cells[static_cast<std::size_t>(row) * omod_table.type_count + type] = cell;
}
// The function's signature is lost in the cell. It has to be the one that readers of this row name
// in omod_handler, or the call goes through the wrong type.
template <typename F>
void put_fn(int row, int type, F fn) {
  put(row, type, omod_cell(fn));
}

}  // namespace

// Runs after the defaults are in place and overwrites just the cells where a core type differs.
// Providers and the last hook come later and can replace what is set here.
void omod_fill_core_rows() {
  // Indexed by type. Bit b puts the type into trait_sets[b]: Path has 11 = 1 + 2 + 8 and joins
  // sets 0, 1 and 3; PolyLine has 28 = 4 + 8 + 16 and joins 2, 3 and 4.
  static const int kTraits[OT_CORE_COUNT] = {2, 0, 4, 4, 4, 11, 26, 11, 0, 11, 4, 0, 28, 0, 11, 2};
  // Also in type order. Types added by a hook keep the row's default, 13258, unless they set their
  // own cell.
  static const int kNames[OT_CORE_COUNT] = {13244, 13245, 13246, 13247, 13248, 13249, 13259, 13253,
                                             13337, 13254, 13255, 13256, 13393, 13411, 13395, 12731};
  for (int t = 0; t < OT_CORE_COUNT; ++t) {
    put(omod_ops.omod_op_traits, t, kTraits[t]);
    put(omod_ops.omod_op_name_text, t, kNames[t]);
  }
  // Object snap masks.
  const struct {
    int* row;
    int type;
    int mask;
  } kSnaps[] = {{&omod_ops.omod_op_snap1, OT_POINT, 7},    {&omod_ops.omod_op_snap1, OT_LINE, 5},
                {&omod_ops.omod_op_snap1, OT_ARC, 5},      {&omod_ops.omod_op_snap1, OT_BREP, 5},
                {&omod_ops.omod_op_snap1, OT_SPLINE, 5},   {&omod_ops.omod_op_snap1, OT_POLYLINE, 1},
                {&omod_ops.omod_op_snap2, OT_POINT, 7},    {&omod_ops.omod_op_snap2, OT_LINE, 7},
                {&omod_ops.omod_op_snap2, OT_ARC, 7},      {&omod_ops.omod_op_snap2, OT_BREP, 5},
                {&omod_ops.omod_op_snap3, OT_POINT, 7},    {&omod_ops.omod_op_snap3, OT_LINE, 7},
                {&omod_ops.omod_op_snap3, OT_CIRCLE, 7},   {&omod_ops.omod_op_snap3, OT_ARC, 7},
                {&omod_ops.omod_op_snap3, OT_BREP, 5},     {&omod_ops.omod_op_snap4, OT_POINT, 7},
                {&omod_ops.omod_op_snap4, OT_LINE, 5},     {&omod_ops.omod_op_snap4, OT_CIRCLE, 5},
                {&omod_ops.omod_op_snap4, OT_ARC, 5},      {&omod_ops.omod_op_snap4, OT_BREP, 5},
                {&omod_ops.omod_op_snap4, OT_POLYLINE, 1}, {&omod_ops.omod_op_snap5, OT_CIRCLE, 5},
                {&omod_ops.omod_op_snap5, OT_ARC, 5},      {&omod_ops.omod_op_snap6, OT_CIRCLE, 5},
                {&omod_ops.omod_op_snap6, OT_ARC, 5},      {&omod_ops.omod_op_snap7, OT_LINE, 1},
                {&omod_ops.omod_op_snap7, OT_CIRCLE, 3},   {&omod_ops.omod_op_snap7, OT_ARC, 3},
                {&omod_ops.omod_op_snap7, OT_PATH, 3},     {&omod_ops.omod_op_snap7, OT_BREP, 3}};
  // Pairs missing from the list keep the mask 0.
  for (const auto& s : kSnaps) put(*s.row, s.type, s.mask);

  // Handlers for data that a plain VFree would not clean up. Members are not their concern:
  // destroy_tree has freed those before it calls the release cell.
  put_fn(omod_ops.omod_op_release, OT_BREP, &omod_release_brep);
  put_fn(omod_ops.omod_op_release, OT_SPLINE, &omod_release_spline);
  put_fn(omod_ops.omod_op_release, OT_FRAME, &omod_release_frame);
  put_fn(omod_ops.omod_op_release, OT_POLYLINE, &omod_release_polyline);
  put_fn(omod_ops.omod_op_release, OT_PANEL, &omod_release_panel);

  // Types left out keep omod_walk_default, and the end of the build recognises them by exactly
  // that cell to fill single_types.
  put_fn(omod_ops.omod_op_walk, OT_PATH, &omod_walk_path);
  put_fn(omod_ops.omod_op_walk, OT_BREP, &omod_walk_brep);
  put_fn(omod_ops.omod_op_walk, OT_GROUP, &omod_walk_group);
  put_fn(omod_ops.omod_op_walk, OT_INSERT, &omod_walk_insert);
  put_fn(omod_ops.omod_op_walk, OT_FRAME, &omod_walk_matrix_elem);
  put_fn(omod_ops.omod_op_walk, OT_POLYLINE, &omod_walk_matrix_elem);
  put_fn(omod_ops.omod_op_walk, OT_PANEL, &omod_walk_panel);
  put_fn(omod_ops.omod_op_walk, OT_NOTE, &omod_walk_matrix_elem);

  // The default is 0 here, so for other types omod_object_closure answers -1 unless something sets
  // a cell later.
  put_fn(omod_ops.omod_op_closure, OT_BREP, &obj_closed_state_brep);
  put_fn(omod_ops.omod_op_closure, OT_POLYLINE, &obj_closed_state_polyline);

  put_fn(omod_ops.omod_op_reverse, OT_ARC, &omod_reverse_arc);
  put_fn(omod_ops.omod_op_reverse, OT_BREP, &omod_reverse_toggle);
  put_fn(omod_ops.omod_op_reverse, OT_INSERT, &omod_reverse_insert);
  put_fn(omod_ops.omod_op_reverse, OT_FRAME, &omod_reverse_toggle);
  put_fn(omod_ops.omod_op_reverse, OT_POLYLINE, &omod_reverse_toggle);

  for (int t : {OT_TEXT, OT_PATH, OT_BREP, OT_GROUP, OT_INSERT, OT_FRAME, OT_POLYLINE, OT_PANEL})
    put_fn(omod_ops.omod_op_transform, t, &omod_transform_matrix);
  put_fn(omod_ops.omod_op_transform, OT_POINT, &omod_transform_point);
  put_fn(omod_ops.omod_op_transform, OT_LINE, &omod_transform_line);
  put_fn(omod_ops.omod_op_transform, OT_CIRCLE, &omod_transform_circle);
  put_fn(omod_ops.omod_op_transform, OT_ARC, &omod_transform_arc);
  put_fn(omod_ops.omod_op_transform, OT_SPLINE, &omod_transform_spline);
  put_fn(omod_ops.omod_op_transform, OT_NOTE, &omod_transform_note);
  put_fn(omod_ops.omod_op_transform, OT_LIGHT, &omod_transform_light);

  for (int t : {OT_TEXT, OT_BREP, OT_GROUP, OT_INSERT, OT_FRAME, OT_POLYLINE, OT_PANEL, OT_NOTE})
    put_fn(omod_ops.omod_op_frame, t, &omod_frame_leading);
  put_fn(omod_ops.omod_op_frame, OT_DIM, &omod_frame_dim);
  put_fn(omod_ops.omod_op_frame, OT_POINT, &omod_frame_point);
  put_fn(omod_ops.omod_op_frame, OT_LINE, &omod_frame_line);
  put_fn(omod_ops.omod_op_frame, OT_CIRCLE, &omod_frame_circle);
  put_fn(omod_ops.omod_op_frame, OT_ARC, &omod_frame_circle);
  put_fn(omod_ops.omod_op_frame, OT_LIGHT, &omod_frame_light);

  // Types left out keep the default, which answers 1 and adds nothing to the extents.
  put_fn(omod_ops.omod_op_extents, OT_POINT, &ext_point);
  put_fn(omod_ops.omod_op_extents, OT_LINE, &ext_segment);
  put_fn(omod_ops.omod_op_extents, OT_CIRCLE, &ext_circle);
  put_fn(omod_ops.omod_op_extents, OT_ARC, &ext_arc);
  put_fn(omod_ops.omod_op_extents, OT_BREP, &ext_point_set);
  put_fn(omod_ops.omod_op_extents, OT_SPLINE, &ext_curve);
  put_fn(omod_ops.omod_op_extents, OT_FRAME, &ext_dispatch_list);
  put_fn(omod_ops.omod_op_extents, OT_POLYLINE, &ext_contour);
  put_fn(omod_ops.omod_op_extents, OT_LIGHT, &ext_light);

  // These eight are registered with has_pointers 0, but that flag does not decide the handler:
  // BRep and Insert have 0 as well and still need their own. A new type with no cell here cannot
  // be copied, and a tree that contains it fails as a whole.
  for (int t : {OT_TEXT, OT_POINT, OT_LINE, OT_CIRCLE, OT_ARC, OT_DIM, OT_LIGHT, OT_NOTE})
    put_fn(omod_ops.omod_op_copy, t, &omod_copy_bytes);
  put_fn(omod_ops.omod_op_copy, OT_PATH, &omod_copy_composite);
  put_fn(omod_ops.omod_op_copy, OT_GROUP, &omod_copy_composite);
  put_fn(omod_ops.omod_op_copy, OT_BREP, &omod_copy_brep);
  put_fn(omod_ops.omod_op_copy, OT_INSERT, &omod_copy_insert);
  put_fn(omod_ops.omod_op_copy, OT_FRAME, &omod_copy_frame);
  put_fn(omod_ops.omod_op_copy, OT_SPLINE, &omod_copy_spline);
  put_fn(omod_ops.omod_op_copy, OT_POLYLINE, &omod_copy_polyline);
  put_fn(omod_ops.omod_op_copy, OT_PANEL, &omod_copy_panel);
}

// Works only in the last stage of a build, when the cells exist and registration has been
// reopened, so it belongs in a provider or in the HOOK_ADD_TYPE_OPERATIONS hook. A refusal answers
// 0 but does not close registration.
int omod_set_cell(int row, int type, OmodCell cell) {
  if (!g_open || !omod_table.cells || row < 0 || row >= omod_table.op_count || !omod_type_valid(type)) return 0;
  put(row, type, cell);
  return 1;
}

// A null object and a type without an editor both answer -1.
int omod_edit_object(ENT_HEADER* object) {
  const auto editor = object ? omod_handler<OmodEditFn>(omod_method(object->type, omod_ops.omod_op_edit)) : nullptr;
  return editor ? editor(object) : -1;
}

// Slots fill from the front, so the first empty one ends the search. Adding the same provider
// twice keeps one entry; 0 means that all 16 slots are taken. It must be added before the build
// that is to run it.
int omod_add_cell_provider(OmodCellProvider provider) {
  for (OmodCellProvider& p : g_providers) {
    if (p == provider) return 1;
    if (!p) {
      p = provider;
      return 1;
    }
  }
  return 0;
}

void omod_clear_cell_providers() {
  for (OmodCellProvider& p : g_providers) p = nullptr;
}

namespace {

void free_lists() {
  barr_free(&g_types);
  barr_free(&g_ops);
}

// Leaves the table empty and the lists freed, so that a later omod_build_tables starts again from
// nothing.
int fail_build() {
  g_open = false;
  omod_free_tables();
  free_lists();
  return 0;
}

}  // namespace

// Collects types and operations in lists, sizes the table from the two counts, fills it in layers
// (defaults, core rows, providers, hook) so that a later layer wins, then derives the type sets
// and installs the seams. Answers 1 at once when the tables exist already.
int omod_build_tables() {
  if (omod_table.cells) return 1;
  free_lists();
  // Bits restart with the lists, so a rebuild with the same hooks hands out the same numbers.
  g_next_bit = 1;
  g_bits_exhausted = false;
  if (!barr_init(&g_types, sizeof(OMOD_TYPE)) || !barr_init(&g_ops, sizeof(OmodCell))) return fail_build();
  g_open = true;
  if (!omod_register_core_types()) return fail_build();
  // Runs after the core types, so that these keep the indexes 0 to OT_CORE_COUNT - 1 and added
  // types follow.
  if (auto hook = hook_get<HookVoidFn>(HOOK_ADD_OBJECT_TYPES)) hook();
  if (!g_open) return fail_build();
  if (!omod_register_core_operations()) return fail_build();
  if (auto hook = hook_get<HookVoidFn>(HOOK_AFTER_OBJECT_TYPES)) hook();
  if (!g_open) return fail_build();
  // The change kinds need no table of their own here: the undo journal keeps
  // them as the start-up registers them (undo_kind_add).
  g_open = false;

  // A reference to the global table, not a local copy: put() reads type_count from there, so the
  // counts must be set before the first cell is written.
  OMOD_METHOD_TABLE& t = omod_table;
  t.type_count = g_types.count;
  t.op_count = g_ops.count;
  if (!t.type_count || !t.op_count) return fail_build();
  t.sizes = static_cast<std::uint16_t*>(VMalloc(t.type_count * sizeof(std::uint16_t)));
  t.memory_sizes = static_cast<std::int32_t*>(VMalloc(t.type_count * sizeof(std::int32_t)));
  t.names = static_cast<const char**>(VMalloc(t.type_count * sizeof(const char*)));
  t.codes = static_cast<std::int32_t*>(VMalloc(t.type_count * sizeof(std::int32_t)));
  t.geometry_bits = static_cast<std::uint32_t*>(VMalloc(t.type_count * sizeof(std::uint32_t)));
  t.has_pointers = static_cast<std::uint8_t*>(VMalloc(t.type_count));
  t.cells = static_cast<OmodCell*>(VMalloc(t.type_count * t.op_count * static_cast<std::int32_t>(sizeof(OmodCell))));
  for (int r = 0; r < t.op_count; ++r) {
    const OmodCell d = *static_cast<const OmodCell*>(barr_at(&g_ops, r));
    for (int c = 0; c < t.type_count; ++c) put(r, c, d);
  }
  // Both values lie past the last index, so they cannot be mistaken for a type: with 16 types the
  // last is 15, `all` is 17 and `none` is 18.
  t.all = t.type_count + 1;
  t.none = t.type_count + 2;
  t.simple_types = {};
  for (int i = 0; i < t.type_count; ++i) {
    const OMOD_TYPE* ty = type_at(i);
    t.sizes[i] = static_cast<std::uint16_t>(ty->size);
    t.memory_sizes[i] = ty->memory_size;
    t.names[i] = ty->name;
    t.codes[i] = ty->code;
    t.geometry_bits[i] = ty->geometry_bit;
    t.has_pointers[i] = ty->has_pointers;
    if (ty->simple) typeset_add(&t.simple_types, i);
  }
  omod_fill_core_rows();
  // Reopened so that omod_set_cell is accepted. The table has its final dimensions by now, so a
  // type or operation registered from here on gets no column or row.
  g_open = true;
  for (OmodCellProvider p : g_providers)
    if (p && !p()) return fail_build();
  if (auto hook = hook_get<HookVoidFn>(HOOK_ADD_TYPE_OPERATIONS)) hook();
  if (!g_open) return fail_build();
  g_open = false;
  // The sets are worked out last because providers and the hook may still have changed the traits
  // and walk cells they depend on.
  t.all_types = {};
  t.single_types = {};
  for (OMOD_TYPESET& s : t.trait_sets) s = {};
  for (int i = 0; i < t.type_count; ++i) {
    typeset_add(&t.all_types, i);
    const std::uint32_t traits = static_cast<std::uint32_t>(omod_method(i, omod_ops.omod_op_traits));
    for (int b = 0; b < 5; ++b)
      if (traits & (1u << b)) typeset_add(&t.trait_sets[b], i);
    if (omod_method(i, omod_ops.omod_op_walk) == omod_cell(&omod_walk_default)) typeset_add(&t.single_types, i);
  }
  // The table holds its own copies of the figures, but its names still point at the strings given
  // at registration.
  free_lists();
  // Frame item records are sized by the registry, written and read alike.
  app_seams.obj_type_data_size = &omod_type_data_size_of_code;
  // Installed after the last step that can fail, so outside callers do not reach a table that is
  // half filled.
  model_seams.obj_extents = &obj_extents;
  solid_seams.cntr_body_maker = &omod_make_brep;
  curve_seams_install();
  ext_services_install();
  return 1;
}

// Also used on a partly built table by fail_build, so it cannot assume that the arrays or the
// seams were set.
void omod_free_tables() {
  OMOD_METHOD_TABLE& t = omod_table;
  mem_free_null(&t.sizes);
  mem_free_null(&t.memory_sizes);
  mem_free_null(&t.names);
  mem_free_null(&t.codes);
  mem_free_null(&t.geometry_bits);
  mem_free_null(&t.has_pointers);
  mem_free_null(&t.cells);
  // Zero counts make the lookups by name and code find nothing, and the null `cells` lets the
  // tables be built again.
  t = OMOD_METHOD_TABLE{};
  // The seams here are cleared just when they still hold this module's function, so a replacement
  // installed by someone else stays.
  if (app_seams.obj_type_data_size == &omod_type_data_size_of_code) app_seams.obj_type_data_size = nullptr;
  if (solid_seams.cntr_body_maker == &omod_make_brep) solid_seams.cntr_body_maker = nullptr;
  if (model_seams.obj_extents == &obj_extents) model_seams.obj_extents = nullptr;
  curve_seams_remove();
  ext_services_remove();
}

int omod_tables_built() { return omod_table.cells ? 1 : 0; }

// Answers -1 for an unknown name, and for every name while the tables are not built.
int omod_type_by_name(const char* name) {
  for (int i = 0; i < omod_table.type_count; ++i)
    if (text_cmp_nocase(omod_table.names[i], name) == 0) return i;
  return -1;
}

// Codes and indexes are separate numbers: Dim has code 10 but index 8. If two types share a code,
// the lower index is found.
int omod_type_by_code(std::int32_t code) {
  for (int i = 0; i < omod_table.type_count; ++i)
    if (omod_table.codes[i] == code) return i;
  return -1;
}

std::int32_t omod_type_memory_size(int type) { return omod_type_valid(type) ? omod_table.memory_sizes[type] : 0; }

ENT_LIST* omod_member_list(ENT_HEADER* object) {
  // An Insert refers to a block instead of holding members, so it is ruled out by name.
  // destroy_tree relies on this null to leave the block's objects alone.
  if (!object || object->type == OT_INSERT || !omod_is_composite(object->type)) return nullptr;
  return &ent_data_as<COMPOSITE_DATA>(object)->members;
}

// `mirror` may be null. On 0 it is left unwritten, since it is worked out from a frame that was
// obtained.
int omod_object_frame(ENT_HEADER* object, MAT4* frame, int* mirror) {
  auto fn = omod_handler<OmodFrameFn>(omod_method(object->type, omod_ops.omod_op_frame));
  if (!fn || !fn(object, frame)) return 0;
  if (mirror) *mirror = mat4_is_mirror(frame);
  return 1;
}

// A type without a handler answers -1 with *flag set to 0, so the flag can be read in that case
// too.
int omod_object_closure(ENT_HEADER* object, std::int32_t* flag) {
  auto fn = omod_handler<OmodClosureFn>(omod_method(object->type, omod_ops.omod_op_closure));
  if (!fn) {
    *flag = 0;
    return -1;
  }
  return fn(object, flag);
}

int omod_object_instance(ENT_HEADER* object, MAT4* placement, D_POINT box[2]) {
  // A type's own handler comes first; the shared PLACED_DATA layout is read only for placed types
  // without one. For the rest the answer is 0 and the outputs stay as they were.
  if (auto fn = omod_handler<OmodInstanceFn>(omod_method(object->type, omod_ops.omod_op_instance)))
    return fn(object, placement, box);
  if (!omod_is_placed(object->type)) return 0;
  const auto* p = ent_data_as<PLACED_DATA>(object);
  *placement = p->placement;
  box[0] = p->box[0];
  box[1] = p->box[1];
  return 1;
}

// Either output may be null. The values go through locals because omod_object_instance writes both
// without testing.
int obj_get_snap_points(ENT_HEADER* object, D_POINT segment[2], MAT4* matrix) {
  MAT4 placement;
  D_POINT box[2];
  if (!omod_object_instance(object, &placement, box)) return 0;
  if (segment) segment[0] = box[0], segment[1] = box[1];
  if (matrix) *matrix = placement;
  return 1;
}

// Takes the type and the bare data instead of a record, so it also serves data held outside an
// object. Without a handler the data stays unchanged and the caller is not told.
void omod_call_transform(int type, void* data, const MAT4* m) {
  if (auto fn = omod_handler<OmodTransformFn>(omod_method(type, omod_ops.omod_op_transform))) fn(data, m);
}
