// Playing the render list through the drawing operations: the first pass
// draws what is opaque and measures the transparent runs, which then play
// farthest first in the back end's two transparency states. Picking and the
// size order walk the same records.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/app/break_check.h"
#include "geom/model/o_model.h"
#include "render/displist/displist.h"
#include "render/draw/draw.h"
#include "render/draw/draw_internal.h"
#include "render/draw/render_material.h"
#include "render/ops/draw_ops.h"
#include "render/ops/mesh_batch.h"
#include "render/views/view_cull.h"
#include "render/views/view_rec.h"

namespace {

// Reads the display list record by record through one class, Play, whose mode and pass decide
// which records act. Each top object is bracketed by begin_object and close_object, and closing
// files its position and key in g_transparent, g_picks or g_sized, which the functions at the end
// sort, replay or hand out. The reader is sequential, so data trailing a record must be consumed
// even when nothing is drawn. Loose lines are gathered and have to be flushed before other drawing
// or a change of object. Results and drawing state travel through mesh_batch and draw_state, so
// plays must not overlap.
struct TransparentItem {
  std::uint32_t key;
  DL_POS pos;
};
// The key is the largest extent among the object's boxes, the position that of its object record.
struct SizedItem {
  double key;
  DL_POS pos;
};
std::vector<TransparentItem> g_transparent;
std::vector<SizedItem> g_sized;
// Tells whether g_sized still describes the list; while false, the next sorted play sorts again.
bool g_sorted_valid = false;
// The hit with the smallest depth is kept at the front; the others are in no particular order.
std::vector<PICK_ITEM> g_picks;
// The box texture mapping refers to. It counts only while g_mapping_valid is set, which a box end
// record clears.
double g_mapping_box[6] = {};
bool g_mapping_valid = false;

enum class Mode { kDraw, kPick, kSize };

// One play: a pass over the whole list or over one object's records.
class Play {
 public:
  // The view's flags are read once here, so the whole pass sees the same view; with no current
  // view they are 0.
  Play(Mode mode, int pass, const OMOD_TYPESET* types) : mode_(mode), pass_(pass), types_(types) {
    view_flags_ = views_state.view_current ? views_state.view_current->flags : 0;
  }

  // 0 when the pass ended early (a break, a broken list).
  int run(BSTREAM_POS from, bool one_object) {
    // An empty list has no first chunk and counts as played in full.
    if (!from.chunk) return 1;
    bstream_reader_open(from);
    int result = 1;
    std::uint8_t payload[DL_PAYLOAD_MAX];
    for (;;) {
      BSTREAM_POS at;
      // Taken before the code byte is read, so an object can later be replayed from its own
      // record.
      bstream_reader_tell(&at);
      std::uint8_t code = 0;
      bstream_read(1, &code);
      const bool known = code < DL_CODE_COUNT;
      // The size table is indexed only after the code is known to lie inside it. An unknown code
      // has no known size, so nothing after it could be read.
      if (known) bstream_read(dl_payload_size[code], payload);
      // A negative count would step the reader back into what was read.
      if (!known || (code == DL_SEGMENTS && dl_decode_seggroup(payload).count < 0)) {
        // Reported once a pass; the next pass reads the list from its start again.
        if (!reported_) cntr_error_message(200);
        reported_ = true;
        ++draw_state.play_errors;
        result = 0;
        break;
      }
      if (code == DL_END) break;
      if (code == DL_JUMP) {
        const DL_POS p = dl_decode_pos(payload);
        // Only the reader moves. The object state and the gathered lines stay, so an object may
        // continue across a jump.
        const BSTREAM_POS to{static_cast<BSTREAM_CHUNK*>(p.chunk), p.offset};
        bstream_reader_reset();
        bstream_reader_open(to);
        continue;
      }
      if (code == DL_OBJECT || code == DL_NESTED_OBJECT) {
        // Playing a single object ends at the next top object; nested ones still belong to it.
        if (one_object && code == DL_OBJECT && seen_object_) break;
        // Polled per object rather than per record. A break leaves the loop but not the function,
        // so the object in hand is still closed.
        if (mode_ != Mode::kSize && break_polled()) {
          result = 0;
          break;
        }
        begin_object(code, dl_decode_object(payload), dl_pos_of(at));
        continue;
      }
      record(static_cast<DlCode>(code), payload);
    }
    // The lines must be drawn before close_object ends the pick, or they would not count as hits
    // on their object.
    flush_lines();
    close_object();
    bstream_reader_reset();
    return result;
  }

