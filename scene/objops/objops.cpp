#include "scene/objops/objops.h"

#include <cstring>

#include "core/containers/bstream.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_handlers.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_seams.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"
#include "scene/objops/objops_seams.h"

namespace {

const OBJOPS_VIEWS& views() { return objops_views; }

bool suppressed() { return views().redraw_suppressed && views().redraw_suppressed(); }
bool shown(int slot) { return views().slot_shown && views().slot_shown(slot); }
bool rendered(int slot) { return views().slot_rendered && views().slot_rendered(slot); }
void redraw(int slot, ENT_HEADER* object, int code) {
  if (views().redraw_entry) views().redraw_entry(slot, object, code);
}
void mark_all() {
  if (views().mark_all) views().mark_all();
}

// Opens a draw batch (with a redraw batch around it when asked) for one
// operation and closes them in reverse order.
class Batches {
 public:
  explicit Batches(bool redraw_too) : redraw_(redraw_too) {
    if (redraw_) obj_redraw_batch_begin();
    if (views().draw_batch_begin) views().draw_batch_begin();
  }
  ~Batches() { close(); }
  Batches(const Batches&) = delete;
  Batches& operator=(const Batches&) = delete;
  // The draw batch's result.
  int close() {
    if (closed_) return result_;
    closed_ = true;
    result_ = views().draw_batch_end ? views().draw_batch_end() : 1;
    if (redraw_) obj_redraw_batch_end();
    return result_;
  }

