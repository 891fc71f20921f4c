/*
 * Plays the byte records of a display list back as line, colour, width and curve calls through
 * process-wide hooks. The replay entry points share one function, which opens the stream reader,
 * lets a Replay object take record after record until a step gives false, then resets the reader.
 * Object records set the state that decides what happens to the segments after them: colour,
 * width, passing over, and in curve mode whether the curve hook took the object whole. Reader,
 * hooks, displist_state and raster_state are all globals, so hooks and flags must be in place
 * before a replay starts. Markers go through the same line hook, from point records or on their
 * own.
 */
#include "render/displist/dl_view_replay.h"

#include <cmath>
#include <cstring>

#include "geom/kernel/vec.h"
#include "geom/model/o_types.h"
#include "render/displist/displist.h"
#include "render/displist/dl_walk.h"
#include "render/raster/raster_hook.h"
#include "render/redraw/redraw.h"
#include "render/screen/screen_maps.h"
#include "render/views/view_rec.h"
#include "scene/drafting/draft_types.h"
#include "scene/drafting/drafting.h"

DL_REPLAY_HOOKS dl_replay_hooks;

namespace {

// Either bit alone is enough for an object or component record to be passed over.
constexpr std::uint16_t kPassOverFlags = 0x0004 | 0x0100;
constexpr int kByObject = 240;
constexpr int kColourFromAttributes = 243;
constexpr int kPollEvery = 101;
// A cosine, compared with the dot product of two unit normals: 1 - 1e-6 allows a tilt of about
// 0.0014 radians, or 0.08 degrees.
constexpr double kParallel = 1.0 - 1e-6;

void line(const VP2_MAP* view, double x1, double y1, double x2, double y2) {
  if (dl_replay_hooks.line) dl_replay_hooks.line(view, x1, y1, x2, y2);
}

void set_colour(int colour) {
  if (dl_replay_hooks.colour) dl_replay_hooks.colour(colour);
}

// The raster's width class is set even with no hook installed, which is the case in the fast
// replay; the cast keeps its low eight bits.
void set_width(int width_class) {
  raster_state.width_class = static_cast<std::uint8_t>(width_class);
  if (dl_replay_hooks.width) dl_replay_hooks.width(width_class);
}

// Compares addresses and never reads through chunk, so a pointer decoded from a broken record can
// be passed in. The cost grows with the number of chunks.
bool chunk_of(const BSTREAM* list, const void* chunk) {
  for (const BSTREAM_CHUNK* c = list->chunks.first; c; c = c->next)
    if (c == chunk) return true;
  return false;
}

// The written bytes of a chunk end here.
int used_end(const BSTREAM_CHUNK* c) { return BSTREAM_CHUNK_SIZE - c->free; }

// Whether n more bytes from the reader's position were written to the list.
bool written_ahead(const BSTREAM* list, std::int64_t n) {
  // Starts with what is left in the reader's chunk and adds the data part of the following chunks
  // until n is reached. With 40 bytes left here and 100 in the next chunk, n = 120 passes and n =
  // 150 needs a third chunk.
  BSTREAM_POS at;
  bstream_reader_tell(&at);
  if (!at.chunk) return false;
  std::int64_t left = used_end(at.chunk) - at.offset;
  for (const BSTREAM_CHUNK* c = at.chunk->next; left < n && c; c = c->next) {
    // The chunk right after the reader's passes by its back link; later ones have another prev, so
    // they are searched for in the list.
    if (c->prev != at.chunk && !chunk_of(list, c)) return false;
    left += used_end(c) - BSTREAM_HEAD;
  }
  return left >= n;
}

// What the curve recovery found for an object.
enum Recovered { NO_CURVE, CURVE_DRAWN, CURVE_WHOLE };

// Works on copies, so the caller's vectors keep their length. The absolute value accepts opposite
// normals too, and a vector that cannot be normalised counts as not parallel.
bool parallel(const D_POINT& n, const D_POINT* view_normal) {
  D_POINT a = n, b = *view_normal;
  if (!vec3_normalize(&a) || !vec3_normalize(&b)) return false;
  return std::fabs(vec3_dot(&a, &b)) > kParallel;
}

// The outermost path a line or arc belongs to, through paths only.
ENT_HEADER* owning_path(ENT_HEADER* e) {
  // Each step up overwrites path, so the last one found is the outermost: a line in path A inside
  // path B gives B. The climb stops at the first owner of another type, and a direct owner that is
  // no path gives null.
  ENT_HEADER* path = nullptr;
  for (ENT_HEADER* o = e->owner; o && o->type == OT_PATH; o = o->owner) path = o;
  return path;
}

// Offers one object to the curve hook, moved into the view by m. A case that cannot be recovered
// breaks out to the call with kind -1, so an installed hook is called once per object either way.
// The records passed are local copies, so the hook must copy whatever it keeps.
Recovered recover(const VP2_MAP* view, ENT_HEADER* e, const D_POINT* view_normal, const MAT4* m) {
  DL_CURVE_HOOK hook = dl_replay_hooks.curve;
  if (!hook) return NO_CURVE;
  ENT_HEADER* path = e && (e->type == OT_LINE || e->type == OT_ARC) ? owning_path(e) : nullptr;
  // With recover_curves off, a line or arc inside a path can still be recovered through
  // recover_path_curves.
  const bool allowed = e && (displist_state.recover_curves || (path && displist_state.recover_path_curves));
  if (allowed) switch (e->type) {
      case OT_TEXT: {
        TEXT_REC t;
        std::memcpy(&t, ent_data(e), sizeof t);
        const MAT4 p = t.placement;
        // The first two columns of the placement are the text's axes; their cross product is the
        // normal of its plane.
        const D_POINT x{p[0], p[4], p[8]}, y{p[1], p[5], p[9]};
        D_POINT n;
        vec3_cross(&x, &y, &n);
        if (!parallel(n, view_normal)) break;
        MAT4 moved = p;
        mat4_premultiply(&moved, m);
        t.placement = moved;
        hook(view, OT_TEXT, &t, e, nullptr);
        return CURVE_WHOLE;
      }
      case OT_LINE: {
        // A line outside any path stays a segment, even with recover_curves on.
        if (!path) break;
        const auto* l = static_cast<const LINE_DATA*>(ent_data(e));
        LINE_DATA moved;
        mat4_xform_point(m, &l->start, &moved.start);
        mat4_xform_point(m, &l->end, &moved.end);
        // Ends at different depths in the view mean the line is tilted out of the view plane, so
        // it is left to its segments.
        if (std::fabs(moved.start.z - moved.end.z) > geo_tolerance) break;
        hook(view, OT_LINE, &moved, e, path);
        return CURVE_DRAWN;
      }
      case OT_CIRCLE:
      case OT_ARC: {
        ARC_DATA a{};
        // A circle fills just the head of the arc record, which relies on both types starting with
        // the same layout; the rest stays zero.
        std::memcpy(&a, ent_data(e), e->type == OT_ARC ? sizeof(ARC_DATA) : sizeof(CIRCLE_DATA));
        if (!parallel(a.normal, view_normal)) break;
        ARC_DATA moved = a;
        mat4_xform_point(m, &a.centre, &moved.centre);
        mat4_xform_normal(m, &a.normal, &moved.normal);
        if (e->type == OT_ARC) {
          mat4_xform_point(m, &a.start, &moved.start);
          mat4_xform_point(m, &a.end, &moved.end);
        }
        // Makes the normal face the viewer without changing the curve: normal (0, 0, -1) with
        // sweep 1.5 becomes (0, 0, 1) with sweep -1.5.
        if (moved.normal.z < 0) {
          moved.normal = {-moved.normal.x, -moved.normal.y, -moved.normal.z};
          moved.sweep = -moved.sweep;
        }
        hook(view, e->type, &moved, e, path);
        return CURVE_DRAWN;
      }
      case OT_DIM: {
        DIM_REC d;
        std::memcpy(&d, ent_data(e), sizeof d);
        // The frame as stored, copied before dim_transform changes d; its third column is the
        // normal of the dimension's plane.
        const MAT4 f = d.frame;
        if (!parallel(D_POINT{f[2], f[6], f[10]}, view_normal)) break;
        if (!dim_transform(&d, m)) break;
        hook(view, OT_DIM, &d, e, nullptr);
        return CURVE_WHOLE;
      }
      default: break;
    }
  hook(view, -1, nullptr, e, path);
  return NO_CURVE;
}

// The pointers belong to the caller and must stay valid for the whole replay. A Replay holding no
// CurveMode never calls the curve hook.
struct CurveMode {
  const D_POINT* normal;
  const MAT4* matrix;
};

// One replay of a display list (or of one object in it) into a view. Each
// record is drawn, or passed over for a hidden object or one whose curve the
// recovery drew whole. A step that meets the end, a break or a broken
// record gives false.
class Replay {
 public:
  // The fast mode's pixel size is turned into a world length once, here, so fast_pixels must be
  // set before a Replay is made.
  Replay(const VP2_MAP* view, const BSTREAM* list, bool one_object, int colour, const CurveMode* curves)
      : view_(view), list_(list), one_object_(one_object), colour_(colour), curves_(curves),
        fast_w_(displist_state.fast_pixels ? vp2_device_len_to_world(view, displist_state.fast_pixels) : 0),
        fast_h_(fast_w_) {}  // one scale for both axes