 private:
  bool break_polled() {
    const int broke = draw_seams.poll_break ? draw_seams.poll_break() : user_break_check();
    return broke != 0;
  }

  bool v_flag() const { return (view_flags_ & VIEW_GL_MODE1) != 0; }

  void begin_object(std::uint8_t code, const DlObject& o, DL_POS pos) {
    // Comes first, so that pending lines still belong to the object being left.
    flush_lines();
    const bool top = code == DL_OBJECT;
    if (top) {
      close_object();
      seen_object_ = true;
      top_pos_ = pos;
      top_ = o.object;
      top_colour_ = o.colour;
      deferred_ = false;
      key_ = 0;
      size_key_ = -1;
      const std::uint16_t f = o.flags;
      // Bit 0x04 drops the object in views with the flag and 0x08 in those without it, 0x100
      // unless hidden ones are included; a pick also drops types outside the given set.
      skip_ = (v_flag() && (f & 0x04)) || (!v_flag() && (f & 0x08)) || ((f & 0x100) && !draw_state.include_hidden) ||
              (mode_ == Mode::kPick && types_ && !typeset_test(types_, o.type));
      outline_ = draw_state.wire_bodies || (v_flag() && (f & 0x01)) || (!v_flag() && (f & 0x02));
      no_material_ = (f & 0xA0) != 0;
      colour_ = o.colour;
      // Forgets the cull result of the previous object, so an object without a box is not dropped
      // by its neighbour's.
      draw_state.visibility = DRAW_CROSSING;
      if (mode_ == Mode::kPick && !skip_) {
        draw_ops.pick_begin();
        picking_ = true;
      }
    } else if (top_colour_ == COLOUR_BY_BLOCK) {
      colour_ = o.colour;
    }
    hit_ = o.object;
    if (top && !skip_) mesh_batch.current_colour = colour_;
  }

  void close_object() {
    // Makes the call harmless before the first object and after one already closed.
    if (!top_) return;
    if (picking_) {
      std::uint32_t depth = 0;
      if (draw_ops.pick_end(&depth)) {
        g_picks.push_back({top_, hit_, depth});
        // Depths 50, 30, 40 end up as 30, 50, 40: only the front is kept in order, which is enough
        // to find the nearest.
        if (depth < g_picks.front().key) std::swap(g_picks.front(), g_picks.back());
      }
      picking_ = false;
    }
    if (mode_ == Mode::kDraw && pass_ == 0 && deferred_) g_transparent.push_back({key_, top_pos_});
    if (mode_ == Mode::kSize && !skip_ && size_key_ >= 0) g_sized.push_back({size_key_, top_pos_});
    top_ = nullptr;
  }

  // Style codes below 7 fall to the wire filter, those from 7 up to the light filter.
  bool filtered_point(std::int32_t code) const {
    return (draw_state.wire_filter && code < 7) || (draw_state.light_filter && code >= 7);
  }