 private:
  bool redraw_;
  bool closed_ = false;
  int result_ = 1;
};

// The five entries: the four view slots, then the shared list.
DL_POS* entry_at(ENT_HEADER* object, int i) { return i < OBJ_VIEW_SLOTS ? &object->view_pos[i] : &object->render_pos; }
constexpr int kEntries = OBJ_VIEW_SLOTS + 1;

BSTREAM_POS stream_pos(const DL_POS* entry) { return {static_cast<BSTREAM_CHUNK*>(entry->chunk), entry->offset}; }

bool entry_live(const ENT_HEADER* object, const DL_POS* entry) {
  return entry->chunk && (!views().entry_live || views().entry_live(object, entry));
}

int entry_get(const DL_POS* entry, std::uint8_t bytes[DL_ENTRY_SIZE], const ENT_HEADER* object = nullptr) {
  return entry_live(object, entry) && bstream_read_at(stream_pos(entry), DL_ENTRY_SIZE, bytes);
}

// Positions left behind by lists rebuilt without the object count as none:
// nothing is read, written or redrawn through them.
void drop_stale(ENT_HEADER* object) {
  for (int i = 0; i < kEntries; ++i) {
    DL_POS* p = entry_at(object, i);
    if (p->chunk && !entry_live(object, p)) *p = DL_POS{};
  }
}

void entry_set_colour(const DL_POS* entry, int colour) {
  std::uint8_t bytes[DL_ENTRY_SIZE];
  if (!entry_get(entry, bytes) || bytes[DL_ENTRY_COLOUR_AT] == colour) return;
  bytes[DL_ENTRY_COLOUR_AT] = static_cast<std::uint8_t>(colour);
  bstream_write_at(stream_pos(entry), DL_ENTRY_SIZE, bytes);
}

void entry_set_hidden(const DL_POS* entry, bool hidden) {
  std::uint8_t bytes[DL_ENTRY_SIZE];
  if (!entry_get(entry, bytes)) return;
  std::uint16_t word = static_cast<std::uint16_t>(bytes[DL_ENTRY_WORD_AT] | bytes[DL_ENTRY_WORD_AT + 1] << 8);
  word = hidden ? (word | DL_ENTRY_HIDDEN) : (word & ~DL_ENTRY_HIDDEN);
  bytes[DL_ENTRY_WORD_AT] = static_cast<std::uint8_t>(word & 0xFF);
  bytes[DL_ENTRY_WORD_AT + 1] = static_cast<std::uint8_t>(word >> 8);
  bstream_write_at(stream_pos(entry), DL_ENTRY_SIZE, bytes);
}

// Whether any view entry has a chunk: the redraws and the colour writes act
// on those alone (the draws also on the shared list's).
bool has_view_entries(const ENT_HEADER* object) {
  return object->view_pos[0].chunk || object->view_pos[1].chunk || object->view_pos[2].chunk ||
         object->view_pos[3].chunk;
}

// The visit's answer: an Insert's block is not descended into.
int visited(const ENT_HEADER* object) { return object->type == OT_INSERT ? 3 : 1; }

// Visits every node of the tree with the caller's word in user[0]. Out of
// line: its record would weigh on the single-object paths of its callers.
__attribute__((noinline)) int visit_tree(ENT_HEADER* object, OmodVisitFn visit, std::intptr_t user) {
  OMOD_WALK w;
  omod_walk_init(&w);
  w.pre = visit;
  w.user[0] = user;
  return omod_walk_object(object, &w);
}

// The walk of a single object (omod_walk_single) with only a visit comes down
// to the visit, done by the caller without a walk record, and the first-piece
// flag the walk sets after it; its default handler has no element to call.
void visited_single(int visit_result) {
  if (visit_result == 1) scene_state.walk_first_piece = 1;
}

// Each shown view redraws the node's entry as erased.
void erase_entries(ENT_HEADER* object) {
  const int current = views().current_slot ? views().current_slot() : -1;
  for (int slot = 0; slot < OBJ_VIEW_SLOTS; ++slot) {
    if (!object->view_pos[slot].chunk || !shown(slot)) continue;
    redraw(slot, object,
           rendered(slot) ? OBJ_CODE_RENDERED : slot == current ? OBJ_CODE_ERASE_CURRENT : OBJ_CODE_ERASE_OTHER);
  }
}

int erase_node(ENT_HEADER* object, OMOD_WALK* = nullptr) {
  drop_stale(object);
  ent_clear_bits(object->flags2, ENT2_MARKER);
  ent_clear_bits(object->flags, ENT_ENTRIES_HIDDEN);
  if (has_view_entries(object)) erase_entries(object);
  if (views().release_entries && views().release_entries(object) > 0) mark_all();
  return visited(object);
}

int erase_silent_node(ENT_HEADER* object, OMOD_WALK* w) {
  drop_stale(object);
  if (!(object->flags & ENT_ENTRIES_HIDDEN)) {
    object->flags |= ENT_ENTRIES_HIDDEN;
    auto* marked = reinterpret_cast<bool*>(w->user[0]);
    if (!*marked) mark_all();
    *marked = true;
  }
  erase_entries(object);
  for (int i = 0; i < kEntries; ++i) entry_set_hidden(entry_at(object, i), true);
  return visited(object);
}

int unhide_node(ENT_HEADER* object, OMOD_WALK*) {
  drop_stale(object);
  object->flags &= ~ENT_ENTRIES_HIDDEN;
  for (int i = 0; i < kEntries; ++i) entry_set_hidden(entry_at(object, i), false);
  return visited(object);
}

int highlight_node(ENT_HEADER* object, OMOD_WALK*) {
  drop_stale(object);
  for (int slot = 0; slot < OBJ_VIEW_SLOTS; ++slot) {
    entry_set_colour(&object->view_pos[slot], OBJ_CODE_HIGHLIGHT);
    if (object->view_pos[slot].chunk && shown(slot)) redraw(slot, object, OBJ_CODE_HIGHLIGHT);
  }
  return visited(object);
}

// Writes the colour of the draw (241: the colour the walk resolved for the
// node) into the node's entries and redraws them, under the node's flags as
// the walk has them. A single object drawn without a walk (w null) has what
// a walk gives its top: its own flags and omod_walk_top_colour.
void draw_entries(ENT_HEADER* object, int colour, const OMOD_WALK* w) {
  const std::uint32_t flags = w ? w->flags : object->flags;
  if (colour == OBJ_CODE_OWN_COLOUR) colour = w ? w->colour : omod_walk_top_colour(object);
  if ((colour == COLOUR_BY_LAYER || colour == COLOUR_BY_BLOCK) && (flags & ENT_BOX_DISPLAY))
    colour = scene_state.ent_defaults.colour;
  for (int i = 0; i < kEntries; ++i) entry_set_colour(entry_at(object, i), colour);
  for (int slot = 0; slot < OBJ_VIEW_SLOTS; ++slot)
    if (object->view_pos[slot].chunk && shown(slot))
      redraw(slot, object, rendered(slot) ? OBJ_CODE_RENDERED : OBJ_CODE_REDRAW);
}

int draw_one(ENT_HEADER* object, int colour, const OMOD_WALK* w) {
  drop_stale(object);
  if (has_view_entries(object) || object->render_pos.chunk) draw_entries(object, colour, w);
  return visited(object);
}

// user[0]: the colour of the draw.
int draw_node(ENT_HEADER* object, OMOD_WALK* w) {
  return draw_one(object, static_cast<int>(w->user[0]), w);
}

void draw_tree(ENT_HEADER* object, int colour, int skip_rendered) {
  if (!object || suppressed()) return;
  ent_clear_bits(object->flags2, ENT2_MARKER);
  if (colour == OBJ_CODE_OWN_COLOUR && object->layer != LAYER_NONE && model_seams.layer_apply_defaults) {
    std::uint8_t c = OBJ_CODE_OWN_COLOUR, line_type = LAYER_NONE, line_width = 0;
    float width = 0;
    model_seams.layer_apply_defaults(object->layer, &c, &line_type, &width, &line_width);
    colour = c;
  }
  Batches batch(false);
  // A single object's walk gives the visit only its own flags and the top colour.
  if (omod_walk_single(object))
    visited_single(draw_one(object, colour, nullptr));
  else
    visit_tree(object, &draw_node, colour);
  if (!skip_rendered) obj_views_update_rendered(object);
}

int transform_node(ENT_HEADER* object, OMOD_WALK* w) {
  const auto* m = reinterpret_cast<const MAT4*>(w->user[0]);
  if (std::uint8_t* light = ext_get_rec120(object)) omod_transform_light(light, m);
  omod_call_transform(object->type, ent_data(object), m);
  // A mirroring matrix turns the object inside out. Where its reversing is
  // the reversed flag (bodies, inserts, frames, polylines: their placement
  // takes the matrix, their pieces do not), the walk turns them back by it;
  // an arc's own transform already keeps its direction.
  if (mat4_is_mirror(m)) {
    const OmodCell reverse = omod_method(object->type, omod_ops.omod_op_reverse);
    if (reverse == omod_cell(&omod_reverse_toggle) || reverse == omod_cell(&omod_reverse_insert))
      object->flags2 ^= ENT2_REVERSED;
  }
  return visited(object);
}

}  // namespace

