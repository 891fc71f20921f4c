/*
 * Finds what is drawn at a screen point or in a rectangle of a view, one hit per call, and tests
 * whether an object lies wholly inside a rectangle. A pick goes either to the hooks' GL selection
 * or to a walk over the view's display list, and may then load the hit's geometry in world
 * position. The place to go on from is kept in file statics: the position and insert stack for the
 * list, the hit counters for GL. A start mode of 0 therefore continues the last pick, and needs
 * the same view and hit record as before.
 */
#include "render/views/view_pick.h"

#include <algorithm>
#include <cstring>

#include "geom/model/o_walk.h"
#include "render/displist/displist.h"
#include "render/views/view_coords.h"

// Inserts the walk is inside, outermost first. The stack outlives a call, because a continued walk
// starts in the middle of the list and will not meet their enter records again.
static PICK_INSERTS pick_inserts;
static DL_POS pick_position;
// A hook may be left unset, so it is tested before it is called. Without a selection hook a GL
// pick ends with 2, as if nothing was hit.
VIEW_PICK_HOOKS view_pick_hooks;

const PICK_INSERTS* pick_last_inserts() { return &pick_inserts; }

namespace {

PickGeometryFn g_load[OMOD_MAX_TYPES];
PickReleaseFn g_release[OMOD_MAX_TYPES];
int g_gl_hits = 0, g_gl_next = 0;
// Set once displist_inside really reads a list. Objects it passes without reading count as inside,
// and this keeps a walk made only of those from being reported as a hit.
int g_examined = 0;

constexpr std::uint16_t kMaskGl2 = 0x148, kMaskOther = 0x144;
constexpr std::uint16_t kObjectNoWindow = 0x40;
constexpr std::uint32_t kSnapFrame = 0x80;
constexpr std::uint16_t kInsertMirror = 0x100;

void contour_error(int code) {
  if (view_pick_hooks.contour_error) {
    view_pick_hooks.contour_error(code);
    return;
  }
  cntr_error_message(code);
}

int user_break() { return view_pick_hooks.break_poll && view_pick_hooks.break_poll(); }

int gl_mode2(const VIEW_REC* v) { return (v->flags & VIEW_GL) && !(v->flags & VIEW_GL_MODE1); }

// The walks read records straight from the chunks: a record inside one chunk
// is a pointer into it, with none of the shared reader's bookkeeping, which
// costs more than the clipping on a long list. Past the last chunk reads give
// zeros, the end code.
struct Cursor {
  // The offset counts from the start of the chunk, header included, so the payload index is offset
  // - BSTREAM_HEAD and a used-up chunk has offset BSTREAM_CHUNK_SIZE.
  BSTREAM_CHUNK* chunk;
  std::uint16_t offset;

  explicit Cursor(DL_POS p) : chunk(static_cast<BSTREAM_CHUNK*>(p.chunk)), offset(p.offset) {}
  DL_POS pos() const { return dl_pos_of({chunk, offset}); }