  void record(DlCode code, const std::uint8_t* payload) {
    switch (code) {
      case DL_SEGMENTS:
        // Nothing is drawn from these, but their items follow the payload and have to be stepped
        // over. run has already refused a negative count.
        bstream_read(dl_decode_seggroup(payload).count * DL_SEGITEM_SIZE, nullptr);
        return;
      case DL_BOX_BEGIN:
        box_begin(dl_decode_box(payload));
        return;
      case DL_BOX_END:
        draw_state.visibility = DRAW_CROSSING;
        g_mapping_valid = false;
        kind_handed_ = false;
        return;
      case DL_MESH:
        mesh(payload);
        return;
      case DL_LINE_SET:
        line_set(payload);
        return;
      case DL_POINT3: {
        // A plain return is enough, as run has read the whole payload and no data trails it.
        if (skip_ || mode_ == Mode::kSize || pass_ != 0) return;
        const DlPoint3 p = dl_decode_point3(payload);
        if (filtered_point(p.style)) return;
        flush_lines();
        mesh_batch.marker_code = p.style;
        std::memcpy(mesh_batch.marker_point, p.p, sizeof p.p);
        // A style of 1000 or more carries its colour in the thousands, so 5003 draws in colour 5;
        // a smaller one is the colour itself.
        mesh_batch.current_colour = p.style >= 1000 ? p.style / 1000 : p.style % 1000;
        draw_ops.draw_marker();
        mesh_batch.current_colour = colour_;
        return;
      }
      case DL_LINE3: {
        if (skip_ || mode_ == Mode::kSize || pass_ != 0 || draw_state.wire_filter) return;
        float s[6];
        dl_decode_line3(payload, s);
        // A batch has one colour, so a change sends off the lines gathered so far before the new
        // line joins.
        if (lines_colour_ != colour_) flush_lines();
        lines_colour_ = colour_;
        for (float v : s) line_points_.push_back(v);
        return;
      }
      default:
        return;  // the other records are stepped over by their size
    }
  }

  void box_begin(const DlBox& box) {
    if (skip_) return;
    if (mode_ == Mode::kSize) {
      // An object with no box keeps the key -1, and close_object then leaves it out of the size
      // order.
      for (int i = 0; i < 3; ++i) size_key_ = std::max(size_key_, box.b[3 + i] - box.b[i]);
      return;
    }
    const int view = views_state.view_current ? views_state.view_current_index : 0;
    // With a section active the box is not culled at all, and its contents count as crossing the
    // view.
    if (draw_seams.section_active && draw_seams.section_active(view)) {
      draw_state.visibility = DRAW_CROSSING;
    } else {
      std::uint8_t rec[CULL_BOX_RECORD_SIZE] = {};
      std::memcpy(rec + 1, box.a, sizeof box.a);
      box_cull(rec);
      draw_state.visibility = cull_state.visibility;
    }
    // Only a box that may be seen becomes the mapping box; meshes of one outside are not drawn and
    // need none.
    if (draw_state.visibility != DRAW_OUTSIDE) {
      std::memcpy(g_mapping_box, box.b, sizeof g_mapping_box);
      g_mapping_valid = true;
    }
  }

  void mesh(const std::uint8_t* payload) {
    const DlMesh m = dl_decode_mesh(payload);
    const bool drawn = !skip_ && draw_state.visibility != DRAW_OUTSIDE && mode_ != Mode::kSize &&
                       !(outline_ && draw_state.wire_filter);
    // The vertex data follows the payload, so a mesh left out must still be stepped over or the
    // next code would be read from inside it.
    if (!drawn) {
      bstream_read(static_cast<std::int32_t>(dl_mesh_trailing(m)), nullptr);
      return;
    }
    flush_lines();
    // A mesh the buffer cannot hold is stepped over; the buffer keeps the last one.
    if (outline_) {
      if (displist_read_mesh_edges(payload)) draw_mesh_edges();
      return;
    }
    if (displist_read_mesh(payload)) draw_mesh();
  }