int objops_redraw_tree(ENT_HEADER* object, int) {
  obj_draw_tree(object, 0);
  return 1;
}

int dl_entry_read(const DL_POS* entry, std::uint8_t* colour, std::uint16_t* word) {
  std::uint8_t bytes[DL_ENTRY_SIZE];
  if (!entry_get(entry, bytes)) return 0;
  *colour = bytes[DL_ENTRY_COLOUR_AT];
  *word = static_cast<std::uint16_t>(bytes[DL_ENTRY_WORD_AT] | bytes[DL_ENTRY_WORD_AT + 1] << 8);
  return 1;
}

void obj_erase(ENT_HEADER* object) {
  if (!object || suppressed()) return;
  Batches batch(true);
  // erase_node reads nothing of a walk record.
  if (omod_walk_single(object))
    visited_single(erase_node(object));
  else
    visit_tree(object, &erase_node, 0);
}

int obj_erase_silent(ENT_HEADER* object) {
  if (!object || suppressed()) return 0;
  Batches batch(true);
  bool marked = false;
  visit_tree(object, &erase_silent_node, reinterpret_cast<std::intptr_t>(&marked));
  return batch.close();
}

int obj_highlight(ENT_HEADER* object) {
  if (!object || suppressed()) return 0;
  object->flags2 |= ENT2_MARKER;
  Batches batch(false);
  visit_tree(object, &highlight_node, 0);
  return batch.close();
}