  // n bytes: in place when they lie in one chunk, else copied into scratch.
  const std::uint8_t* take(int n, std::uint8_t* scratch) {
    if (chunk && offset + n <= BSTREAM_CHUNK_SIZE) {
      // The pointer leads into the list itself and is good only while the chunk lives; a result in
      // scratch lasts until scratch is used again.
      const std::uint8_t* p = chunk->payload + (offset - BSTREAM_HEAD);
      offset = static_cast<std::uint16_t>(offset + n);
      return p;
    }
    std::uint8_t* dst = scratch;
    while (n > 0 && chunk) {
      // With 5 bytes left and 16 wanted, 5 are copied here and 11 from the next chunk. At the very
      // end of a chunk k is 0 and the loop just moves on.
      const int k = std::min(BSTREAM_CHUNK_SIZE - offset, n);
      std::memcpy(dst, chunk->payload + (offset - BSTREAM_HEAD), k);
      dst += k;
      n -= k;
      offset = static_cast<std::uint16_t>(offset + k);
      if (n > 0) {
        chunk = chunk->next;
        offset = BSTREAM_HEAD;
      }
    }
    if (n > 0) std::memset(dst, 0, n);
    return scratch;
  }
  void skip(std::int32_t n) {
    while (n > 0 && chunk) {
      const std::int32_t k = std::min<std::int32_t>(BSTREAM_CHUNK_SIZE - offset, n);
      n -= k;
      offset = static_cast<std::uint16_t>(offset + k);
      if (n > 0) {
        chunk = chunk->next;
        offset = BSTREAM_HEAD;
      }
    }
  }
  // The next record's code and payload; 0 for an unknown code.
  int record(std::uint8_t* code, const std::uint8_t** payload, std::uint8_t* scratch) {
    // The usual case: the whole record lies in this chunk.
    if (chunk && offset + 1 + DL_PAYLOAD_MAX <= BSTREAM_CHUNK_SIZE) {
      // The test above allows for the largest payload before the code is known, so neither the
      // code nor its payload can run past the chunk here.
      const std::uint8_t* p = chunk->payload + (offset - BSTREAM_HEAD);
      *code = p[0];
      if (*code >= DL_CODE_COUNT) return 0;
      *payload = p + 1;
      // The frequent sizes by branch, not by a table load: a predicted branch
      // lets the next record's read start before this code is known.
      int size;
      if (*code == DL_SEGMENT || *code == DL_OBJECT)
        size = 16;
      else
        size = dl_payload_size[*code];
      offset = static_cast<std::uint16_t>(offset + 1 + size);
      skip_arrays(*code, *payload);
      return 1;
    }
    *code = *take(1, scratch);
    // The code has been copied out by now, so the payload may overwrite the same scratch. This
    // check also keeps an unknown code from indexing past dl_payload_size.
    if (*code >= DL_CODE_COUNT) return 0;
    *payload = take(dl_payload_size[*code], scratch);
    skip_arrays(*code, *payload);
    return 1;
  }
  // Picking reads no 3D records: their arrays are passed over.
  void skip_arrays(std::uint8_t code, const std::uint8_t* payload) {
    if (code == DL_MESH) skip(static_cast<std::int32_t>(dl_mesh_trailing(dl_decode_mesh(payload))));
    if (code == DL_LINE_SET) skip(static_cast<std::int32_t>(dl_lines_trailing(dl_decode_lineset(payload))));
  }
};

// Most segments of a long list miss on one side: that test inline, the clipping out of line.
inline int segment_meets(const float low[2], const float high[2], const float s[4]) {
  // Both ends beyond the same side leave a common bit, and such a segment cannot reach the
  // rectangle.
  if (rectf_outcode(low, high, s) & rectf_outcode(low, high, s + 2)) return 0;
  return rectf_clip_segment(low, high, s, s + 2);
}

int box_meets(const float low[2], const float high[2], const float box[4]) {
  // Strict comparisons: a box that only touches the rectangle's edge meets it.
  return !(box[2] < low[0] || box[0] > high[0] || box[3] < low[1] || box[1] > high[1]);
}

// Built-in geometry of the elementary types.
template <typename T>
int copy_data(PICK_HIT* hit, ENT_HEADER* drawn) {
  // The loaders fill a fixed buffer in the hit and transform that copy, never the drawn object. A
  // type too large for the buffer fails to compile.
  static_assert(sizeof(T) <= sizeof hit->geometry.data);
  std::memcpy(hit->geometry.data, ent_data(drawn), sizeof(T));
  return 1;
}

int load_point(PICK_HIT* hit, ENT_HEADER* drawn, const MAT4* m, int) {
  copy_data<D_POINT>(hit, drawn);
  if (m) {
    auto* p = reinterpret_cast<D_POINT*>(hit->geometry.data);
    mat4_xform_point(m, p, p);
  }
  return 1;
}

int load_line(PICK_HIT* hit, ENT_HEADER* drawn, const MAT4* m, int) {
  copy_data<LINE_DATA>(hit, drawn);
  if (m) {
    auto* l = reinterpret_cast<LINE_DATA*>(hit->geometry.data);
    mat4_xform_point(m, &l->start, &l->start);
    mat4_xform_point(m, &l->end, &l->end);
  }
  return 1;
}

// Circles and arcs move through their type's transform, which keeps the turning sense.
int transform_by_type(PICK_HIT* hit, int type, const MAT4* m) {
  if (!m) return 1;
  // A type without a transform method gives 0, so a resolving walk passes the object over instead
  // of reporting it in the wrong place.
  const auto fn = omod_handler<OmodTransformFn>(omod_method(type, omod_ops.omod_op_transform));
  return fn && fn(hit->geometry.data, m);
}

int load_circle(PICK_HIT* hit, ENT_HEADER* drawn, const MAT4* m, int) {
  copy_data<CIRCLE_DATA>(hit, drawn);
  return transform_by_type(hit, drawn->type, m);
}

int load_arc(PICK_HIT* hit, ENT_HEADER* drawn, const MAT4* m, int parity) {
  copy_data<ARC_DATA>(hit, drawn);
  if (!transform_by_type(hit, drawn->type, m)) return 0;
  // Parity is 1 for an odd number of mirroring inserts. Mirroring reverses the turning sense,
  // which the transform has left as it was, so the sweep changes sign here.
  if (parity) {
    auto* a = reinterpret_cast<ARC_DATA*>(hit->geometry.data);
    a->sweep = -a->sweep;
  }
  return 1;
}

struct BuiltIns {
  BuiltIns() {
    g_load[OT_POINT] = &load_point;
    g_load[OT_LINE] = &load_line;
    g_load[OT_CIRCLE] = &load_circle;
    g_load[OT_ARC] = &load_arc;
  }
} g_builtins;

// The square of `pixels` around a screen point of the view.
void square_at(const VIEW_REC* v, std::int16_t sx, std::int16_t sy, int pixels, float low[2], float high[2]) {
  double x, y;
  vp2_device_to_world(&v->proj.window, sx, sy, &x, &y);
  view_pick_square(&v->proj.window, pixels, x, y, low, high);
}

// The next hit of the last selection.
int gl_next_hit(PICK_HIT* hit, int element, int first) {
  if (g_gl_next >= g_gl_hits || !view_pick_hooks.gl_hit) return 2;
  // The counter moves on only after the hook has filled the hit.
  if (!view_pick_hooks.gl_hit(g_gl_next, &hit->top, &hit->drawn)) return 2;
  if (element && first) hit->selection_element = view_pick_hooks.gl_element ? view_pick_hooks.gl_element(g_gl_next) : -1;
  ++g_gl_next;
  return 0;
}

int gl_select(VIEW_REC* scratch, const std::int16_t sub[4], const OMOD_TYPESET* types) {
  // A negative count, or no hook, is a failure; 0 hits is a success, and gl_next_hit then reports
  // the end.
  const int n = view_pick_hooks.gl_select ? view_pick_hooks.gl_select(scratch, sub, types) : -1;
  if (n < 0) return 0;
  g_gl_hits = n;
  return 1;
}

int pick_gl_point(std::int16_t sx, std::int16_t sy, int aperture, VIEW_REC* view, int start_mode,
                  const OMOD_TYPESET* types, PICK_HIT* hit, int element) {
  hit->selection_element = -1;
  if (start_mode != 0) {
    g_gl_hits = g_gl_next = 0;
    float low[2], high[2];
    square_at(view, sx, sy, aperture, low, high);
    // A throwaway view whose device area is just the aperture square, in the projection of the
    // real one, which stays unchanged.
    VIEW_REC scratch{};
    scratch.proj = view->proj;
    scratch.flags = view->flags;
    scratch.render_ctx = view->render_ctx;
    scratch.panel = view->panel;
    const auto a = static_cast<std::int16_t>(aperture);
    if (vp2_set_device_rect(&scratch.proj.window, 0, 0, a, a) & 0xFFFF) return 2;
    if (vp2_set_world_window(&scratch.proj.window, low[0], low[1], high[0], high[1]) & 0xFFFF) return 2;
    // Width and height are given as counts while the device rectangle includes both edges:
    // aperture 8 covers pixels 0..8, hence 9.
    const std::int16_t sub[4] = {0, 0, static_cast<std::int16_t>(a + 1), static_cast<std::int16_t>(a + 1)};
    if (!gl_select(&scratch, sub, types)) return 2;
  }
  return gl_next_hit(hit, element, start_mode != 0);
}

// One object's records from its display-list position: 1 inside, 0 not.
int displist_inside(ENT_HEADER* object, int view, const float low[2], const float high[2]) {
  const VIEW_REC& v = views_state.view_array[view];
  const std::uint32_t skip = gl_mode2(&v) ? 0x1000u : 0x2000u;
  // An object carrying this flag, or without a position in this view's list, has nothing to test
  // here. It must not spoil the result for the object that holds it, so it counts as inside.
  if (object->flags & skip) return 1;
  const DL_POS pos = object->view_pos[view];
  if (!pos.chunk) return 1;
  g_examined = 1;
  Cursor in(pos);
  int tested = 0, starts = 0, ok = 1;
  for (;;) {
    if (user_break()) {
      ok = 0;
      break;
    }
    std::uint8_t code, scratch[DL_PAYLOAD_MAX];
    const std::uint8_t* p;
    if (!in.record(&code, &p, scratch)) {
      contour_error(200);
      ok = 0;
      break;
    }
    if (code == DL_END) break;
    if (code == DL_OBJECT) {
      // The first object record is the object's own; the second belongs to the next object and
      // ends the test.
      if (starts++) break;
      if (dl_decode_object(p).flags & kObjectNoWindow) {
        ok = 0;
        break;
      }
    } else if (code == DL_SEGGROUP) {
      const DlSegGroup g = dl_decode_seggroup(p);
      if (g.count < 0) {
        contour_error(200);
        ok = 0;
        break;
      }
      // With two opposite corners of the box inside, the whole group is inside and its segments
      // can be skipped unread.
      if (!rectf_contains_point(low, high, g.box) || !rectf_contains_point(low, high, g.box + 2)) {
        ok = 0;
        break;
      }
      in.skip(static_cast<std::int32_t>(g.count) * DL_SEGITEM_SIZE);
      tested = 1;
    } else if (code == DL_POINT) {
      const DlPoint d = dl_decode_point(p);
      const float q[2] = {d.x, d.y};
      if (!rectf_contains_point(low, high, q)) {
        ok = 0;
        break;
      }
      tested = 1;
    } else if (code == DL_SEGMENT) {
      float s[4];
      dl_decode_segment(p, s);
      if (!rectf_contains_point(low, high, s) || !rectf_contains_point(low, high, s + 2)) {
        ok = 0;
        break;
      }
      tested = 1;
    } else if (code == DL_CONTINUE) {
      in = Cursor(dl_decode_pos(p));
    }
  }
  bstream_reader_reset();
  // An object whose records hold no point, segment or group was not tested and does not count as
  // inside.
  return ok && tested;
}

struct WindowTest {
  float low[2], high[2];
  int view;
};

int window_visit(ENT_HEADER* object, OMOD_WALK* walk) {
  const auto* t = reinterpret_cast<const WindowTest*>(walk->user[0]);
  // An object outside gives 2, the value rectf_pick_test reads as a miss.
  return displist_inside(object, t->view, t->low, t->high) ? 1 : 2;
}

}  // namespace

