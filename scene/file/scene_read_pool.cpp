// Reading the geometry pool's records: contours with their checks and
// surfaces.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/msg/kerr.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "geom/solid/cntr.h"
#include "scene/file/scene_body.h"
#include "scene/file/scene_read.h"
#include "scene/file/scene_read_io.h"
#include "scene/file/scene_read_pool.h"

// Turns the pool records of a body into memory: a contour becomes a CNTR, a surface one flat byte
// record. Both readers take the counts first, check that the stream has room for what the counts
// promise, and only then allocate and fill. Bad coordinates and edge ends are repaired and do not
// refuse the record, while limits, missing room and short data do. The report given by the caller
// carries flags that keep a repeated fault from being announced again; without a report the
// repairs are silent.
void scene_check_double(double* value, SCENE_POOL_REPORT* report) {
  const double v = *value;
  // A NaN fails every size comparison, so it needs its own test; an infinity is caught by the 1e35
  // limit.
  if (std::isnan(v) || std::fabs(v) > 1e35) {
    *value = 0.0;
    if (report && !report->double_reported) {
      report->double_reported = 1;
      err_report_read_failure(13);
    }
  } else if (v != 0.0 && std::fabs(v) < 1e-35) {
    *value = 0.0;
  }
}

namespace scene_read_pool_detail {

// An edge end outside 1..points becomes 1; the first one of a shape is reported.
void check_edge_end(std::int16_t* end, int edge, int points, SCENE_POOL_REPORT* report) {
  // With 8 points an end of 8 passes, while 0 and 9 become 1. The ends are signed 16-bit, so a
  // stored 65535 arrives here as -1 and is replaced too.
  if (*end >= 1 && *end <= points) return;
  if (report && !report->edge_reported) {
    report->edge_reported = 1;
    // Taken before the end is overwritten, so the message shows the value from the file.
    const int numbers[3] = {edge, *end, points};
    msg_show(TXT_ID_BARE, scene_text_numbers(SCENE_TXT_CONTOUR, 1, numbers, 3).c_str(), 0);
  }
  *end = 1;
}

}  // namespace scene_read_pool_detail