  void run() {
    while (next_record()) {
    }
  }
  // Closes a recovered curve at most once. It runs at the next object and again after the run, so
  // the last object is closed too.
  void end_curve() {
    if (reported_ && dl_replay_hooks.curve_end) dl_replay_hooks.curve_end();
    reported_ = false;
  }

 private:
  // A read past the list's last chunk is a broken list, not an end.
  static bool read(std::int32_t n, void* to) {
    bstream_read(n, to);
    return bstream_reader_chunk() != nullptr;
  }
  bool poll_break() const { return wnd_poll_break(one_object_ ? 0 : 1, 0) != 0; }
  bool next_record();
  bool object(std::uint8_t code);
  void object_colour(std::uint8_t code, const DlObject& o);
  bool segment_group();
  bool continue_at();

  const VP2_MAP* const view_;
  const BSTREAM* const list_;
  const bool one_object_;
  const int colour_;
  const CurveMode* const curves_;
  // fast_h_ is initialised from fast_w_, so fast_w_ must stay declared before it.
  const double fast_w_, fast_h_;
  std::uint8_t payload_[DL_PAYLOAD_MAX];
  bool pass_over_ = false, whole_ = false, deferred_ = false, reported_ = false;
  int objects_ = 0;
};

bool Replay::next_record() {
  if (poll_break()) return false;
  std::uint8_t code = 0;
  // The order of the tests matters: the code is checked before it indexes the size table, and the
  // payload is read before anything decodes it.
  if (!read(1, &code) || code > DL_COMPONENT || !read(dl_payload_size[code], payload_)) {
    dl_report_bad_record();
    return false;
  }
  switch (code) {
    case DL_END: return false;
    case DL_OBJECT:
    case DL_COMPONENT: return object(code);
    case DL_SEGGROUP: return segment_group();
    case DL_POINT: {
      if (pass_over_ && !curves_) break;
      const DlPoint p = dl_decode_point(payload_);
      const float xy[2] = {p.x, p.y};
      view_draw_marker(static_cast<std::int32_t>(p.value), view_, xy);
      break;
    }
    case DL_SEGMENT: {
      if (curves_ ? whole_ : pass_over_) break;
      float s[4];
      dl_decode_segment(payload_, s);
      line(view_, s[0], s[1], s[2], s[3]);
      break;
    }
    case DL_CONTINUE: return continue_at();
    // Other known codes draw nothing; their payload is already read, so the reader stands at the
    // next record.
    default: break;
  }
  return true;
}

// An object or a component of one: passed over, or its colour and width
// set; an object's curve offered to the recovery.
bool Replay::object(std::uint8_t code) {
  const DlObject o = dl_decode_object(payload_);
  if (code == DL_OBJECT) {
    // Components do not count, so a single object is replayed with all its components. The second
    // object record makes the count 2 and ends the run; the end_curve call after the run then
    // closes the first object's curve.
    if (one_object_ && ++objects_ > 1) return false;
    end_curve();
    // Reset by objects but not by components, so a text or dimension drawn whole also holds back
    // the segments of its components.
    whole_ = false;
  }
  if (o.flags & kPassOverFlags) {
    pass_over_ = true;
    return true;
  }
  pass_over_ = false;
  object_colour(code, o);
  set_width(o.extra);
  // Comes after colour and width, so the hook draws its curve with the pen already set, unless the
  // colour is deferred.
  if (code == DL_OBJECT && curves_) {
    const Recovered r = recover(view_, o.object, curves_->normal, curves_->matrix);
    // After CURVE_DRAWN the segments still go to the line hook, up to the curve_end call;
    // CURVE_WHOLE holds them back.
    reported_ = r != NO_CURVE;
    whole_ = r == CURVE_WHOLE;
  }
  return true;
}

// The replay's colour, else the object's; one taken from the attributes
// waits for the first component's.
void Replay::object_colour(std::uint8_t code, const DlObject& o) {
  if (code == DL_OBJECT) {
    deferred_ = false;
    if (colour_ != kByObject) set_colour(colour_);
    else if (o.colour == kColourFromAttributes) deferred_ = true;
    else set_colour(o.colour);
  } else if (deferred_) {
    // An object with colour 243 sends nothing itself; a following component with colour 7 then
    // sends 7. With a fixed replay colour deferred_ stays false, so components cannot override it.
    set_colour(o.colour);
  }
}

// A group of segments; a small one drawn as its box's diagonal in a fast replay.
bool Replay::segment_group() {
  const DlSegGroup g = dl_decode_seggroup(payload_);
  // Items the list does not hold would be read from what follows it.
  if (g.count < 0 || !written_ahead(list_, static_cast<std::int64_t>(g.count) * DL_SEGITEM_SIZE)) {
    dl_report_bad_record();
    return false;
  }
  std::uint8_t item[DL_SEGITEM_SIZE];
  const bool skip = pass_over_ || whole_;
  // At 0.5 world units per pixel and one fast pixel, six segments in a 0.4 by 0.3 box become one
  // diagonal. Groups of up to four segments are drawn in full.
  const bool small =
      displist_state.fast_pixels && g.count > 4 && g.box[2] - g.box[0] <= fast_w_ && g.box[3] - g.box[1] <= fast_h_;
  if (!skip && small) line(view_, g.box[0], g.box[1], g.box[2], g.box[3]);
  // Items are read even when nothing is drawn, because the next record's code follows the last of
  // them.
  for (int i = 0; i < g.count; ++i) {
    if (!read(DL_SEGITEM_SIZE, item)) {
      dl_report_bad_record();
      return false;
    }
    if (skip || small) continue;
    const DlSegItem s = dl_decode_segitem(item);
    line(view_, s.p[0], s.p[1], s.p[2], s.p[3]);
    // Polls after items 101, 202 and so on, so a long group can be interrupted between records.
    if ((i + 1) % kPollEvery == 0 && poll_break()) return false;
  }
  return true;
}

bool Replay::continue_at() {
  const DL_POS pos = dl_decode_pos(payload_);
  // A position outside the list, or outside a chunk, would read elsewhere.
  if (!chunk_of(list_, pos.chunk) || pos.offset < BSTREAM_HEAD || pos.offset >= BSTREAM_CHUNK_SIZE) {
    dl_report_bad_record();
    return false;
  }
  dl_reader_continue(pos);
  return true;
}

void replay(const VP2_MAP* view, const BSTREAM* list, const DL_POS* start, int colour, BSTREAM_POS* save,
            const CurveMode* curves) {
  // Must be cleared on each way out, the early return included.
  displist_state.replay_running = 1;
  const bool one_object = start != nullptr;
  BSTREAM_POS at{nullptr, BSTREAM_HEAD};
  // The start position replaces the list's first chunk, but the list is still needed to check
  // continuations and group lengths.
  if (one_object) at = {static_cast<BSTREAM_CHUNK*>(start->chunk), start->offset};
  else if (list) at.chunk = list->chunks.first;
  if (!at.chunk || !list) {
    displist_state.replay_running = 0;
    return;
  }
  Replay r(view, list, one_object, colour, curves);
  bstream_reader_open(at);
  r.run();
  r.end_curve();
  bstream_reader_reset();
  if (save) *save = {nullptr, 0};
  displist_state.replay_running = 0;
}

}  // namespace