  void draw_mesh() {
    MESH_BATCH& b = mesh_batch;
    const DL_MESH_BUF& d = dl_mesh;
    // The batch borrows pointers into dl_mesh and groups_, both reused by the next mesh, so it has
    // to be drawn before another is read.
    b.positions = &d.pos[0][0];
    b.position_count = d.n_pos;
    b.normals = &d.norm[0][0];
    b.corner_position = d.corner_pos;
    b.corner_normal = d.corner_norm;
    b.texcoords = (d.flags & DL_MESH_TEXTURED) ? &d.uv[0][0] : nullptr;
    b.vertex_count = d.n_corner;
    b.triangles = d.tri.data();
    b.triangle_count = d.n_tri;
    groups_.clear();
    for (int i = 0; i < d.n_part; ++i) groups_.push_back({static_cast<int>(d.part_count[i]), d.part_tag[i]});
    b.groups = groups_.data();
    b.group_count = static_cast<int>(groups_.size());
    b.edges = &d.edge[0][0];
    b.edge_count = d.n_edge;
    b.two_sided = (d.flags & DL_MESH_TWO_SIDED) ? 1 : 0;
    b.pick_mode = mode_ == Mode::kPick;
    b.group_pick = mode_ == Mode::kPick;
    b.transparent_pass = pass_ != 0;
    // Cleared for each mesh: the back end reports through it during draw_mesh, and a value left
    // standing would defer the wrong object.
    b.transparent_seen = 0;
    b.own_colour = colour_;
    b.flat_colour = colour_;
    MATERIAL_SETUP_IN in;
    in.slots = d.part_tag;
    in.slot_count = d.n_part;
    in.mapping_box = g_mapping_valid ? g_mapping_box : nullptr;
    in.colour = colour_;
    in.pass = pass_;
    in.view_v = v_flag();
    in.outlined = outline_;
    in.no_material = no_material_;
    MATERIAL_SETUP_OUT out;
    // hit_ stands in when a play meets a nested object without a top one before it.
    material_setup(top_ ? top_ : hit_, in, &out);
    // Without a material setup the whole mesh draws in colour_.
    b.has_own_colour = out.used ? 0 : 1;
    b.materials = out.slot_table;
    int edge = out.edge_colour;
    // When the hook takes the edge pass, the colour is set back to -1 so that the batch does not
    // draw the edges as well.
    if (edge >= 0 && draw_seams.edge_pass) {
      draw_seams.edge_pass(edge);
      edge = -1;
    }
    b.edges_wanted = edge >= 0;
    b.edge_colour = edge;
    draw_ops.draw_mesh();
    if (mode_ == Mode::kDraw && pass_ == 0 && b.transparent_seen) {
      // The object keeps the smallest depth of its meshes: 900 then 400 gives 400. The first
      // transparent mesh sets the key whatever its value.
      if (!deferred_ || b.transparent_depth < key_) key_ = b.transparent_depth;
      deferred_ = true;
    }
  }

  void draw_mesh_edges() {
    MESH_BATCH& b = mesh_batch;
    b.seg_positions = &dl_mesh.pos[0][0];
    b.seg_indices = &dl_mesh.edge[0][0];
    b.seg_count = dl_mesh.n_edge;
    b.current_colour = colour_;
    draw_ops.draw_segments();
  }

  void line_set(const std::uint8_t* payload) {
    const DlLineSet l = dl_decode_lineset(payload);
    const bool symbol = (l.kind & DL_LINES_LIGHT_SYMBOL) != 0;
    const bool left_out = (draw_state.wire_filter && !symbol) || (draw_state.light_filter && symbol);
    // Line sets belong to the first pass only; in the others their data is just stepped over.
    if (skip_ || draw_state.visibility == DRAW_OUTSIDE || left_out || mode_ == Mode::kSize || pass_ != 0) {
      bstream_read(static_cast<std::int32_t>(dl_lines_trailing(l)), nullptr);
      return;
    }
    flush_lines();
    points_.resize(3u * l.points);
    pairs_.resize(2u * l.edges);
    // Three floats a point and two 16-bit indices an edge, matching the sizes of the buffers
    // above.
    bstream_read(12 * l.points, points_.data());
    bstream_read(4 * l.edges, pairs_.data());
    MESH_BATCH& b = mesh_batch;
    b.seg_positions = points_.data();
    b.seg_indices = pairs_.data();
    b.seg_count = l.edges;
    b.current_colour = colour_;
    draw_ops.draw_segments();
  }