// An object or component record with one of these flags set is passed over by picks in this view.
std::uint16_t view_pick_passed_flags(const VIEW_REC* view) { return gl_mode2(view) ? kMaskGl2 : kMaskOther; }

// Replaces what was registered for the type, built-in loaders included. With a null loader the
// type's geometry cannot be loaded, and resolving walks pass over it.
int pick_geometry_register(int type, PickGeometryFn load, PickReleaseFn release) {
  if (type < 0 || type >= OMOD_MAX_TYPES) return 0;
  g_load[type] = load;
  g_release[type] = release;
  return 1;
}

void rectf_from_corners(const float c1[2], const float c2[2], float low[2], float high[2]) {
  // The corners are read before anything is written, so low and high may be the same arrays as c1
  // and c2.
  const float x0 = c1[0], y0 = c1[1], x1 = c2[0], y1 = c2[1];
  low[0] = x0 < x1 ? x0 : x1;
  high[0] = x0 < x1 ? x1 : x0;
  low[1] = y0 < y1 ? y0 : y1;
  high[1] = y0 < y1 ? y1 : y0;
}

// Tells only whether the segment meets the rectangle; the clipped ends are not given back. The
// first end is moved from border to border towards the second until it is inside or both lie
// beyond one side. In the square 0..10, from (-4, 8) to (4, 16), it moves to (0, 12); both ends
// are then above, a miss.
int rectf_clip_segment(const float low[2], const float high[2], const float p1[2], const float p2[2]) {
  float a[2] = {p1[0], p1[1]};
  int ca = rectf_outcode(low, high, a);
  const int cb = rectf_outcode(low, high, p2);
  if (!ca || !cb) return 1;
  // The 2D clipper's bound: a segment still outside after eight moves misses.
  for (int moves = 0; moves < 8; ++moves) {
    if (ca & cb) return 0;
    // The divisor used below is not zero: the first end is beyond a side that the second is not
    // beyond, as ca & cb was 0, so they differ in that coordinate.
    const float dx = p2[0] - a[0], dy = p2[1] - a[1];
    if (ca & 3) {
      const float x = (ca & 1) ? low[0] : high[0];
      a[1] += dy * (x - a[0]) / dx;
      a[0] = x;
    } else {
      const float y = (ca & 4) ? low[1] : high[1];
      a[0] += dx * (y - a[1]) / dy;
      a[1] = y;
    }
    ca = rectf_outcode(low, high, a);
    if (!ca) return 1;
  }
  return 0;
}