void view_displist_replay(const VP2_MAP* view, const BSTREAM* list, const DL_POS* start, int colour,
                          BSTREAM_POS* save) {
  replay(view, list, start, colour, save, nullptr);
}

void view_displist_replay_fast(VIEW_REC* view, const DL_POS* start, int colour) {
  if (displist_state.replay_locked || !view) return;
  // Set before replay() builds its Replay and cleared afterwards, so later plain replays draw
  // small groups in full. The three hooks stay as set here; a caller with its own must install
  // them again.
  displist_state.fast_pixels = 1;
  dl_replay_hooks.line = &raster_view_line;
  dl_replay_hooks.colour = &displist_colour_forward;
  dl_replay_hooks.width = nullptr;
  replay(&view->proj.window, &view->display_list, start, colour, nullptr, nullptr);
  displist_state.fast_pixels = 0;
}

// view_normal is compared with normals as stored, before view_matrix is applied, so it must be
// given in the objects' coordinates. Without a curve hook everything goes out as segments.
void view_displist_replay_curves(const VP2_MAP* view, const BSTREAM* list, const DL_POS* start, int colour,
                                 const D_POINT* view_normal, const MAT4* view_matrix) {
  const CurveMode mode{view_normal, view_matrix};
  replay(view, list, start, colour, nullptr, &mode);
}