  // Lines of one colour in a row go to the back end as one segment batch.
  void flush_lines() {
    if (line_points_.empty()) return;
    const std::size_t n = line_points_.size() / 3;
    // The index table is simply 0, 1, 2 and so on; it only grows and is reused by later runs.
    if (line_pairs_.size() < n) {
      const std::size_t from = line_pairs_.size();
      line_pairs_.resize(n);
      for (std::size_t i = from; i < n; ++i) line_pairs_[i] = static_cast<std::uint16_t>(i);
    }
    MESH_BATCH& b = mesh_batch;
    b.current_colour = lines_colour_;
    b.seg_positions = line_points_.data();
    b.seg_indices = line_pairs_.data();
    // Indices are 16-bit: long runs go in pieces.
    for (std::size_t first = 0; first < n; first += 65536) {
      // Each piece moves the positions forward and starts again at index 0. 70000 points go as
      // 65536 and 4464, that is 32768 and 2232 segments; the piece size is even, so no segment is
      // split.
      const std::size_t count = std::min<std::size_t>(65536, n - first);
      b.seg_positions = line_points_.data() + 3 * first;
      b.seg_count = static_cast<int>(count / 2);
      draw_ops.draw_segments();
    }
    line_points_.clear();
  }

  Mode mode_;
  int pass_;
  const OMOD_TYPESET* types_;
  std::uint8_t view_flags_ = 0;
  bool reported_ = false;
  bool seen_object_ = false;
  ENT_HEADER* top_ = nullptr;
  ENT_HEADER* hit_ = nullptr;
  DL_POS top_pos_{};
  std::uint8_t top_colour_ = 0;
  int colour_ = 0;
  bool skip_ = false, outline_ = false, no_material_ = false;
  bool deferred_ = false;
  std::uint32_t key_ = 0;
  double size_key_ = -1;
  bool picking_ = false;
  bool kind_handed_ = false;
  std::vector<MESH_GROUP> groups_;
  std::vector<float> points_;
  std::vector<std::uint16_t> pairs_;
  std::vector<float> line_points_;
  std::vector<std::uint16_t> line_pairs_;
  int lines_colour_ = -1;
};

BSTREAM_POS list_start() {
  return {displist_state.displist5_target ? displist_state.displist5_target->chunks.first : nullptr, BSTREAM_HEAD};
}
// Stored positions go through this at each replay instead of being opened directly.
BSTREAM_POS pos_of(DL_POS p) { return displist_live_pos(displist_state.displist5_target, p); }

void transparency_pass() {
  if (g_transparent.empty()) return;
  // The largest depth comes first; objects of equal depth keep their order in the list.
  std::stable_sort(g_transparent.begin(), g_transparent.end(),
                   [](const TransparentItem& a, const TransparentItem& b) { return a.key > b.key; });
  // The loop runs over a copy, so a change to g_transparent from a callback during the play cannot
  // disturb it.
  const std::vector<TransparentItem> items = g_transparent;
  // The state doubles as the pass number. Being nonzero, it keeps markers, lines and line sets
  // from drawing again and stops the objects from being listed anew.
  for (std::uint8_t state : {1, 2}) {
    draw_ops.transparency(state);
    for (const TransparentItem& t : items) Play(Mode::kDraw, state, nullptr).run(pos_of(t.pos), true);
  }
  draw_ops.transparency(0);
}

}  // namespace

int render_transparent_count() { return static_cast<int>(g_transparent.size()); }
void render_sorted_invalidate() { g_sorted_valid = false; }

// The transparency pass follows even after an early end, with the objects gathered until then; the
// answer is that of the first pass.
int render_list_play() {
  g_transparent.clear();
  const int r = Play(Mode::kDraw, 0, nullptr).run(list_start(), false);
  transparency_pass();
  return r;
}

int render_list_sort() {
  g_sized.clear();
  g_sorted_valid = false;
  // After an early end g_sized is incomplete, so the flag stays false and the next call starts
  // over.
  if (!Play(Mode::kSize, 0, nullptr).run(list_start(), false)) return 0;
  std::stable_sort(g_sized.begin(), g_sized.end(), [](const SizedItem& a, const SizedItem& b) { return a.key > b.key; });
  g_sorted_valid = true;
  return 1;
}