void pick_inserts_product(const PICK_INSERTS* inserts, int count, MAT4* out, int* parity) {
  mat4_identity(out);
  int odd = 0;
  // Goes from the outermost insert inwards, the order in which the walk pushed them. Matrix
  // products depend on order, so the loop cannot be turned round. The placement is copied first
  // and the insert stays unchanged.
  for (int i = 0; i < count; ++i) {
    const ENT_HEADER* ins = inserts->items[i];
    MAT4 m = ent_data_as<INSERT_DATA>(ins)->placement;
    mat4_premultiply(&m, out);
    *out = m;
    // Two mirrors cancel: three mirroring inserts leave 1, four leave 0.
    if (ins->flags2 & kInsertMirror) odd ^= 1;
  }
  if (parity) *parity = odd;
}

int pick_hit_load_geometry(const PICK_INSERTS* inserts, PICK_HIT* hit) {
  // Clears the marks without releasing anything. Geometry still held from an earlier load must go
  // through pick_hit_release first, which does nothing once geometry_valid is 0.
  hit->geometry_valid = hit->owns_list = hit->has_matrix = 0;
  hit->mesh = nullptr;
  ENT_HEADER* drawn = hit->drawn;
  if (!drawn) return 0;
  int count = inserts ? inserts->count : 0;
  int parity = 0;
  if (drawn->flags & kSnapFrame) {
    D_POINT point;
    MAT4 snap, product, frame;
    if (!view_pick_hooks.snap_frame || !view_pick_hooks.snap_frame(drawn, &point, &snap)) return 0;
    // When the drawn object is itself an insert, the last one on the stack is left out of the
    // product.
    if (drawn->type == OT_INSERT && count > 0) --count;
    pick_inserts_product(inserts, count, &product, &parity);
    mat4_identity(&frame);
    mat4_translate(&frame, &point);
    mat4_premultiply(&frame, &snap);
    mat4_premultiply(&frame, &product);
    LINE_DATA line;
    if (!view_pick_hooks.edge_corners || !view_pick_hooks.edge_corners(drawn, hit->element, &line.start, &line.end))
      return 0;
    mat4_xform_point(&frame, &line.start, &line.start);
    mat4_xform_point(&frame, &line.end, &line.end);
    // The corners are already in world position, so has_matrix stays 0. The kind is now a line,
    // whatever the drawn object's type.
    hit->geometry.kind = OT_LINE;
    std::memcpy(hit->geometry.data, &line, sizeof line);
  } else {
    if (count > 0) {
      pick_inserts_product(inserts, count, &hit->matrix, &parity);
      hit->has_matrix = 1;
    }
    hit->geometry.kind = drawn->type;
    // The range is checked before the table is indexed; an unknown type or one without a loader
    // fails the load.
    const PickGeometryFn load = drawn->type >= 0 && drawn->type < OMOD_MAX_TYPES ? g_load[drawn->type] : nullptr;
    if (!load || !load(hit, drawn, hit->has_matrix ? &hit->matrix : nullptr, parity)) return 0;
  }
  hit->geometry_valid = 1;
  return 1;
}

