/*
 * Turns a pick into the geometry of the piece that was hit. For bodies, Frames and polylines the
 * piece is found by the hit's element number, while a spline is taken whole; its kind and data go
 * into the hit and are moved by the given matrix. Splines carry a separate list, so a moved one is
 * a copy that the hit owns until it is released. The result is 0 when the piece cannot be read,
 * converted or moved.
 */
#include "render/views/pick_types.h"

#include <cstring>
#include <vector>

#include "core/containers/bstream.h"
#include "geom/curves/contour.h"
#include "geom/curves/contour_prim.h"
#include "geom/curves/spline.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_types.h"
#include "render/draw/body_edges.h"

namespace {

// A Frame item's head: type code, colour, line type, width, flag.
constexpr std::int32_t kItemHead = 12;

// pick_geometry_polyline copies this many bytes whatever the piece's kind, so the hit's buffer
// must hold them.
static_assert(GEO_ELEM_DATA_MAX <= sizeof(PICK_GEOMETRY::data));

// Moves the geometry of an elementary kind by m through its type's
// transform (circles and arcs keep their turning sense); an arc under a
// mirroring parity turns the other way.
int move_elementary(PICK_HIT* hit, const MAT4* m, int parity) {
  const int kind = hit->geometry.kind;
  // Without a matrix the data stays where it is, but the parity below still applies.
  if (m) {
    const auto fn = omod_handler<OmodTransformFn>(omod_method(kind, omod_ops.omod_op_transform));
    if (!fn || !fn(hit->geometry.data, m)) return 0;
  }
  if (kind == OT_ARC && parity) {
    auto* a = reinterpret_cast<ARC_DATA*>(hit->geometry.data);
    a->sweep = -a->sweep;
  }
  return 1;
}

// Relies on the type numbers from OT_POINT to OT_ARC lying together.
bool elementary(int type) { return type >= OT_POINT && type <= OT_ARC; }

// Item n of a Frame's list: its type and data (the type's size); false when
// the list ends first or an item cannot be read.
bool frame_item(const FRAME_DATA* frame, int n, int* type, std::uint8_t* data) {
  const BSTREAM& s = frame->items;
  if (!s.chunks.first || s.total <= 0 || n < 0) return false;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(s.total));
  // A private cursor: the pick walk holds the process-wide reader.
  if (!bstream_read_at(BSTREAM_POS{s.chunks.first, static_cast<std::uint16_t>(BSTREAM_HEAD)}, s.total, bytes.data()))
    return false;
  std::size_t at = 0;
  for (int i = 0;; ++i) {
    if (at + kItemHead > bytes.size()) return false;
    std::int32_t code;
    std::memcpy(&code, &bytes[at], 4);
    const int t = omod_type_by_code(code);
    const std::int32_t size = omod_type_data_size_of_code(code);
    // The size comes from the type code, so an unknown code ends the search: the next item could
    // not be located. The upper limit keeps the data within the caller's buffer of
    // BSTREAM_RECORD_PAYLOAD bytes.
    if (t < 0 || size <= 0 || size > BSTREAM_RECORD_PAYLOAD - 1 || at + kItemHead + size > bytes.size()) return false;
    if (i == n) {
      *type = t;
      std::memcpy(data, &bytes[at + kItemHead], static_cast<std::size_t>(size));
      return true;
    }
    // The items are found only by stepping over the earlier ones: with 24 bytes of data in item 0,
    // item 1 begins at 36.
    at += kItemHead + static_cast<std::size_t>(size);
  }
}

}  // namespace

int pick_geometry_brep(PICK_HIT* hit, ENT_HEADER* drawn, const MAT4* m, int) {
  std::vector<LINE_DATA> edges;
  if (!body_edge_table(drawn, &edges)) return 0;
  // Elements count from 1 here, so element 1 is edges[0] and 0 is refused; Frame items count from
  // 0.
  if (hit->element < 1 || hit->element > static_cast<int>(edges.size())) return 0;
  LINE_DATA line = edges[static_cast<std::size_t>(hit->element - 1)];
  if (m) {
    mat4_xform_point(m, &line.start, &line.start);
    mat4_xform_point(m, &line.end, &line.end);
  }
  hit->geometry.kind = OT_LINE;
  std::memcpy(hit->geometry.data, &line, sizeof line);
  return 1;
}