int render_list_play_sorted() {
  // If the sort fails, the scene is played in list order instead.
  if (!g_sorted_valid && !render_list_sort()) return render_list_play();
  g_transparent.clear();
  const std::vector<SizedItem> items = g_sized;
  for (const SizedItem& s : items)
    if (!Play(Mode::kDraw, 0, nullptr).run(pos_of(s.pos), true)) break;
  transparency_pass();
  return 1;
}

// Runs the first pass only: an object found transparent is added to g_transparent but not replayed
// here.
int render_play_object(DL_POS position) { return Play(Mode::kDraw, 0, nullptr).run(pos_of(position), true); }

// Gives a box to meshes played without a box record; it holds until a record replaces or ends it.
void render_set_mapping_box(const double box[6]) {
  std::memcpy(g_mapping_box, box, sizeof g_mapping_box);
  g_mapping_valid = true;
}

// A null type set lets every type be picked.
int render_pick(const OMOD_TYPESET* types) {
  g_picks.clear();
  mesh_batch.pick_mode = 1;
  const int r = Play(Mode::kPick, 0, types).run(list_start(), false);
  mesh_batch.pick_mode = 0;
  return r;
}

int render_pick_object(ENT_HEADER* object, int* material) {
  // Cleared first, so that a material from an earlier pick is not reported for this one.
  mesh_batch.picked_seen = 0;
  mesh_batch.pick_mode = 1;
  g_picks.clear();
  const int r = Play(Mode::kPick, 0, nullptr).run(pos_of(object->render_pos), true);
  mesh_batch.pick_mode = 0;
  if (material) *material = mesh_batch.picked_seen ? mesh_batch.picked_material : -1;
  // Answers 1 only when the play ran to its end and the object was hit.
  return r && !g_picks.empty();
}

int pick_count() { return static_cast<int>(g_picks.size()); }
// An index out of range gives an empty item.
PICK_ITEM pick_get(int index) {
  return index >= 0 && index < pick_count() ? g_picks[static_cast<std::size_t>(index)] : PICK_ITEM{};
}

int render_picture(PIC_REQUEST* request, int width, int height, int options) {
  draw_state.wire_filter = (options & 4) != 0;
  draw_state.light_filter = (options & 2) != 0;
  const int r = draw_ops.render_picture(request);
  // The filters apply to this picture alone and are cleared before the result is checked, so a
  // failure does not leave them set.
  draw_state.wire_filter = draw_state.light_filter = 0;
  if (!r) return 0;
  // 1 for exactly the size asked for, -1 for a picture of another size; 0 is kept for failure.
  return *request->out_width == width && *request->out_height == height ? 1 : -1;
}

int render_preview_box(const D_POINT* a, const D_POINT* b, const MAT4* m, int colour, int flag) {
  // The scene, hidden objects included, then the box's twelve edges.
  if (flag) {
    draw_state.include_hidden = 1;
    render_list_play();
    draw_state.include_hidden = 0;
  }
  float corners[8][3];
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose between a and b for x, y and z: corner 5 takes x and z from b and y
    // from a.
    D_POINT p{(i & 1) ? b->x : a->x, (i & 2) ? b->y : a->y, (i & 4) ? b->z : a->z};
    if (m) mat4_xform_point(m, &p, &p);
    vec3_to_float(&p, corners[i]);
  }
  // The two corners of an edge differ in one bit: four pairs along x, then four along y, then four
  // along z.
  static const std::uint16_t kEdges[24] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 2, 1, 3, 4, 6, 5, 7, 0, 4, 1, 5, 2, 6, 3, 7};
  // The corners are a local array, so the segments must be drawn before returning.
  mesh_batch.seg_positions = &corners[0][0];
  mesh_batch.seg_indices = kEdges;
  mesh_batch.seg_count = 12;
  mesh_batch.current_colour = colour;
  draw_ops.draw_segments();
  return 1;
}

void render_lists_free() {
  // Swapping with an empty vector gives the memory back, where clear would keep the capacity.
  std::vector<TransparentItem>().swap(g_transparent);
  std::vector<SizedItem>().swap(g_sized);
  std::vector<PICK_ITEM>().swap(g_picks);
  g_sorted_valid = false;
}