void pick_hit_release(PICK_HIT* hit) {
  if (!hit->geometry_valid) return;
  hit->geometry_valid = 0;
  // Goes by the kind of the loaded geometry, which differs from the drawn object's type after a
  // snap-frame load. Clearing geometry_valid first makes a second call harmless.
  const int kind = hit->geometry.kind;
  if (kind >= 0 && kind < OMOD_MAX_TYPES && g_release[kind]) g_release[kind](hit);
}

// Gives 0 on success and 1 on failure, the reverse of pick_hit_load_geometry. No inserts are
// applied, so the geometry stays in the object's own coordinates.
int pick_hit_from_object(ENT_HEADER* object, PICK_HIT* hit) {
  std::memset(hit, 0, sizeof *hit);
  hit->drawn = object;
  hit->geometry.kind = object->type;
  ENT_HEADER* top = object;
  while (top->owner) top = top->owner;
  hit->top = top;
  hit->element = -1;
  return pick_hit_load_geometry(nullptr, hit) ? 0 : 1;
}

namespace {

// One walk of the display list for a pick. The object records say what is
// drawn and whether it is passed over; the drawing records are tested
// against the rectangle. The current object's part of the hit is kept here
// and copied into the record on a hit: a long list passes many objects for
// each one it hits.
class DisplistPick {
 public:
  // Starts at the kept position and takes the current object back from the hit record, so a caller
  // that continues must pass the record as the last call left it. The rectangle is held by pointer
  // and must outlive the walk.
  DisplistPick(std::uint16_t mask, const float low[2], const float high[2], const OMOD_TYPESET* types,
               int start_mode, const PICK_HIT* hit)
      : mask_(mask), low_(low), high_(high), types_(types), one_object_(start_mode == 2),
        // A continued walk passes over the rest of the object it hit last.
        skipping_(start_mode == 0 || start_mode == 2), in_(pick_position), top_(hit->top), drawn_(hit->drawn),
        sub_item_(hit->sub_item), sub_index_(hit->sub_index) {}