void view_draw_marker(int kind, const VP2_MAP* view, const float point[2]) {
  // Half sizes in device units, indexed by kind, so a marker keeps its screen size at any zoom. At
  // 0.5 world units per device unit, kind 4 gives s = 1.5, a diamond 3 units wide.
  static const double kSize[7] = {3, 1, 0, 3, 3, 4, 2};
  if (kind < 0 || kind > 6 || kind == 2) return;
  const double s = vp2_device_len_to_world(view, kSize[kind]);
  const double x = point[0], y = point[1];
  switch (kind) {
    case 0:
    case 3:
      line(view, x - s, y - s, x + s, y + s);
      line(view, x + s, y - s, x - s, y + s);
      if (kind == 3) {
        line(view, x + s, y, x - s, y);
        line(view, x, y - s, x, y + s);
      }
      break;
    case 1:
      for (double dy : {-s, 0.0, s}) line(view, x - s, y + dy, x + s, y + dy);
      break;
    case 4:
      line(view, x - s, y, x, y - s);
      line(view, x, y - s, x + s, y);
      line(view, x + s, y, x, y + s);
      line(view, x, y + s, x - s, y);
      break;
    default:  // 5 and 6: the upright cross
      line(view, x, y - s, x, y + s);
      line(view, x + s, y, x - s, y);
      break;
  }
}

void view_draw_marker_in_view(int view, int kind, const float point[2]) {
  if (view < 0 || view >= VIEW_COUNT) return;
  const std::uint8_t colour = raster_state.colour, requested = raster_state.requested;
  // Another requested colour is left alone; the marker is then drawn in the raster's present
  // colour.
  if (requested == CLR_MARKER)
    raster_state.colour = static_cast<std::uint8_t>(view == views_state.view_current_index ? CLR_MARKER_CURRENT : CLR_MARKER_OTHER);
  dl_replay_hooks.line = &raster_view_line;
  view_draw_marker(kind, &views_state.view_array[view].proj.window, point);
  raster_state.colour = colour;
  raster_state.requested = requested;
}

int displist_colour_forward(int colour) {
  if (raster_state.colour_hook_fn) raster_state.colour_hook_fn(colour);
  return 0;
}
