/*
 * Records objects into the views' display lists and the render list, and reads, compacts and
 * closes those lists. A top-level object is opened by displist_begin_object and then
 * displist5_begin_object, its geometry is appended, and displist_end_object stores the start
 * positions gathered in g_start in the object. Segment groups and boxed groups write a provisional
 * header first and put the final one over it when their bounds are known. Meshes, line sets and
 * segments pass through the shared buffers dl_mesh and dl_segs, and silhouettes use the projection
 * last set in displist_state.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/alloc/alloc.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "geom/model/fsm_mesh.h"
#include "geom/model/o_walk.h"
#include "render/displist/displist.h"
#include "render/displist/dl_walk.h"
#include "render/views/view_rec.h"
#include "scene/appear/appear.h"

DISPLIST_STATE displist_state;

// The list's chunks are freed first, because the assignment below drops the pointers to them.
void displist_state_reset() {
  bstream_free(&displist_state.displist5);
  // The count goes on: what was kept of the lists before is no longer theirs.
  const std::uint32_t changes = displist_state.view_list_changes;
  displist_state = DISPLIST_STATE{};
  displist_state.view_list_changes = changes + 1;
  // The copy's target is the temporary's list.
  displist_state.displist5_target = &displist_state.displist5;
}
DISPLIST_SEAMS displist_seams;
// Shared working buffers: each read or build overwrites what the one before left, so their content
// must be used or written before the next.
DL_MESH_BUF dl_mesh;
DL_SEG_BUF dl_segs;

namespace {

// An inverted box: the first point put through min and max replaces both sides. A box left at
// these values holds nothing.
constexpr float kEmptyMin = 1e35f, kEmptyMax = -1e35f;
// The code byte and the 18-byte payload of DL_SEGGROUP: four floats and a 16-bit count.
constexpr int kSegPlaceholder = 1 + 18;
constexpr int kBoxRecord = 1 + 96;

// Where the object being recorded starts: views 0..3, then the render list.
DL_POS g_start[5];

// The segment group being recorded: its bounds and item count so far, and where its placeholder
// header stands. There is one for all lists, so a group must be ended before another is begun.
struct SegState {
  float lo[2], hi[2];
  int count;
  BSTREAM_POS at;
} g_seg;

// The boxed group being recorded in the render list. Only one can be open at a time, since there
// is a single position and box to finish.
struct BoxState {
  BSTREAM_POS at;
  int open;
  DlBox box;
} g_box;

// A hidden-line view gets its list from the hidden-line drawing alone.
bool shown(int view) {
  const VIEW_REC& v = views_state.view_array[view];
  // Both flags are masked and compared with VIEW_DRAWN alone, so a view that is drawn but also
  // hidden is left out.
  return (v.flags & (VIEW_DRAWN | VIEW_HIDDEN)) == VIEW_DRAWN && !(v.render_flags & VIEW_RENDER_HIDDEN_LINES);
}
BSTREAM* view_list(int view) { return &views_state.view_array[view].display_list; }

DL_POS to_dl(BSTREAM_POS p) { return dl_pos_of(p); }

// (c, 8192) and (c->next, 10) are one place.
BSTREAM_POS normal(BSTREAM_POS p) {
  if (p.chunk && p.offset >= BSTREAM_CHUNK_SIZE && p.chunk->next) return {p.chunk->next, BSTREAM_HEAD};
  return p;
}
bool same(BSTREAM_POS a, BSTREAM_POS b) {
  a = normal(a);
  b = normal(b);
  return a.chunk == b.chunk && a.offset == b.offset;
}

// Where the next record goes; for a list without chunks yet the first one
// appears with the write, so the position is taken after it.
template <typename Write>
int write_remembering(BSTREAM* list, BSTREAM_POS* at, Write write) {
  const bool fresh = list->write_chunk == nullptr;
  *at = bstream_tell(list);
  const int ok = write();
  if (fresh && list->chunks.first) *at = {list->chunks.first, BSTREAM_HEAD};
  return ok;
}

// Moves the write position back to `to`, `bytes` before it: later chunks read as empty again.
void move_back(BSTREAM* list, BSTREAM_POS to, std::int32_t bytes) {
  if (!to.chunk) return;
  // Clears the chunks behind the target up to and including the current write chunk; they stay
  // linked and are filled again by later writes.
  for (BSTREAM_CHUNK* c = to.chunk->next; c && c != list->write_chunk->next; c = c->next) c->free = BSTREAM_PAYLOAD;
  to.chunk->free = static_cast<std::uint16_t>(BSTREAM_CHUNK_SIZE - to.offset);
  list->write_chunk = to.chunk;
  list->write_offset = to.offset;
  list->total -= bytes;
}

// Unlike move_back this leaves total and the later chunks as they are; displist_compact uses it to
// place its writer.
void set_write(BSTREAM* list, BSTREAM_POS at) {
  list->write_chunk = at.chunk;
  list->write_offset = at.offset;
  at.chunk->free = static_cast<std::uint16_t>(BSTREAM_CHUNK_SIZE - at.offset);
}

int put(BSTREAM* list, DlCode code, const std::uint8_t* payload) { return dl_put_record(list, code, payload); }

int header_record(BSTREAM* list, DlCode code, ENT_HEADER* object, std::uint8_t colour, std::uint8_t weight,
                  std::uint16_t flags) {
  // The weight goes into the record's extra byte, and the type is copied from the object at the
  // time of recording.
  std::uint8_t p[16];
  dl_encode_object({object, object->type, colour, weight, flags}, p);
  return put(list, code, p);
}

void widen_view_extents(const BSTREAM* list, const float lo[2], const float hi[2]) {
  // A list that belongs to no view, such as the render list, has no 2D box to widen.
  const int v = displist_view_of(list);
  if (v < 0) return;
  float* box = views_state.view_array[v].box_2d;
  box[0] = std::min(box[0], lo[0]);
  box[1] = std::min(box[1], lo[1]);
  box[2] = std::max(box[2], hi[0]);
  box[3] = std::max(box[3], hi[1]);
}

// Both a mode and a target are needed; the displist5 recorders answer 1 when this is false, so
// callers go on as if the record had been written.
bool render_list_on() { return displist_state.displist5_mode != 0 && displist_state.displist5_target; }

}  // namespace

// Translates the walk's flag bits into the record's, pair by pair from the two tables. Walk flags
// 0x8200 give 0x1 | 0x10 = 0x11, and 0x51 during a selection redraw, which adds 0x40.
std::uint16_t displist_draw_flags(std::uint32_t walk_flags) {
  static constexpr std::uint32_t from[] = {0x8000, 0x4000, 0x2000, 0x1000, 0x200, 0x80, 0x10000};
  static constexpr std::uint16_t to[] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x100};
  std::uint16_t f = displist_state.selection_redraw ? 0x40 : 0;
  for (int i = 0; i < 7; ++i)
    if (walk_flags & from[i]) f |= to[i];
  return f;
}

int displist_view_of(const BSTREAM* list) {
  // Lists are told apart by address, so a copy of a view's list is not recognised.
  for (int v = 0; v < VIEW_COUNT; ++v)
    if (list == &views_state.view_array[v].display_list) return v;
  return -1;
}

BSTREAM_POS displist_live_pos(const BSTREAM* list, DL_POS position) {
  // An offset equal to the chunk size is allowed: it is the place just behind a full chunk, the
  // same as the start of the next.
  if (!position.chunk || position.offset < BSTREAM_HEAD || position.offset > BSTREAM_CHUNK_SIZE) return {};
  // The stored chunk is only compared until it is found among the list's own chunks, so a pointer
  // to a freed chunk is never followed. A differing serial shows that the memory now holds another
  // chunk; a stored serial of 0 skips that test.
  for (BSTREAM_CHUNK* c = list->chunks.first; c; c = c->next)
    if (c == position.chunk) return position.serial == 0 || position.serial == c->serial ? BSTREAM_POS{c, position.offset} : BSTREAM_POS{};
  return {};
}

// Recording one object.

int displist_begin_object(ENT_HEADER* object, std::uint8_t colour, int highlight, std::uint8_t weight,
                          std::uint32_t walk_flags) {
  ++displist_state.view_list_changes;
  // Starts from the positions the object already has, so that views not recorded in this pass get
  // their old ones back in displist_end_object.
  for (int v = 0; v < 4; ++v) g_start[v] = object->view_pos[v];
  g_start[4] = object->render_pos;
  // Highlighting wins with 252, 242 asks for the object's own colour, and other values are taken
  // as given. Without highlighting, an object of colour 7 is recorded as 7 for 242 and as 5 for 5.
  const std::uint8_t c = highlight ? 252 : colour == 242 ? object->colour : colour;
  const std::uint8_t w = weight ? weight : object->line_width;
  const std::uint16_t flags = displist_draw_flags(walk_flags);
  for (int v = 0; v < VIEW_COUNT; ++v) {
    // displist_close_pass frees the list of a view without flags, so a position into it must not
    // be kept.
    if (views_state.view_array[v].flags == 0) {
      g_start[v] = {};
    } else if (shown(v)) {
      BSTREAM_POS at;
      if (!write_remembering(view_list(v), &at,
                             [&] { return header_record(view_list(v), DL_OBJECT, object, c, w, flags); }))
        return 0;
      g_start[v] = to_dl(at);
    }
  }
  return 1;
}

// A nested start leaves g_start alone: the stored positions are those of the top-level object
// whose records surround it.
int displist_begin_nested(ENT_HEADER* object, std::uint8_t colour, std::uint32_t walk_flags) {
  const std::uint8_t c = colour == 242 ? object->colour : colour;
  const std::uint16_t flags = displist_draw_flags(walk_flags);
  for (int v = 0; v < VIEW_COUNT; ++v)
    if (shown(v) && !header_record(view_list(v), DL_NESTED_OBJECT, object, c, object->line_width, flags)) return 0;
  return 1;
}

// Must run after displist_begin_object for a top-level object, since that call sets g_start[4] to
// the old render position and would overwrite the new one stored here.
int displist5_begin_object(ENT_HEADER* object, const OMOD_WALK* walk) {
  if (!render_list_on()) return 1;
  if (displist_seams.object5_begin) displist_seams.object5_begin(object);
  // Objects of files older than the appearance block get theirs from their
  // attributes the first time they are drawn shaded.
  if (obj_has_appearance(object)) appearance_rebuild_from_attrs(object);
  BSTREAM* list = displist_state.displist5_target;
  const std::uint16_t flags = displist_draw_flags(walk->flags);
  // Below the top level the object's own colour and width are recorded; the walk's overrides and
  // the marker colour apply only to the outermost object.
  if (walk->level != 0) return header_record(list, DL_NESTED_OBJECT, object, object->colour, object->line_width, flags);
  const std::uint8_t c = (object->flags2 & ENT2_MARKER) ? 252 : walk->colour == 242 ? object->colour : walk->colour;
  // An extra of 0 in the walk means no override, so the object's own line width is used.
  const std::uint8_t w = walk->extra ? walk->extra : object->line_width;
  BSTREAM_POS at;
  const int ok = write_remembering(list, &at, [&] { return header_record(list, DL_OBJECT, object, c, w, flags); });
  if (ok) g_start[4] = to_dl(at);
  return ok;
}

int displist_end_object(ENT_HEADER* object) {
  // While a capture is active the object's stored positions stay as they were, because what is
  // recorded then is not to replace them.
  if (displist_state.capture_active) return 1;
  for (int v = 0; v < VIEW_COUNT; ++v) {
    // A shown view without a known start falls back to the beginning of its list.
    if (shown(v) && !g_start[v].chunk) g_start[v] = to_dl({view_list(v)->chunks.first, BSTREAM_HEAD});
    object->view_pos[v] = g_start[v];
  }
  if (render_list_on()) {
    // The same fallback for the render list, taken from the target that is being written.
    if (!g_start[4].chunk) g_start[4] = to_dl({displist_state.displist5_target->chunks.first, BSTREAM_HEAD});
    object->render_pos = g_start[4];
    if (displist_seams.object5_end) displist_seams.object5_end(object);
  }
  return 1;
}

int displist_element_ref(void* element, std::int16_t index) {
  // The buffer is larger than needed: put writes the 10 bytes that dl_payload_size gives for this
  // code, the pointer and the index.
  std::uint8_t p[16];
  dl_encode_subitem({element, index}, p);
  for (int v = 0; v < VIEW_COUNT; ++v)
    if (shown(v) && !put(view_list(v), DL_ELEMENT_REF, p)) return 0;
  return 1;
}

int displist_insert_begin(ENT_HEADER* insert) {
  std::uint8_t p[8];
  dl_encode_pointer(insert, p);
  for (int v = 0; v < VIEW_COUNT; ++v)
    if (shown(v) && !put(view_list(v), DL_INSERT_BEGIN, p)) return 0;
  return 1;
}

// Closes the insert opened by displist_insert_begin. The record has no payload, so the null
// pointer is not read.
int displist_insert_end() {
  for (int v = 0; v < VIEW_COUNT; ++v)
    if (shown(v) && !put(view_list(v), DL_INSERT_END, nullptr)) return 0;
  return 1;
}

// Segment lists: a placeholder header, the items, then the header over it.

int displist_segments_begin(BSTREAM* list) {
  g_seg.lo[0] = g_seg.lo[1] = kEmptyMin;
  g_seg.hi[0] = g_seg.hi[1] = kEmptyMax;
  g_seg.count = 0;
  dl_segs.items.clear();
  // Opened here and closed in displist_segments_end, so each begin needs its end, even for a group
  // without items.
  bstream_group_begin(list);
  // The placeholder begins with 0, the code of DL_END, so a reader that comes here before the
  // group is finished stops at it.
  const std::uint8_t zero[kSegPlaceholder] = {};
  return write_remembering(list, &g_seg.at, [&] { return bstream_write(list, kSegPlaceholder, zero); });
}

int displist_segments_add(BSTREAM* list, std::int16_t attribute, const float p1[2], const float p2[2]) {
  // The count is 16-bit: a full list is closed and another begun.
  if (g_seg.count == 32767 && !(displist_segments_end(list) && displist_segments_begin(list))) return 0;
  const DlSegItem item{attribute, {p1[0], p1[1], p2[0], p2[1]}};
  std::uint8_t b[DL_SEGITEM_SIZE];
  dl_encode_segitem(item, b);
  // Written before the bounds and the count change, so a failed write doesn't leave an item
  // counted that the list lacks.
  if (!bstream_write(list, DL_SEGITEM_SIZE, b)) return 0;
  for (const float* p : {p1, p2}) {
    g_seg.lo[0] = std::min(g_seg.lo[0], p[0]);
    g_seg.lo[1] = std::min(g_seg.lo[1], p[1]);
    g_seg.hi[0] = std::max(g_seg.hi[0], p[0]);
    g_seg.hi[1] = std::max(g_seg.hi[1], p[1]);
  }
  ++g_seg.count;
  dl_segs.items.push_back(item);
  return 1;
}

int displist_segments_end(BSTREAM* list) {
  // The bounds are copied to dl_segs even for an empty group, which then has the inverted empty
  // box.
  bstream_group_end(list);
  dl_segs.box[0] = g_seg.lo[0];
  dl_segs.box[1] = g_seg.lo[1];
  dl_segs.box[2] = g_seg.hi[0];
  dl_segs.box[3] = g_seg.hi[1];
  if (!g_seg.at.chunk) return 1;
  // An empty group leaves no trace: the write position goes back over the 19 placeholder bytes and
  // the next record takes their place.
  if (g_seg.count == 0) {
    const std::uint8_t zero = 0;
    bstream_write_at(g_seg.at, 1, &zero);
    move_back(list, g_seg.at, kSegPlaceholder);
    return 1;
  }
  std::uint8_t head[kSegPlaceholder];
  head[0] = DL_SEGMENTS;
  // The cast keeps the value, as displist_segments_add starts a new group at 32767 items.
  dl_encode_seggroup({{g_seg.lo[0], g_seg.lo[1], g_seg.hi[0], g_seg.hi[1]}, static_cast<std::int16_t>(g_seg.count)},
                     head + 1);
  bstream_write_at(g_seg.at, kSegPlaceholder, head);
  // The view's box grows only once the group is complete, and by the group's bounds as a whole.
  widen_view_extents(list, g_seg.lo, g_seg.hi);
  return 1;
}

// Boxed groups of the render list.

int displist5_box_begin() {
  if (!render_list_on()) return 1;
  // Entries 0 to 2 are the minimum and 3 to 5 the maximum, for the transformed box a and the
  // object's own box b.
  for (int i = 0; i < 3; ++i) {
    g_box.box.a[i] = g_box.box.b[i] = kEmptyMin;
    g_box.box.a[i + 3] = g_box.box.b[i + 3] = kEmptyMax;
  }
  BSTREAM* list = displist_state.displist5_target;
  std::uint8_t p[96];
  dl_encode_box(g_box.box, p);
  const int ok = write_remembering(list, &g_box.at, [&] { return put(list, DL_BOX_BEGIN, p); });
  // If the record could not be written the group stays closed, and widening and ending it then do
  // nothing.
  g_box.open = ok;
  return ok;
}

// Takes the same point in both coordinate systems, so the two boxes keep covering the same
// geometry.
void displist5_box_widen(const float transformed[3], const float own[3]) {
  if (!g_box.open) return;
  for (int i = 0; i < 3; ++i) {
    g_box.box.a[i] = std::min<double>(g_box.box.a[i], transformed[i]);
    g_box.box.a[i + 3] = std::max<double>(g_box.box.a[i + 3], transformed[i]);
    g_box.box.b[i] = std::min<double>(g_box.box.b[i], own[i]);
    g_box.box.b[i + 3] = std::max<double>(g_box.box.b[i + 3], own[i]);
  }
}

int displist5_box_end() {
  if (!render_list_on() || !g_box.open) return 1;
  std::uint8_t record[kBoxRecord];
  record[0] = DL_BOX_BEGIN;
  dl_encode_box(g_box.box, record + 1);
  // Replaces the empty box written at the start, at the same place and size, so the records
  // between are not touched.
  bstream_write_at(g_box.at, kBoxRecord, record);
  g_box.open = 0;
  const std::uint8_t zero = 0;
  return put(displist_state.displist5_target, DL_BOX_END, &zero);
}

int displist5_point3(std::int32_t style, const float p[3]) {
  if (!render_list_on()) return 1;
  std::uint8_t b[16];
  dl_encode_point3({style, {p[0], p[1], p[2]}}, b);
  return put(displist_state.displist5_target, DL_POINT3, b);
}

int displist5_line3(const float p1[3], const float p2[3]) {
  if (!render_list_on()) return 1;
  const float s[6] = {p1[0], p1[1], p1[2], p2[0], p2[1], p2[2]};
  std::uint8_t b[24];
  dl_encode_line3(s, b);
  return put(displist_state.displist5_target, DL_LINE3, b);
}

// The flag is stored as 0 or 1 whatever nonzero value comes in. displist_cut later hands the
// number and flag to the light_cut hook when the object goes.
int displist5_light(int redraw, std::int32_t number) {
  if (!render_list_on()) return 1;
  std::uint8_t b[5];
  dl_encode_light({static_cast<std::uint8_t>(redraw ? 1 : 0), number}, b);
  return put(displist_state.displist5_target, DL_LIGHT, b);
}

// Takes its list from the caller instead of looping over the views, because shown leaves out the
// views drawn by hidden-line drawing.
int displist_section(BSTREAM* list, int end) {
  const std::uint8_t mark = end ? 1 : 0;
  return put(list, DL_SECTION, &mark);
}

// Writes an end mark and steps back over it, so the list can be replayed now while the next record
// overwrites the mark.
int displist_put_end(BSTREAM* list) {
  const bool had = list->write_chunk != nullptr;
  const BSTREAM_POS before = bstream_tell(list);
  const std::uint8_t zero = 0;
  if (!bstream_write(list, 1, &zero)) return 0;
  // A list without chunks had no position before the write, so the start of its new first chunk is
  // used.
  if (had)
    move_back(list, before, 1);
  else
    move_back(list, {list->chunks.first, BSTREAM_HEAD}, 1);
  return 1;
}

// Whole lists.

void displist_reset(BSTREAM* list) {
  // Tells those who keep something derived from the lists that it is out of date.
  ++displist_state.view_list_changes;
  bstream_rewind(list);
  const int v = displist_view_of(list);
  if (v >= 0) {
    float* box = views_state.view_array[v].box_2d;
    box[0] = box[1] = kEmptyMin;
    box[2] = box[3] = kEmptyMax;
  }
}

void displist5_free() { bstream_free(&displist_state.displist5); }

// Closes gaps left by cuts by copying records towards the front of the same chunks. Records before
// the first jump, and that jump, stay in place; writing begins at its target, and later jumps are
// followed but not copied. slot says which stored position of each object to renew: 0 to 3 for a
// view, 4 for the render list.
int displist_compact(BSTREAM* list, int slot) {
  if (displist_state.capture_active || !list->chunks.first) return 1;
  ++displist_state.view_list_changes;
  // The old end is kept before the write position is taken back to the start; it bounds the
  // reading and is restored when no jump is found.
  const BSTREAM_POS stop = bstream_tell(list);
  const std::int32_t old_total = list->total;
  list->write_chunk = list->chunks.first;
  list->write_offset = BSTREAM_HEAD;
  list->total = 0;
  bool copying = false;
  int ok = 1;
  std::vector<std::uint8_t> arrays;
  bstream_reader_open({list->chunks.first, BSTREAM_HEAD});
  for (;;) {
    BSTREAM_POS here;
    bstream_reader_tell(&here);
    // Compared through same, as the reader may give the end of a full chunk where the writer gave
    // the start of the next.
    if (same(here, stop)) break;
    std::uint8_t code = 0;
    bstream_read(1, &code);
    // An unknown code has no known length, so reading can't go on; a copy already begun is closed
    // after the last record written.
    if (code >= DL_CODE_COUNT) {
      cntr_error_message(200);
      ok = 0;
      break;
    }
    std::uint8_t payload[DL_PAYLOAD_MAX];
    bstream_read(dl_payload_size[code], payload);
    if (code == DL_END) break;
    if (code == DL_JUMP) {
      const DL_POS to = dl_decode_pos(payload);
      bstream_reader_reset();
      bstream_reader_open({static_cast<BSTREAM_CHUNK*>(to.chunk), to.offset});
      // Only the first jump places the writer. At later ones the reader moves on and the writer
      // stays behind, which is what closes the gap.
      if (!copying) {
        copying = true;
        set_write(list, {static_cast<BSTREAM_CHUNK*>(to.chunk), to.offset});
      }
      continue;
    }
    std::int64_t trailing = 0;
    if (code == DL_SEGMENTS) trailing = std::max(0, static_cast<int>(dl_decode_seggroup(payload).count)) * DL_SEGITEM_SIZE;
    if (code == DL_MESH) trailing = dl_mesh_trailing(dl_decode_mesh(payload));
    if (code == DL_LINE_SET) trailing = dl_lines_trailing(dl_decode_lineset(payload));
    if (!copying) {
      // Before the first jump nothing moves, so the arrays are passed over unread and the objects
      // keep their positions.
      bstream_read(static_cast<std::int32_t>(trailing), nullptr);
      continue;
    }
    // The whole record is taken into memory before it is written, because the copy goes onto bytes
    // of the same list. Records keep their size, so the writer doesn't overtake the reader.
    arrays.resize(static_cast<std::size_t>(trailing));
    bstream_read(static_cast<std::int32_t>(trailing), arrays.data());
    if (code == DL_OBJECT) {
      // Until the write the position of a list without chunks is not known; here it has them.
      const DL_POS at = to_dl(bstream_tell(list));
      auto* object = static_cast<ENT_HEADER*>(dl_decode_object(payload).object);
      if (object) {
        if (slot >= 0 && slot < 4)
          object->view_pos[slot] = at;
        else if (slot == 4)
          object->render_pos = at;
      }
    }
    if (!put(list, static_cast<DlCode>(code), payload) ||
        (trailing && !bstream_write(list, static_cast<std::int32_t>(trailing), arrays.data()))) {
      ok = 0;
      break;
    }
  }
  bstream_reader_reset();
  // After a copy the shorter list needs a new end mark; without one the write position and the
  // total go back to what they were.
  if (copying) {
    if (!displist_put_end(list)) ok = 0;
  } else {
    list->write_chunk = stop.chunk;
    list->write_offset = stop.offset;
    list->total = old_total;
  }
  if (displist_seams.cache_clear) displist_seams.cache_clear();
  return ok;
}

namespace {

void free_after_write_chunk(BSTREAM* list) {
  BSTREAM_CHUNK* keep = list->write_chunk;
  if (!keep) return;
  for (BSTREAM_CHUNK* c = keep->next; c;) {
    // The link is read before the chunk is freed.
    BSTREAM_CHUNK* next = c->next;
    VFree(c);
    --list->chunks.count;
    c = next;
  }
  keep->next = nullptr;
  list->chunks.last = keep;
}

// Compacts only lists that are both long and mostly unused: 24 chunks with 10 chunks' worth of
// bytes give 0.42, below 0.5, and are compacted, while 20 chunks or fewer are left as they are. An
// empty list gets no end mark.
int close_list(BSTREAM* list, int slot) {
  if (list->total <= 0) return 1;
  const double used = static_cast<double>(list->total) / (static_cast<double>(list->chunks.count) * BSTREAM_PAYLOAD);
  if (used < 0.5 && list->chunks.count > 20) displist_compact(list, slot);
  if (!displist_put_end(list)) return 0;
  free_after_write_chunk(list);
  return 1;
}

}  // namespace

// Ends a recording pass: lists of views without flags are freed, those of the shown views and the
// render list get their end mark. The first failure returns 0 and leaves the lists after it
// unclosed.
int displist_close_pass() {
  for (int v = 0; v < VIEW_COUNT; ++v) {
    if (views_state.view_array[v].flags == 0) bstream_free(view_list(v));
  }
  for (int v = 0; v < VIEW_COUNT; ++v)
    if (shown(v) && !close_list(view_list(v), v)) return 0;
  if (displist_state.displist5_mode != 0 && !close_list(&displist_state.displist5, 4)) return 0;
  return 1;
}

// Reading.

namespace {

// Reads count groups of per values; 100 positions of 3 floats are 1200 bytes. The product is
// formed in 64 bits before it is narrowed for the stream.
template <typename T>
void read_array(T* to, std::int64_t count, int per) {
  bstream_read(static_cast<std::int32_t>(count * per * static_cast<std::int64_t>(sizeof(T))), to);
}

// Triangles are not tested, because their arrays are resized to the count while the others have
// fixed limits.
bool mesh_fits(const DlMesh& m) {
  return m.positions <= DL_MESH_MAX_POSITIONS && m.normals <= DL_MESH_MAX_NORMALS &&
         m.corners <= DL_MESH_MAX_CORNERS && m.edges <= DL_MESH_MAX_EDGES && m.candidates <= DL_MESH_MAX_CANDIDATES &&
         m.parts <= DL_MESH_MAX_PARTS;
}

void set_counts(const DlMesh& m) {
  dl_mesh.flags = m.flags;
  dl_mesh.n_pos = m.positions;
  dl_mesh.n_norm = m.normals;
  dl_mesh.n_corner = m.corners;
  dl_mesh.n_tri = m.triangles;
  dl_mesh.n_edge = m.edges;
  dl_mesh.n_cand = m.candidates;
  dl_mesh.n_part = m.parts;
}

template <typename T>
int write_array(BSTREAM* list, const T* from, std::int64_t count, int per) {
  const auto n = static_cast<std::int32_t>(count * per * static_cast<std::int64_t>(sizeof(T)));
  // An array without elements counts as written, so the chains of writes below go on.
  return n == 0 || bstream_write(list, n, from);
}

// The counts and the arrays up to the candidates' faces; false (the record
// passed over) when the counts exceed the buffers.
bool read_mesh_start(const std::uint8_t* header, DlMesh* m) {
  *m = dl_decode_mesh(header);
  if (!mesh_fits(*m)) {
    // The arrays are still passed over, so the reader stands at the next record and the walk can
    // continue.
    cntr_stream_reserve(header);
    return false;
  }
  set_counts(*m);
  // The order of the arrays is part of the format and must match displist_write_mesh. Positions,
  // edges and candidates come first so that an edge-only reader can stop early.
  read_array(&dl_mesh.pos[0][0], m->positions, 3);
  read_array(&dl_mesh.edge[0][0], m->edges, 2);
  read_array(&dl_mesh.cand[0][0], m->candidates, 2);
  read_array(&dl_mesh.cand_faces[0][0], m->candidates, 2);
  return true;
}

}  // namespace

int displist_read_mesh(const std::uint8_t* header) {
  DlMesh m;
  if (!read_mesh_start(header, &m)) return 0;
  read_array(&dl_mesh.norm[0][0], m.normals, 3);
  read_array(dl_mesh.corner_pos, m.corners, 1);
  read_array(dl_mesh.corner_norm, m.corners, 1);
  if (m.flags & DL_MESH_TEXTURED) read_array(&dl_mesh.uv[0][0], m.corners, 2);
  // Room is made before reading: three corner indices and one normal for each triangle.
  dl_mesh.tri.resize(3u * m.triangles);
  dl_mesh.tri_norm.resize(m.triangles);
  read_array(dl_mesh.tri.data(), m.triangles, 3);
  read_array(dl_mesh.tri_norm.data(), m.triangles, 1);
  read_array(dl_mesh.part_tag, m.parts, 1);
  read_array(dl_mesh.part_count, m.parts, 1);
  return 1;
}

// Loads what line drawing needs. Normals are read only when there are candidates, since the
// silhouette test is what uses them; the other arrays are skipped.
int displist_read_mesh_edges(const std::uint8_t* header) {
  DlMesh m;
  if (!read_mesh_start(header, &m)) return 0;
  // What is left of the record after the arrays already read. Untextured, with 8 positions, 6
  // normals, 24 corners, 12 triangles, 12 edges, 10 candidates and 1 part, 493 - 96 - 48 - 80 =
  // 269; reading the normals takes off 72 more and 197 bytes are skipped.
  std::int64_t rest = dl_mesh_trailing(m) - 12LL * m.positions - 4LL * m.edges - 8LL * m.candidates;
  if (m.candidates > 0) {
    read_array(&dl_mesh.norm[0][0], m.normals, 3);
    rest -= 12LL * m.normals;
  } else {
    dl_mesh.n_norm = 0;
  }
  bstream_read(static_cast<std::int32_t>(rest), nullptr);
  // These arrays were not loaded, so their counts are cleared to keep old content of dl_mesh from
  // being taken for this mesh.
  dl_mesh.n_tri = dl_mesh.n_corner = dl_mesh.n_part = 0;
  return 1;
}

// Writes dl_mesh as it stands, including edges that mesh_silhouette_edges has added. The chain
// stops at the first failed write and returns 0, with the part written so far left in the list.
int displist_write_mesh(BSTREAM* list) {
  const DlMesh m{dl_mesh.flags,
                 static_cast<std::uint16_t>(dl_mesh.n_pos),
                 static_cast<std::uint16_t>(dl_mesh.n_norm),
                 static_cast<std::uint16_t>(dl_mesh.n_corner),
                 static_cast<std::uint16_t>(dl_mesh.n_tri),
                 static_cast<std::uint16_t>(dl_mesh.n_edge),
                 static_cast<std::uint16_t>(dl_mesh.n_cand),
                 static_cast<std::uint16_t>(dl_mesh.n_part)};
  std::uint8_t p[15];
  dl_encode_mesh(m, p);
  return put(list, DL_MESH, p) && write_array(list, &dl_mesh.pos[0][0], m.positions, 3) &&
         write_array(list, &dl_mesh.edge[0][0], m.edges, 2) && write_array(list, &dl_mesh.cand[0][0], m.candidates, 2) &&
         write_array(list, &dl_mesh.cand_faces[0][0], m.candidates, 2) &&
         write_array(list, &dl_mesh.norm[0][0], m.normals, 3) && write_array(list, dl_mesh.corner_pos, m.corners, 1) &&
         write_array(list, dl_mesh.corner_norm, m.corners, 1) &&
         (!(m.flags & DL_MESH_TEXTURED) || write_array(list, &dl_mesh.uv[0][0], m.corners, 2)) &&
         write_array(list, dl_mesh.tri.data(), m.triangles, 3) &&
         write_array(list, dl_mesh.tri_norm.data(), m.triangles, 1) &&
         write_array(list, dl_mesh.part_tag, m.parts, 1) && write_array(list, dl_mesh.part_count, m.parts, 1);
}

// Shares the position and edge buffers with meshes, so it replaces those of a loaded mesh but
// leaves the other counts as they were.
int displist_read_lines(const std::uint8_t* header) {
  const DlLineSet l = dl_decode_lineset(header);
  if (l.points > DL_MESH_MAX_POSITIONS || l.edges > DL_MESH_MAX_EDGES) {
    seg_stream_reserve(header);
    return 0;
  }
  dl_mesh.n_pos = l.points;
  dl_mesh.n_edge = l.edges;
  read_array(&dl_mesh.pos[0][0], l.points, 3);
  read_array(&dl_mesh.edge[0][0], l.edges, 2);
  return 1;
}

int displist_write_lines(BSTREAM* list, std::uint8_t kind_flags) {
  const DlLineSet l{kind_flags, static_cast<std::uint16_t>(dl_mesh.n_pos), static_cast<std::uint16_t>(dl_mesh.n_edge)};
  std::uint8_t p[5];
  dl_encode_lineset(l, p);
  return put(list, DL_LINE_SET, p) && write_array(list, &dl_mesh.pos[0][0], l.points, 3) &&
         write_array(list, &dl_mesh.edge[0][0], l.edges, 2);
}

int displist_read_segments(const std::uint8_t* header) {
  const DlSegGroup g = dl_decode_seggroup(header);
  std::memcpy(dl_segs.box, g.box, sizeof g.box);
  // A negative count gives no items instead of a huge size.
  dl_segs.items.resize(static_cast<std::size_t>(std::max<int>(0, g.count)));
  for (DlSegItem& item : dl_segs.items) {
    std::uint8_t b[DL_SEGITEM_SIZE];
    bstream_read(DL_SEGITEM_SIZE, b);
    item = dl_decode_segitem(b);
  }
  return 1;
}

// The number of items is known here, so the header is written directly, without a placeholder. The
// box is taken from dl_segs as stored, and the view's extents are not widened.
int displist_write_segments(BSTREAM* list) {
  std::uint8_t p[18];
  dl_encode_seggroup({{dl_segs.box[0], dl_segs.box[1], dl_segs.box[2], dl_segs.box[3]},
                      static_cast<std::int16_t>(dl_segs.items.size())},
                     p);
  if (!put(list, DL_SEGMENTS, p)) return 0;
  for (const DlSegItem& item : dl_segs.items) {
    std::uint8_t b[DL_SEGITEM_SIZE];
    dl_encode_segitem(item, b);
    if (!bstream_write(list, DL_SEGITEM_SIZE, b)) return 0;
  }
  return 1;
}

// Moves the reader past the arrays of a mesh record whose payload is already read; nothing is
// stored.
void cntr_stream_reserve(const std::uint8_t* header) {
  bstream_read(static_cast<std::int32_t>(dl_mesh_trailing(dl_decode_mesh(header))), nullptr);
}
void seg_stream_reserve(const std::uint8_t* header) {
  bstream_read(static_cast<std::int32_t>(dl_lines_trailing(dl_decode_lineset(header))), nullptr);
}
void item18_stream_reserve(const std::uint8_t* header) {
  bstream_read(std::max<std::int32_t>(0, dl_decode_seggroup(header).count) * DL_SEGITEM_SIZE, nullptr);
}

// Fills dl_mesh from a mesh of the model. All limits are tested first, so on 0 the buffer still
// holds its former content.
int dl_mesh_from_fsm(const FSM_MESH& mesh) {
  const int n_pos = static_cast<int>(mesh.positions.size() / 3), n_norm = static_cast<int>(mesh.normals.size() / 3);
  const int n_corner = static_cast<int>(mesh.verts.size()), n_edge = static_cast<int>(mesh.edges.size() / 2);
  const int n_cand = static_cast<int>(mesh.silhouettes.size()), n_part = static_cast<int>(mesh.runs.size());
  if (n_pos > DL_MESH_MAX_POSITIONS || n_norm > DL_MESH_MAX_NORMALS || n_corner > DL_MESH_MAX_CORNERS ||
      n_edge > DL_MESH_MAX_EDGES || n_cand > DL_MESH_MAX_CANDIDATES || n_part > DL_MESH_MAX_PARTS)
    return 0;
  // The texture flag is set for each mesh, because the corner loop below fills the coordinates for
  // every corner.
  dl_mesh.flags = static_cast<std::uint8_t>(DL_MESH_TEXTURED | (mesh.two_sided ? DL_MESH_TWO_SIDED : 0));
  dl_mesh.n_pos = n_pos;
  dl_mesh.n_norm = n_norm;
  dl_mesh.n_corner = n_corner;
  dl_mesh.n_edge = n_edge;
  dl_mesh.n_cand = n_cand;
  std::memcpy(dl_mesh.pos, mesh.positions.data(), sizeof(float) * 3 * n_pos);
  std::memcpy(dl_mesh.norm, mesh.normals.data(), sizeof(float) * 3 * n_norm);
  std::memcpy(dl_mesh.edge, mesh.edges.data(), sizeof(std::uint16_t) * 2 * n_edge);
  for (int i = 0; i < n_corner; ++i) {
    dl_mesh.corner_pos[i] = mesh.verts[i].position;
    dl_mesh.corner_norm[i] = mesh.verts[i].normal;
    dl_mesh.uv[i][0] = mesh.verts[i].u;
    dl_mesh.uv[i][1] = mesh.verts[i].v;
  }
  for (int i = 0; i < n_cand; ++i) {
    const FSM_SILHOUETTE& s = mesh.silhouettes[i];
    dl_mesh.cand[i][0] = s.vertex[0];
    dl_mesh.cand[i][1] = s.vertex[1];
    // A negative index turns into a large one, -1 into 65535; mesh_silhouette_edges passes over
    // candidates whose index is not below n_norm.
    dl_mesh.cand_faces[i][0] = static_cast<std::uint16_t>(s.normal[0]);
    dl_mesh.cand_faces[i][1] = static_cast<std::uint16_t>(s.normal[1]);
  }
  dl_mesh.n_tri = static_cast<int>(mesh.tris.size());
  dl_mesh.tri.resize(3u * mesh.tris.size());
  dl_mesh.tri_norm.resize(mesh.tris.size());
  for (std::size_t i = 0; i < mesh.tris.size(); ++i) {
    for (int k = 0; k < 3; ++k) dl_mesh.tri[3 * i + k] = mesh.tris[i].corner[k];
    const FSM_RVERT& v0 = mesh.verts[mesh.tris[i].corner[0]];
    // A triangle without a flat normal of its own takes the normal of its first corner.
    dl_mesh.tri_norm[i] = mesh.tris[i].flat_normal >= 0 ? static_cast<std::uint16_t>(mesh.tris[i].flat_normal)
                                                        : v0.normal;
  }
  // Parts take the triangles in order, one a material run.
  int taken = 0;
  dl_mesh.n_part = 0;
  for (const FSM_RUN& run : mesh.runs) {
    dl_mesh.part_tag[dl_mesh.n_part] = run.material;
    dl_mesh.part_count[dl_mesh.n_part++] = static_cast<std::uint32_t>(run.count);
    taken += run.count;
  }
  // Triangles that no run covers go into a last part with tag 0. With 10 triangles and runs of 4
  // and 3, that part gets 3.
  if (taken < dl_mesh.n_tri && dl_mesh.n_part < DL_MESH_MAX_PARTS) {
    dl_mesh.part_tag[dl_mesh.n_part] = 0;
    dl_mesh.part_count[dl_mesh.n_part++] = static_cast<std::uint32_t>(dl_mesh.n_tri - taken);
  }
  return 1;
}

// The projection and silhouettes.

void dl_projection_from_view(const VIEW_REC* view) {
  const VIEW_PROJ& p = view->proj;
  for (int i = 0; i < 12; ++i) displist_state.projection.m[i] = p.to_view.m[i];
  displist_state.projection.perspective = p.kind == 1;
  displist_state.projection.eye_distance = p.distance;
  displist_state.projection.eye = p.eye;
  displist_state.projection.plane_count = view_clip_plane_count(&p);
  for (int i = 0; i < displist_state.projection.plane_count; ++i) {
    displist_state.projection.planes[i][0] = p.planes[i].n.x;
    displist_state.projection.planes[i][1] = p.planes[i].n.y;
    displist_state.projection.planes[i][2] = p.planes[i].n.z;
    displist_state.projection.planes[i][3] = p.planes[i].d;
  }
}

// The matrix is three rows of four, with the offset last: a first row of 1, 0, 0, 5 takes x = 2 to
// 7. There is no division for perspective here.
void dl_project_to_view(const float p[3], double out[3]) {
  const double* m = displist_state.projection.m;
  for (int r = 0; r < 3; ++r) out[r] = m[4 * r] * p[0] + m[4 * r + 1] * p[1] + m[4 * r + 2] * p[2] + m[4 * r + 3];
}

// The plane equation at v, positive on the side the normal points to. v must be in view
// coordinates, and the plane number is not checked against plane_count.
double dl_plane_distance(int plane, const double v[3]) {
  const double* q = displist_state.projection.planes[plane];
  return q[0] * v[0] + q[1] * v[1] + q[2] * v[2] + q[3];
}

// Adds a candidate edge to dl_mesh.edge when just one of its two faces turns away from the viewer.
// The edges are appended, so the mesh must be loaded again before the test is run for another
// view.
void mesh_silhouette_edges() {
  constexpr double kAngle = 1e-6;
  const double* m = displist_state.projection.m;
  auto away = [&](const float* n, const double* dir) {
    // In a parallel view the third matrix row serves as the viewing direction. With 0, 0, 1 there,
    // the normal (0, 0, 1) gives 1 and faces the viewer, (1, 0, 0) gives 0 and counts as away, so
    // the edge between them is added.
    if (!displist_state.projection.perspective) return m[8] * n[0] + m[9] * n[1] + m[10] * n[2] <= kAngle;
    return n[0] * dir[0] + n[1] * dir[1] + n[2] * dir[2] >= kAngle;
  };
  const int candidates = dl_mesh.n_cand;
  for (int i = 0; i < candidates && dl_mesh.n_edge < DL_MESH_MAX_EDGES; ++i) {
    const std::uint16_t a = dl_mesh.cand[i][0], b = dl_mesh.cand[i][1];
    const std::uint16_t fa = dl_mesh.cand_faces[i][0], fb = dl_mesh.cand_faces[i][1];
    // Candidates with an index outside the loaded arrays are passed over, since the buffers hold
    // no valid data there.
    if (a >= dl_mesh.n_pos || b >= dl_mesh.n_pos || fa >= dl_mesh.n_norm || fb >= dl_mesh.n_norm) continue;
    double dir[3] = {0, 0, 0};
    if (displist_state.projection.perspective) {
      const float* front = dl_mesh.pos[a];
      if (displist_state.projection.plane_count > 0) {
        double va[3], vb[3];
        dl_project_to_view(dl_mesh.pos[a], va);
        dl_project_to_view(dl_mesh.pos[b], vb);
        const bool behind_a = dl_plane_distance(0, va) < -geo_tolerance;
        const bool behind_b = dl_plane_distance(0, vb) < -geo_tolerance;
        // An edge wholly behind plane 0 is dropped; if only its first end is behind, the direction
        // is taken to the other end.
        if (behind_a && behind_b) continue;
        if (behind_a) front = dl_mesh.pos[b];
      }
      const D_POINT& eye = displist_state.projection.eye;
      dir[0] = front[0] - eye.x;
      dir[1] = front[1] - eye.y;
      dir[2] = front[2] - eye.z;
      // Scales the direction by the sum of its absolute parts, so that kAngle means about the same
      // at any distance: (3, 0, -4) is divided by 7. An eye exactly on the point leaves zeros,
      // neither face counts as away, and no edge is added.
      const double sum = std::fabs(dir[0]) + std::fabs(dir[1]) + std::fabs(dir[2]);
      if (sum > 0)
        for (double& d : dir) d /= sum;
    }
    if (away(dl_mesh.norm[fa], dir) != away(dl_mesh.norm[fb], dir)) {
      dl_mesh.edge[dl_mesh.n_edge][0] = a;
      dl_mesh.edge[dl_mesh.n_edge][1] = b;
      ++dl_mesh.n_edge;
    }
  }
}

// Codes 200 to 202 have texts of their own; others share one text with the number appended, so 203
// shows that text followed by 203.
void cntr_error_message(int code) {
  char text[256];
  const int id = code == 200 ? 5188 : code == 201 ? 5189 : code == 202 ? 5190 : 5191;
  const char* base = txt_load_or_unknown(id)->text;
  if (id == 5191)
    std::snprintf(text, sizeof text, "%s%d", base, code);
  else
    std::snprintf(text, sizeof text, "%s", base);
  msg_show(MSG_CONTOUR_ERROR, text, 0);
}