  // 0 a hit, 1 broken off or a damaged list, 2 the end of the list.
  int run(PICK_HIT* hit, int resolve);

 private:
  static constexpr int kGoOn = -1;
  static constexpr int kNoHit = -2;  // the hit element of a record that misses

  int take(std::uint8_t code, const std::uint8_t* p, int* element);
  int object(const std::uint8_t* p);
  int segment_group(const std::uint8_t* p, int* element);
  void note_hit(PICK_HIT* hit, int element) const;

  const std::uint16_t mask_;
  const float* const low_;
  const float* const high_;
  const OMOD_TYPESET* const types_;
  const int one_object_;
  int skipping_;
  int starts_ = 0;
  Cursor in_;
  ENT_HEADER* top_;
  ENT_HEADER* drawn_;
  void* sub_item_;
  std::int16_t sub_index_;
};

int DisplistPick::run(PICK_HIT* hit, int resolve) {
  for (;;) {
    if (user_break()) return 1;
    std::uint8_t code, scratch[DL_PAYLOAD_MAX];
    const std::uint8_t* p;
    if (!in_.record(&code, &p, scratch)) {
      contour_error(200);
      return 1;
    }
    int element = kNoHit;
    const int end = take(code, p, &element);
    if (end != kGoOn) return end;
    if (element == kNoHit) continue;
    note_hit(hit, element);
    // Taken behind the hit record, so the next call does not find it again. The insert stack still
    // matches this place, which loading the geometry below depends on.
    pick_position = in_.pos();
    if (!resolve) return 0;
    if (pick_hit_load_geometry(&pick_inserts, hit)) return 0;
    // Passed over: on with the next object.
    skipping_ = 1;
  }
}

// One record: the walk's end, or kGoOn with *element set on a hit.
int DisplistPick::take(std::uint8_t code, const std::uint8_t* p, int* element) {
  switch (code) {
    case DL_END: return 2;
    case DL_OBJECT: return object(p);
    case DL_SUBITEM:
      if (!skipping_) {
        const DlSubitem s = dl_decode_subitem(p);
        sub_item_ = s.item;
        sub_index_ = s.index;
      }
      break;
    case DL_COMPONENT:
      if (!skipping_) {
        const DlObject o = dl_decode_object(p);
        // A hidden component turns skipping on until the next object record, so later components
        // of the same object are passed over too. A visible one changes only drawn_; top_ stays
        // the whole object.
        if (o.flags & mask_)
          skipping_ = 1;
        else
          drawn_ = o.object;
      }
      break;
    // Handled even while skipping, since the segments behind the group record must be stepped over
    // to reach the next record.
    case DL_SEGGROUP: return segment_group(p, element);
    case DL_POINT:
      if (!skipping_) {
        const DlPoint d = dl_decode_point(p);
        const float q[2] = {d.x, d.y};
        if (rectf_contains_point(low_, high_, q)) *element = -1;
      }
      break;
    case DL_SEGMENT:
      if (!skipping_) {
        float s[4];
        dl_decode_segment(p, s);
        if (segment_meets(low_, high_, s)) *element = -1;
      }
      break;
    case DL_INSERT_ENTER:
      // Enter and leave records are followed while skipping as well, or the stack would no longer
      // fit the objects that come later. The depth check keeps the write inside the array.
      if (pick_inserts.count >= DL_INSERT_DEPTH) {
        contour_error(202);
        return 1;
      }
      pick_inserts.items[pick_inserts.count++] = static_cast<ENT_HEADER*>(dl_decode_pointer(p));
      break;
    case DL_INSERT_LEAVE:
      // A leave can come without its enter, because start mode 2 empties the stack in the middle
      // of a list.
      if (pick_inserts.count > 0) --pick_inserts.count;
      break;
    case DL_CONTINUE: in_ = Cursor(dl_decode_pos(p)); break;
    default: break;
  }
  return kGoOn;
}

// An object starts: passed over when hidden in this view or of a type not asked for.
int DisplistPick::object(const std::uint8_t* p) {
  // In one-object mode the second object record ends the walk.
  if (one_object_ && starts_) return 2;
  ++starts_;
  std::int32_t type;
  std::uint16_t flags;
  // Reads just the type and flags, at bytes 8 and 14 of the payload, as this runs for each object
  // record. The offsets must agree with dl_decode_object; memcpy is used because the payload need
  // not be aligned.
  std::memcpy(&type, p + 8, 4);
  std::memcpy(&flags, p + 14, 2);
  skipping_ = (flags & mask_) || !typeset_test(types_, type);
  if (!skipping_) {
    top_ = drawn_ = static_cast<ENT_HEADER*>(dl_decode_pointer(p));
    sub_item_ = nullptr;
    sub_index_ = 0;
  }
  return kGoOn;
}

// A group of segments behind its box: the first segment in the rectangle
// hits; the rest of the group is passed over.
int DisplistPick::segment_group(const std::uint8_t* p, int* element) {
  const DlSegGroup g = dl_decode_seggroup(p);
  if (g.count < 0) {
    contour_error(200);
    return 1;
  }
  // Counts the segments not yet read. A hit on the third of ten leaves 7 for the skip at the end,
  // so a group gives at most one hit and the cursor always stops at the next record.
  int left = g.count;
  if (!skipping_ && box_meets(low_, high_, g.box)) {
    while (left > 0) {
      std::uint8_t buffer[DL_SEGITEM_SIZE];
      const std::uint8_t* item = in_.take(DL_SEGITEM_SIZE, buffer);
      --left;
      const DlSegItem it = dl_decode_segitem(item);
      // A tag of DL_TAG_NO_ELEMENT or above names no element and is reported as -1, as for plain
      // points and segments.
      if (segment_meets(low_, high_, it.p)) {
        *element = it.tag < DL_TAG_NO_ELEMENT ? it.tag : -1;
        break;
      }
    }
  }
  in_.skip(static_cast<std::int32_t>(left) * DL_SEGITEM_SIZE);
  return kGoOn;
}

void DisplistPick::note_hit(PICK_HIT* hit, int element) const {
  hit->top = top_;
  hit->drawn = drawn_;
  hit->sub_item = sub_item_;
  hit->sub_index = sub_index_;
  hit->element = static_cast<std::int16_t>(element);
}

}  // namespace