void obj_draw_tree(ENT_HEADER* object, int skip_rendered) { draw_tree(object, OBJ_CODE_OWN_COLOUR, skip_rendered); }

int obj_redraw_refresh(ENT_HEADER* object) {
  if (!object || suppressed()) return 0;
  visit_tree(object, &unhide_node, 0);
  obj_draw_tree(object, 0);
  return 0;
}

void obj_draw_back(ENT_HEADER* object) {
  if (!object) return;
  bool entries = object->render_pos.chunk != nullptr;
  for (const auto& at : object->view_pos) entries = entries || at.chunk;
  if (entries) obj_redraw_refresh(object);
  else obj_place_and_draw(object);
}

int obj_swap_in_scene(ENT_HEADER* old, ENT_HEADER* made) {
  if (!old || !made || !lst_contains_in_slot(0, &scene_state.scene_objects, old)) return 0;
  obj_erase(old);
  lst_insert_before(&scene_state.scene_objects, old, made);
  lst_remove(&scene_state.scene_objects, old);
  obj_place_and_draw(made);
  return 1;
}

void obj_redraw_in_color(ENT_HEADER* object, int colour) { draw_tree(object, colour, 1); }

void obj_redraw_plain(ENT_HEADER* object) { obj_draw_tree(object, 1); }

int obj_transform_tree(ENT_HEADER* object, const MAT4* m) {
  const int r = visit_tree(object, &transform_node, reinterpret_cast<std::intptr_t>(m));
  return r >= 1 && r <= 3 ? 1 : 0;
}

int obj_transform_selected(ENT_HEADER* object, const MAT4* m, int copy, int filter, int erased) {
  return objops_seams.sel_transform_object ? objops_seams.sel_transform_object(object, m, copy, filter, erased)
                                           : obj_transform_tree(object, m);
}

void obj_copy_geo_transformed(const ENT_HEADER* object, const OMOD_WALK* walk, void* out) {
  obj_copy_geo(object, out);
  const int type = object->type;
  if (!walk->transform || !omod_type_valid(type)) return;
  const OmodCell transform = omod_method(type, omod_ops.omod_op_transform);
  if (omod_table.has_pointers[type] && transform != omod_cell(&omod_transform_matrix)) return;
  omod_call_transform(type, out, walk->transform);
  if (type == OT_ARC && (walk->flag_word & ENT2_REVERSED)) {
    auto* arc = static_cast<ARC_DATA*>(out);
    arc->sweep = -arc->sweep;
  }
}

std::int32_t obj_attr_kind(const ENT_HEADER* object) {
  const std::uint8_t* b = object->blob;
  if (!b || (b[0] | b[1] << 8) < 2) return -1;
  return static_cast<std::int16_t>(b[2] | b[3] << 8);
}

int obj_path_rebuild(ENT_HEADER* path) {
  return objops_seams.path_rebuild_from_members ? objops_seams.path_rebuild_from_members(path) : 1;
}

void obj_redraw_batch_begin() {
  if (views().redraw_batch_begin) views().redraw_batch_begin();
}

int obj_redraw_batch_end() { return views().redraw_batch_end ? views().redraw_batch_end() : 1; }

void obj_views_mark_all() { mark_all(); }

void obj_views_update_rendered(ENT_HEADER* object) {
  if (views().update_rendered) views().update_rendered(object);
}

void objops_fill_model_seams() {
  model_seams.obj_erase = &obj_erase;
}