int pick_geometry_spline(PICK_HIT* hit, ENT_HEADER* drawn, const MAT4* m, int) {
  const auto* source = ent_data_as<SPLINE_DATA>(drawn);
  auto* target = reinterpret_cast<SPLINE_DATA*>(hit->geometry.data);
  hit->geometry.kind = OT_SPLINE;
  // Without a matrix the hit shares the drawn spline's list and must not free it, so owns_list is
  // not set. Moving that shared list would alter the drawn object, hence the copy below.
  if (!m) {
    *target = *source;
    return 1;
  }
  if (!spline_data_copy(source, target)) return 0;
  hit->owns_list = 1;
  const auto fn = omod_handler<OmodTransformFn>(omod_method(OT_SPLINE, omod_ops.omod_op_transform));
  if (!fn || !fn(target, m)) {
    spline_data_free(target);
    hit->owns_list = 0;
    return 0;
  }
  return 1;
}

void pick_release_spline(PICK_HIT* hit) {
  if (hit->owns_list) spline_data_free(reinterpret_cast<SPLINE_DATA*>(hit->geometry.data));
  // Clearing the flag makes a second release do nothing.
  hit->owns_list = 0;
}

int pick_geometry_frame(PICK_HIT* hit, ENT_HEADER* drawn, const MAT4* m, int parity) {
  int type = -1;
  std::uint8_t data[BSTREAM_RECORD_PAYLOAD] = {};
  if (!frame_item(ent_data_as<FRAME_DATA>(drawn), hit->element, &type, data) || !elementary(type)) return 0;
  hit->geometry.kind = type;
  std::memcpy(hit->geometry.data, data, static_cast<std::size_t>(omod_type_memory_size(type)));
  return move_elementary(hit, m, parity);
}

int pick_geometry_polyline(PICK_HIT* hit, ENT_HEADER* drawn, const MAT4* m, int parity) {
  const auto* contour = ent_data_as<CONTOUR>(drawn);
  if (!contour->points || hit->element < 0) return 0;
  CNT_PRIM piece{};
  GEO_ELEM elem{};
  const int ok = cnt_get_element_at(contour, &piece, hit->element) && cntprim_to_elem(&piece, &elem);
  // The piece serves only the conversion and is freed either way. elem is freed only on failure,
  // since its data, with a spline's list, passes to the hit below.
  cntprim_free(&piece);
  if (!ok) {
    geo_elem_free(&elem);
    return 0;
  }
  // The piece lies in the contour's plane: its placement, then the Inserts.
  MAT4 place = contour->placement;
  if (m) mat4_premultiply(&place, m);
  hit->geometry.kind = elem.type;
  std::memcpy(hit->geometry.data, &elem.data, GEO_ELEM_DATA_MAX);
  if (elem.type == OT_SPLINE) {
    hit->owns_list = 1;
    const auto fn = omod_handler<OmodTransformFn>(omod_method(OT_SPLINE, omod_ops.omod_op_transform));
    if (!fn || !fn(hit->geometry.data, &place)) {
      pick_release_spline(hit);
      return 0;
    }
    return 1;
  }
  if (!elementary(elem.type)) return 0;
  return move_elementary(hit, &place, parity);
}

void pick_types_install() {
  pick_geometry_register(OT_BREP, &pick_geometry_brep, nullptr);
  pick_geometry_register(OT_SPLINE, &pick_geometry_spline, &pick_release_spline);
  pick_geometry_register(OT_FRAME, &pick_geometry_frame, nullptr);
  pick_geometry_register(OT_POLYLINE, &pick_geometry_polyline, nullptr);
}