int view_pick_displist(int start_mode, VIEW_REC* view, const float low[2], const float high[2],
                       const OMOD_TYPESET* types, PICK_HIT* hit, int resolve) {
  const std::uint16_t mask = view_pick_passed_flags(view);
  hit->selection_element = -1;
  if (start_mode != 0) pick_inserts.count = 0;
  // Mode 2 empties the insert stack but keeps the position; the other nonzero modes go back to the
  // start of the list.
  if (start_mode != 0 && start_mode != 2) {
    BSTREAM_CHUNK* first = view->display_list.chunks.first;
    pick_position = dl_pos_of({first, static_cast<std::uint16_t>(BSTREAM_HEAD)});
  }
  // A walk taken up again after the list lost chunks ends there.
  if (!displist_live_pos(&view->display_list, pick_position).chunk) return 2;
  DisplistPick walk(mask, low, high, types, start_mode, hit);
  const int result = walk.run(hit, resolve);
  bstream_reader_reset();
  return result;
}

int view_pick_at_screen(std::int16_t sx, std::int16_t sy, int aperture, VIEW_REC* view, int start_mode,
                        const OMOD_TYPESET* types, PICK_HIT* hit, int displist, int element) {
  if ((view->flags & VIEW_GL) && !displist)
    return pick_gl_point(sx, sy, aperture, view, start_mode, types, hit, element);
  float low[2], high[2];
  square_at(view, sx, sy, aperture, low, high);
  // The displist argument is also the resolve flag: a view without GL that is picked with displist
  // 0 gets its hit without geometry.
  return view_pick_displist(start_mode, view, low, high, types, hit, displist);
}