// The record is handed out only when it was read whole; on every failure *record stays null and
// the caller has nothing to free.
int scene_read_contour_record(BFS* stream, CNTR** record, SCENE_POOL_REPORT* report, int version, int old) {
  using namespace scene_read_pool_detail;
  *record = nullptr;
  SceneIn in(stream);
  const int kind = in.u16();
  const int points = in.u16();
  const int edges = in.u16();
  const int faces = in.u16();
  const int loops = in.u16();
  const int value = in.u16();
  // These four bytes stand between the counts and the points; left unread, they would shift every
  // coordinate.
  if (!old && version >= 13627) in.skip(4);
  if (!in.ok()) return 0;
  // Counts arrive as 0..65535 but are stored as signed 16-bit values, so the limits are tested
  // before anything is allocated or narrowed.
  if (scene_contour_over_limits(points, edges, loops, faces)) {
    scene_report_contour_limits(points, edges, loops, faces);
    return 0;
  }
  const bool wire = kind == 1;
  // A body with 8 points, 12 edges, 6 faces and 6 loops needs 264 bytes for points and edges and
  // 192 for the rest, 456 in all; as a wire it needs just the 264.
  const std::uint64_t size =
      24ull * points + 6ull * edges + (wire ? 0 : 8ull * edges + 4ull * faces + 4ull * loops + 4ull * edges);
  if (!in.room(size)) return 0;
  CNTR* r = cntr_new(wire ? CNTR_TYPE_WIRE : CNTR_TYPE_FULL, points, edges, loops, faces, wire ? 0 : 1);
  if (!r) return 0;
  r->id = static_cast<std::int16_t>(value);
  r->nv = static_cast<std::int16_t>(points);
  r->ne = static_cast<std::int16_t>(edges);
  r->nf = static_cast<std::int16_t>(faces);
  r->nr = static_cast<std::int16_t>(loops);
  // All arrays of the record are filled from index 1, which is also how the edge ends count the
  // points.
  for (int i = 1; i <= points; ++i) {
    double v[3];
    in.f64s(v, 3);
    for (double& x : v) scene_check_double(&x, report);
    r->verts[i] = D_POINT{v[0], v[1], v[2]};
  }
  for (int i = 1; i <= edges; ++i) {
    CNTR_EDGE& e = r->edges[i];
    e.vstart = static_cast<std::int16_t>(in.u16());
    e.vend = static_cast<std::int16_t>(in.u16());
    e.flags = in.u16();
    // After a failed read the ends are no longer file data, and checking them would report an edge
    // the record does not have.
    if (!old && in.ok()) {
      check_edge_end(&e.vstart, i, points, report);
      check_edge_end(&e.vend, i, points, report);
    }
  }
  if (!wire) {
    for (int i = 1; i <= edges; ++i) {
      CNTR_SIDES& s = r->sides[i];
      s.face_a = static_cast<std::int16_t>(in.u16());
      s.next_a = static_cast<std::int16_t>(in.u16());
      s.face_b = static_cast<std::int16_t>(in.u16());
      s.next_b = static_cast<std::int16_t>(in.u16());
    }
    for (int i = 1; i <= faces; ++i) {
      CNTR_FACE& f = r->faces[i];
      f.ring = static_cast<std::int16_t>(in.u16());
      f.flags = in.u8();
      f.material = in.u8();
      // The byte is read in every version to keep the position right, and only then discarded.
      if (old || version < 13636) f.material = 0;
    }
    for (int i = 1; i <= loops; ++i) {
      CNTR_RING& g = r->rings[i];
      g.edge = static_cast<std::int16_t>(in.u16());
      g.next = static_cast<std::int16_t>(in.u16());
    }
    for (int i = 1; i <= edges; ++i) r->angles[i] = in.f32();
  }
  if (!in.ok()) {
    cntr_free(&r);
    return 0;
  }
  *record = r;
  return 1;
}

int scene_read_contour(BFS* stream, CNTR** record, SCENE_POOL_REPORT* report) {
  return scene_read_contour_record(stream, record, report, scene_file_state.scene_reader.code, 0);
}

int scene_read_surface(BFS* stream, std::vector<std::uint8_t>* record) {
  SceneIn in(stream);
  std::uint32_t v[10] = {};
  const int version = scene_file_state.scene_reader.code;
  // The wide form matters only for the position in the stream: the record keeps the low 16 bits of
  // each value.
  v[0] = version <= 13630 ? in.u32() : in.u16();
  for (int k = 1; k < 8; ++k) v[k] = in.u16();
  if (version >= 13638) {
    v[8] = in.u16();
    v[9] = in.u16();
  } else {
    v[8] = SCENE_SURFACE_DEFAULT_I;
    v[9] = SCENE_SURFACE_DEFAULT_J;
  }
  if (!in.ok()) return 0;
  const std::uint64_t b = v[1], c = v[2], d = v[3], f = v[5], g = v[6];
  // Worked in 64 bits because b * c * 24 can pass 32 bits. With b = c = 4, d = 2 and f = g = 8 it
  // is 384 + 192 + 16 + 52 = 644, giving a record of 664 bytes.
  const std::uint64_t rest = b * c * 24 + (b + c + f + g) * 8 + 16 + d * 26;
  if (!in.room(rest + d)) return 0;
  record->assign(static_cast<std::size_t>(20 + rest), 0);
  for (int k = 0; k < 10; ++k) {
    (*record)[2 * k] = static_cast<std::uint8_t>(v[k]);
    (*record)[2 * k + 1] = static_cast<std::uint8_t>(v[k] >> 8);
  }
  // The d bytes at the end are passed over, not kept; they were counted in the room test but not
  // in the record's size.
  in.bytes(rest, record->data() + 20).skip(d);
  return in.ok() ? 1 : 0;
}