int view_pick_in_rect(const float c1[2], const float c2[2], VIEW_REC* view, int start_mode,
                      const OMOD_TYPESET* types, PICK_HIT* hit, int displist) {
  float low[2], high[2];
  rectf_from_corners(c1, c2, low, high);
  if (!(view->flags & VIEW_GL) || displist) return view_pick_displist(start_mode, view, low, high, types, hit, displist);
  hit->selection_element = -1;
  if (start_mode != 0) {
    g_gl_hits = g_gl_next = 0;
    const VP2_MAP& m = view->proj.window;
    std::int16_t ax, ay, bx, by;
    vp2_world_to_device(&m, low[0], low[1], &ax, &ay);
    vp2_world_to_device(&m, high[0], high[1], &bx, &by);
    // Device y runs against world y, so the corners are sorted again. That is also why b gives the
    // lower world y further down.
    int l = ax < bx ? ax : bx, r = ax < bx ? bx : ax, t = ay < by ? ay : by, b = ay < by ? by : ay;
    if (l < m.dx0) l = m.dx0;
    if (t < m.dy0) t = m.dy0;
    if (r > m.dx1) r = m.dx1;
    if (b > m.dy1) b = m.dy1;
    // Nothing, or no more than a line of pixels, is left inside the view.
    if (l >= r || t >= b) return 2;
    VIEW_REC scratch{};
    scratch.proj = view->proj;
    scratch.flags = view->flags;
    scratch.render_ctx = view->render_ctx;
    scratch.panel = view->panel;
    if (vp2_set_device_rect(&scratch.proj.window, static_cast<std::int16_t>(l), static_cast<std::int16_t>(t),
                            static_cast<std::int16_t>(r), static_cast<std::int16_t>(b)) & 0xFFFF)
      return 2;
    // The world window of the clipped pixel rectangle.
    if (vp2_set_world_window(&scratch.proj.window, vp2_device_x_to_world(&m, l), vp2_device_y_to_world(&m, b),
                             vp2_device_x_to_world(&m, r), vp2_device_y_to_world(&m, t)) & 0xFFFF)
      return 2;
    // Relative to the view's own rectangle, with the end one past the last pixel: dx0 = 100 and
    // l..r = 110..150 give 10 and 51.
    const std::int16_t sub[4] = {static_cast<std::int16_t>(l - m.dx0), static_cast<std::int16_t>(t - m.dy0),
                                 static_cast<std::int16_t>(r - m.dx0 + 1), static_cast<std::int16_t>(b - m.dy0 + 1)};
    if (!gl_select(&scratch, sub, types)) return 2;
  }
  return gl_next_hit(hit, 0, start_mode != 0);
}

int rectf_pick_test(const float c1[2], const float c2[2], ENT_HEADER* object, int view) {
  if (view < 0 || view >= VIEW_COUNT) return 0;
  WindowTest t;
  rectf_from_corners(c1, c2, t.low, t.high);
  t.view = view;
  // Cleared before the walk, so that a list read for an earlier object does not count for this
  // one.
  g_examined = 0;
  OMOD_WALK w;
  omod_walk_init(&w);
  w.mode = 0;  // every object meets the visit, simple ones too
  w.user[0] = reinterpret_cast<std::intptr_t>(&t);
  w.pre = &window_visit;
  const int r = omod_walk_object(object, &w);
  return r != 0 && r != 2 && g_examined;
}
