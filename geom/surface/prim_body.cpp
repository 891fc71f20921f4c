/*
 * Makes the basic solids as packed pieces in a PRIM_OUT instead of scene objects. A solid checks
 * its parameters, fills a grid with rings of points, turns the grid into side pieces of a contour
 * set and adds flat caps where the ends are open. Assembly then joins the pieces, and a temporary
 * body maker hands the single resulting shell to the caller's record. A cylinder may skip assembly
 * by linking its three pieces directly. The piece counter in surf_state is shared, so each build
 * resets it before adding pieces.
 */
#include "geom/surface/prim_body.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include <algorithm>

#include "core/msg/msg.h"
#include "geom/curves/curve_sample.h"
#include "geom/kernel/arc_frame.h"
#include "geom/model/curve_collect.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/solid/cntr_assemble.h"
#include "geom/solid/face_split.h"

namespace {

// Where pb_capture delivers; set only while pb_assemble is running, so assemblies must not be
// nested.
PRIM_OUT* pb_target = nullptr;

// Takes the single shell of a primitive instead of making an object of it.
int pb_capture(const CNTR_SHELL* shell, ENT_LIST*) {
  // Refuses a second shell, so a set that falls apart into several bodies cannot overwrite the
  // first one taken.
  if (!pb_target || pb_target->pieces) return 0;
  // The chunks now belong to the output record, and prim_out_free releases them.
  pb_target->chunks = shell->chunks;
  pb_target->pieces = shell->pieces;
  pb_target->open = shell->open;
  pb_target->next_id = shell->next_id;
  std::memcpy(pb_target->box, shell->box, sizeof pb_target->box);
  return 1;
}

// Assembles the set (ended either way) into out; the number of pieces or 0.
int pb_assemble(CNTR_SET* set, double half_width_degrees, PRIM_OUT* out) {
  *out = PRIM_OUT{};
  // The body maker is a global hook. It is put back right after the call, before the result is
  // judged, so other users of assembly get their own maker again on failure too.
  const CntrBodyMaker saved = solid_seams.cntr_body_maker;
  solid_seams.cntr_body_maker = &pb_capture;
  pb_target = out;
  const int shells = cntr_set_make_bodies(set, 1, half_width_degrees * GEO_PI / 180.0, nullptr, nullptr);
  solid_seams.cntr_body_maker = saved;
  pb_target = nullptr;
  // Anything but exactly one shell counts as failure, and a shell already captured is released.
  if (shells != 1 || out->pieces <= 0) {
    prim_out_free(out);
    return 0;
  }
  return out->pieces;
}

// A count of the text record: a whole number from min to 32,766, else refused.
bool pb_count(double v, int min, const char* who, int* out) {
  // A fraction is cut off rather than refused: 12.9 gives 12. The upper limit leaves room for n +
  // 1 columns in a signed 16-bit count.
  if (!std::isfinite(v) || v < min || v > 32766.0) {
    msg_show(13004, who, 0);
    return false;
  }
  *out = static_cast<int>(v);
  if (*out < min) {
    msg_show(13004, who, 0);
    return false;
  }
  return true;
}

bool pb_size(double v, const char* who, bool may_be_zero = false) {
  // Zero passes only where a shape may end in a point, such as a cone's radius; otherwise the size
  // must exceed the tolerance.
  if (!std::isfinite(v) || (may_be_zero ? v < 0 : v <= geo_tolerance)) {
    msg_show(13004, who, 0);
    return false;
  }
  return true;
}

// Index 0 is the side, 1 the top cap and 2 the bottom cap; without an array each of them is 0.
std::uint8_t pb_byte(const std::uint8_t* bytes, int i) { return bytes ? bytes[i] : 0; }

// Index i lies on one of the quarter lines of n steps (k·n/4 rounded).
bool pb_quarter(int i, int n) {
  // For n = 10 the marked indices are 0, 3, 5, 8 and 10. Both 0 and n are marked, so the seam is
  // treated alike at both ends of the row.
  for (int k = 0; k <= 4; ++k)
    if (i == static_cast<int>(std::floor(k * n / 4.0 + 0.5))) return true;
  return false;
}
bool pb_half(int i, int n) {
  // For n = 5 the marked indices are 0, 3 and 5.
  for (int k = 0; k <= 2; ++k)
    if (i == static_cast<int>(std::floor(k * n / 2.0 + 0.5))) return true;
  return false;
}

// Ring i of n at radius r and height z, angle increasing (or decreasing).
int pb_ring(SURF_GRID* g, double r, double z, int n, bool decreasing, std::uint16_t flags, std::uint16_t quarter_flags,
            std::uint8_t attr) {
  for (int i = 0; i <= n; ++i) {
    // The last point uses the full turn itself, not a product that may be off by rounding.
    double a = i == n ? GEO_TWO_PI : i * GEO_TWO_PI / n;
    if (decreasing) a = i == 0 ? GEO_TWO_PI : i == n ? 0.0 : (n - i) * GEO_TWO_PI / n;
    std::uint16_t f = flags;
    if (quarter_flags && pb_quarter(i, n)) f |= quarter_flags;
    if (!surf_grid_append(g, D_POINT{r * std::cos(a), r * std::sin(a), z}, f, attr)) return 0;
  }
  // The row is counted after all its points, so a failed ring leaves the count as it was.
  ++g->rows;
  return 1;
}

// A cap too large for one piece: the n-gon as fans of faces from its first
// vertex (flat chords between them), stored as pieces within the limits.
int pb_large_cap(CNTR_SET* set, double r, int n, double z, bool bottom, std::uint8_t byte) {
  constexpr int kFan = 200;
  // Vertex 1 is shared by the fans, which leaves n - 2 triangles' worth of polygon, at most 200 to
  // a face. For n = 450 this is (448 + 199) / 200 = 3 faces.
  const int faces = (n - 2 + kFan - 1) / kFan;
  CNTR* big = cntr_new(CNTR_TYPE_FULL, n, n + faces, faces, faces, 1);
  if (!big) return 0;
  big->id = surf_state.poly_counter++;
  for (int k = 1; k <= n; ++k) {
    const double t = GEO_TWO_PI * k / n;
    big->verts[k] = D_POINT{r * std::cos(t), r * std::sin(t), z};
  }
  big->nv = static_cast<std::int16_t>(n);
  int ok = 1;
  // For n = 450 the fans span vertices 2 to 202, 202 to 402 and 402 to 450, each closed through
  // vertex 1. Neighbouring fans share the vertex where one stops and the next begins.
  for (int a = 2; ok && a < n; a += kFan) {
    const int b = std::min(a + kFan, n);
    std::vector<int> uses;
    if (a == 2) {
      uses.push_back(cntr_add_edge(big, 1, 2));
    } else {
      // This chord was added as the closing edge of the previous fan; looking it up instead of
      // adding it again makes the two faces share one edge.
      uses.push_back(cntr_find_edge(big, 1, a));
    }
    for (int v = a; v < b; ++v) uses.push_back(cntr_add_edge(big, v, v + 1));
    uses.push_back(b == n ? cntr_add_edge(big, n, 1) : cntr_add_edge(big, b, 1));
    for (int u : uses) ok = ok && u != 0;
    if (!ok) break;
    // A closing chord inside the polygon is marked flat; the last fan closes on the outline and is
    // not.
    if (b != n) big->edges[uses.back()].flags = CNTR_EDGE_FLAT;
    const int ring = cntr_add_ring(big, uses[0]);
    const int f = ring ? cntr_add_face(big, ring) : 0;
    ok = f != 0;
    if (!ok) break;
    big->faces[f].flags = 1;
    big->faces[f].material = byte;
    for (std::size_t i = 0; i < uses.size(); ++i) {
      cntr_use_face_slot(big, uses[i]) = static_cast<std::int16_t>(f);
      // Chains the uses into a loop; the modulo links the last one back to the first.
      cntr_use_next_slot(big, uses[i]) = static_cast<std::int16_t>(uses[(i + 1) % uses.size()]);
    }
  }
  // What is not an inner chord lies on the outline and becomes sharp.
  for (int e = 1; ok && e <= big->ne; ++e)
    if (!(big->edges[e].flags & CNTR_EDGE_FLAT)) big->edges[e].flags = CNTR_EDGE_SHARP;
  if (ok && bottom) cntr_flip(big, 0);
  ok = ok && cntr_check(big) && cntr_set_add_split(set, &surf_state.poly_counter, big);
  cntr_free(&big);
  return ok;
}

// A flat cap: the regular n-gon of radius r at height z, facing down for the
// bottom.
int pb_cap(CNTR* work, CNTR_SET* set, double r, int n, double z, bool bottom, std::uint8_t byte) {
  // One piece holds at most CNTR_PIECE_VERTS - 1 corners here; larger polygons are built in a
  // record of their own and split.
  if (n > CNTR_PIECE_VERTS - 1) return pb_large_cap(set, r, n, z, bottom, byte);
  if (!cntr_regular_polygon(work, r, n, z, &surf_state.poly_counter)) return 0;
  work->faces[1].flags = 1;
  work->faces[1].material = byte;
  // The polygon is made the same way for both ends, so the bottom one is turned over to face down.
  if (bottom) cntr_flip(work, 0);
  return cntr_check(work) && cntr_set_add(work, set);
}

// Caps by radius added to the set holding the side, then assembled.
int pb_finish_set(CNTR_SET* set, const double* cap_r, const double* cap_z, int n, const std::uint8_t* bytes,
                  double half_width, PRIM_OUT* out) {
  // Passing no radii means the surface is closed in itself, as for a sphere or torus. The work
  // record is reused for both caps.
  int ok = 1;
  if (cap_r) {
    CNTR* work = cntr_new(CNTR_TYPE_FULL, CNTR_PIECE_VERTS, CNTR_PIECE_EDGES, CNTR_PIECE_RINGS, CNTR_PIECE_FACES, 1);
    ok = work != nullptr;
    // [0] bottom, [1] top; a cap only where its ring is wider than the tolerance.
    for (int k = 0; ok && k < 2; ++k)
      if (cap_r[k] > geo_tolerance) ok = pb_cap(work, set, cap_r[k], n, cap_z[k], k == 0, pb_byte(bytes, k == 0 ? 2 : 1));
    cntr_free(&work);
  }
  if (!ok) {
    // Mode 2 ends the set without delivering a body, so the caller has nothing left to release.
    cntr_set_make_bodies(set, 2, 0, nullptr, nullptr);
    return 0;
  }
  return pb_assemble(set, half_width, out);
}

// The side grid into the set, caps by radius, assembled.
int pb_finish(CNTR_SET* set, SURF_GRID* grid, const double* cap_r, const double* cap_z, int n, const std::uint8_t* bytes,
              double half_width, PRIM_OUT* out) {
  // Takes over the grid and the set: the grid is freed at once, whatever the result, and the set
  // is ended on each path. Callers must not pass either to pb_fail afterwards.
  const int ok = grid_to_cntr_set_quads(set, &surf_state.poly_counter, grid, 0.0);
  surf_grid_free(grid);
  if (!ok) {
    cntr_set_make_bodies(set, 2, 0, nullptr, nullptr);
    return 0;
  }
  return pb_finish_set(set, cap_r, cap_z, n, bytes, half_width, out);
}

// The free use of edge k (+k side A, -k side B), 0 when both sides are taken.
int pb_free_use(const CNTR* r, int k) {
  // The sign tells which side is free, so the face on the other side runs the edge as the negated
  // use.
  if (r->sides[k].face_a == 0) return k;
  if (r->sides[k].face_b == 0) return -k;
  return 0;
}

// The plane of the face that runs the use u.
const CNTR_PLANE* pb_use_plane(const CNTR* r, int u) {
  // A slot holding 0 or a negative border mark names no face in this piece and gives null.
  const int f = u > 0 ? r->sides[u].face_a : r->sides[-u].face_b;
  return f >= 1 && f <= r->nf && r->planes ? &r->planes[f] : nullptr;
}

// Links every free edge of the side to the cap edge on the same two points,
// with the dihedral angle across it, as assembly would.
int pb_link_cap(CNTR* side, CNTR* cap, std::int16_t cap_id) {
  // Called again for the second cap, this changes nothing: the borders already have their
  // neighbour ids, so the angles measured for the first cap survive.
  prim_link_cap_borders(side);
  for (int k = 1; k <= side->ne; ++k) {
    const CNTR_SIDES& sd = side->sides[k];
    // Picks the border edges that were assigned to this cap. Their face slot holds the negated
    // edge number and their next slot the cap's id.
    const int su = sd.face_a == -k && sd.next_a == cap_id ? k : sd.face_b == -k && sd.next_b == cap_id ? -k : 0;
    if (!su) continue;
    // The free use runs the edge as the cap's face must.
    const D_POINT& a = side->verts[cntr_use_start(side, su)];
    const D_POINT& b = side->verts[cntr_use_end(side, su)];
    int found = 0;
    for (int j = 1; j <= cap->ne && !found; ++j) {
      const int cu = pb_free_use(cap, j);
      if (!cu) continue;
      // The cap's free use is turned round to get the direction its face runs. That must agree
      // with the side's free use, start to start and end to end, because two faces meeting at an
      // edge run it in opposite directions.
      const int face_use = -cu;
      const D_POINT& c = cap->verts[cntr_use_start(cap, face_use)];
      const D_POINT& d = cap->verts[cntr_use_end(cap, face_use)];
      if (!vec3_equal_tol(&a, &c, geo_tolerance) || !vec3_equal_tol(&b, &d, geo_tolerance)) continue;
      const int side_face_use = -su;
      const CNTR_PLANE* pa = pb_use_plane(side, side_face_use);
      const CNTR_PLANE* pc = pb_use_plane(cap, face_use);
      const float angle = pa && pc ? cntr_dihedral(side, side_face_use, pa, pc) : 0.0f;
      // No usable angle, for instance because a plane is missing, gives up on the direct link.
      if (angle == 0) return 0;
      if (side->angles) side->angles[k] = angle;
      if (cap->angles) cap->angles[j] = angle;
      // The cap gets the same kind of border mark as the side: its own edge number negated, and
      // the id of the piece across.
      cntr_use_face_slot(cap, cu) = static_cast<std::int16_t>(-j);
      cntr_use_next_slot(cap, cu) = side->id;
      side->edges[k].flags = CNTR_EDGE_SHARP;
      cap->edges[j].flags = CNTR_EDGE_SHARP;
      found = j;
    }
    if (!found) return 0;
  }
  // A cap edge still free here had no partner on the side, so the body would not be closed. This
  // also catches a side whose border ids match neither cap.
  for (int j = 1; j <= cap->ne; ++j)
    if (pb_free_use(cap, j)) return 0;
  return 1;
}

// The cylinder whose side went into the set as one piece: the side and its
// two caps linked here and written as the body's three pieces, without
// assembly. 3, or 0 when the side is not as expected (the caller assembles).
int pb_direct_cylinder(CNTR_SET* set, double r, double h, int n, const std::uint8_t* bytes, PRIM_OUT* out) {
  // Needs the whole side in one piece and caps that fit one piece each. Until the links are
  // complete the set is left in use, so on 0 the caller can still add caps and assemble it.
  if (set->count != 1 || n > CNTR_PIECE_VERTS - 1) return 0;
  const CNTR_SUMMARY* sum = cntr_set_summary(set, 1);
  CNTR* side = cntr_new(CNTR_TYPE_FULL, CNTR_PIECE_VERTS, CNTR_PIECE_EDGES, CNTR_PIECE_RINGS, CNTR_PIECE_FACES, 1);
  CNTR* caps[2] = {
      cntr_new(CNTR_TYPE_FULL, CNTR_PIECE_VERTS, CNTR_PIECE_EDGES, CNTR_PIECE_RINGS, CNTR_PIECE_FACES, 1),
      cntr_new(CNTR_TYPE_FULL, CNTR_PIECE_VERTS, CNTR_PIECE_EDGES, CNTR_PIECE_RINGS, CNTR_PIECE_FACES, 1)};
  BSTREAM stream{};
  int ok = side && caps[0] && caps[1] && sum && cntr_set_load(set, sum->slot, side) && cntr_check(side);
  if (ok) {
    side->type = CNTR_TYPE_FULL;
    // Faces outward: a side face's normal points away from the axis.
    const CNTR_PLANE& pl = side->planes[1];
    std::vector<int> uses;
    ok = cntr_loop_uses(side, side->rings[side->faces[1].ring].edge, &uses) && !uses.empty();
    if (ok) {
      const D_POINT& v = side->verts[cntr_use_start(side, uses[0])];
      // The axis is the z axis through the origin, so the sign of normal times position tells
      // inside from outside. At the point (r, 0) a normal of (-1, 0) gives -r, and the piece is
      // turned over.
      if (pl.a * v.x + pl.b * v.y < 0) {
        cntr_flip(side, 0);
        ok = cntr_check(side);
      }
    }
  }
  // The caps are numbered straight after the side. With a side id of -32767 they get -32766 and
  // -32765, which as 16-bit values are the 0x8002 and 0x8003 that prim_link_cap_borders writes.
  std::int16_t ids = static_cast<std::int16_t>(side ? side->id + 1 : 0);
  for (int k = 0; ok && k < 2; ++k) {
    ok = cntr_regular_polygon(caps[k], r, n, k == 0 ? 0.0 : h, &ids);
    if (!ok) break;
    caps[k]->faces[1].flags = 1;
    caps[k]->faces[1].material = pb_byte(bytes, k == 0 ? 2 : 1);
    if (k == 0) cntr_flip(caps[k], 0);
    ok = cntr_check(caps[k]) && pb_link_cap(side, caps[k], caps[k]->id);
  }
  // Written only after both caps are linked, since linking still changes the side's angles and
  // edge flags.
  ok = ok && cntr_stream_put(&stream, side, 0) && cntr_stream_put(&stream, caps[0], 0) &&
       cntr_stream_put(&stream, caps[1], 0);
  cntr_free(&side);
  cntr_free(&caps[0]);
  cntr_free(&caps[1]);
  if (!ok) {
    bstream_free(&stream);
    return 0;
  }
  // The pieces now live in the stream, so the set is ended without making a body.
  cntr_set_make_bodies(set, 2, 0, nullptr, nullptr);
  out->chunks = stream.chunks;
  out->pieces = 3;
  out->open = 0;
  out->next_id = ids;
  // This is the box of the full circle. For few segments it is larger than the polygon: with n = 3
  // the vertices reach only -r / 2 on the negative x side.
  const double box[6] = {-r, -r, 0, r, r, h};
  std::memcpy(out->box, box, sizeof box);
  surf_state.poly_counter = 3;
  return 3;
}

int pb_begin(CNTR_SET* set, SURF_GRID* grid, int cols) {
  *set = CNTR_SET{};
  // On failure both records are already released, so callers can simply return.
  if (!cntr_set_init(set)) return 0;
  if (!surf_grid_init(grid, cols)) {
    cntr_set_free(set);
    return 0;
  }
  return 1;
}

int pb_fail(CNTR_SET* set, SURF_GRID* grid) {
  surf_grid_free(grid);
  cntr_set_make_bodies(set, 2, 0, nullptr, nullptr);
  return 0;
}

// Rows x cols points within what one grid may hold, else refused.
bool pb_grid_fits(int rows, int cols, const char* who) {
  if (surf_grid_fits(rows, cols)) return true;
  msg_show(13004, who, 0);
  return false;
}

// A ring pair of a cylinder or cone frustum.
int pb_frustum(PRIM_OUT* out, double r1, double r2, double h, int n, int sharp_sides, const std::uint8_t* bytes,
               bool direct) {
  *out = PRIM_OUT{};
  CNTR_SET set;
  SURF_GRID grid;
  if (!pb_begin(&set, &grid, n + 1)) return 0;
  surf_state.poly_counter = -32767;
  // A prism gets a sharp edge at each corner. A round side gets lines only at the quarter points,
  // through the quarter flags.
  const std::uint16_t flags = static_cast<std::uint16_t>(GRID_RIGHT_FLAG1 | (sharp_sides ? GRID_DOWN_FLAG1 : 0));
  const std::uint16_t quarter = sharp_sides ? 0 : GRID_DOWN_FLAG2;
  const std::uint8_t side = pb_byte(bytes, 0);
  if (!pb_ring(&grid, r1, 0.0, n, false, flags, quarter, side) || !pb_ring(&grid, r2, h, n, false, flags, quarter, side))
    return pb_fail(&set, &grid);
  const double cap_r[2] = {r1, r2}, cap_z[2] = {0.0, h};
  // The direct path uses r1 for both ends, so it fits equal radii only.
  if (direct) {
    // One piece of side: the caps are linked to it here.
    const int ok = grid_to_cntr_set_quads(&set, &surf_state.poly_counter, &grid, 0.0);
    surf_grid_free(&grid);
    if (!ok) {
      cntr_set_make_bodies(&set, 2, 0, nullptr, nullptr);
      return 0;
    }
    // If linking did not work, the set still holds the side, and the ordinary way adds the caps
    // and assembles.
    if (const int pieces = pb_direct_cylinder(&set, r1, h, n, bytes, out)) return pieces;
    return pb_finish_set(&set, cap_r, cap_z, n, bytes, 30.0, out);
  }
  return pb_finish(&set, &grid, cap_r, cap_z, n, bytes, 30.0, out);
}

// Rows of rings from pole to pole: radius and height of each row by rx, ry, z factors.
int pb_spheroid(PRIM_OUT* out, double a, double b, double c, int n, int m, const std::uint8_t* bytes) {
  *out = PRIM_OUT{};
  CNTR_SET set;
  SURF_GRID grid;
  if (!pb_begin(&set, &grid, n + 1)) return 0;
  surf_state.poly_counter = -32767;
  const std::uint8_t side = pb_byte(bytes, 0);
  // There are m rings between the poles, hence m + 2 rows. For m = 3 the rows lie at 0, 45, 90,
  // 135 and 180 degrees, and pb_half marks both poles and the equator.
  for (int p = 0; p <= m + 1; ++p) {
    const double theta = p == m + 1 ? GEO_PI : p * GEO_PI / (m + 1);
    const double s = std::sin(theta), z = c * std::cos(theta);
    const std::uint16_t row = pb_half(p, m + 1) ? GRID_RIGHT_FLAG2 : 0;
    for (int i = 0; i <= n; ++i) {
      // The angle falls here while the rows go from top to bottom. The frustum reverses both, and
      // two reversals cancel, so the faces are oriented the same way.
      const double phi = i == 0 ? GEO_TWO_PI : i == n ? 0.0 : (n - i) * GEO_TWO_PI / n;
      std::uint16_t f = row;
      if (pb_quarter(i, n)) f |= GRID_DOWN_FLAG2;
      if (!surf_grid_append(&grid, D_POINT{std::cos(phi) * a * s, std::sin(phi) * b * s, z}, f, side))
        return pb_fail(&set, &grid);
    }
    ++grid.rows;
  }
  // No caps: the first and last rows shrink to the poles and close the surface.
  return pb_finish(&set, &grid, nullptr, nullptr, n, bytes, 100.0, out);
}

// The angle of the band's profile end at height radius·s.
double pb_band_alpha(double s) { return s >= 0 ? GEO_PI / 2 + std::acos(s) : 1.5 * GEO_PI - std::acos(std::fabs(s)); }

}  // namespace

void prim_out_free(PRIM_OUT* out) {
  // Wraps the chunks in a stream to free them, then clears the record, so a second call does
  // nothing.
  if (out->chunks.first) {
    BSTREAM s{};
    s.chunks = out->chunks;
    bstream_free(&s);
  }
  *out = PRIM_OUT{};
}

int prim_cylinder(PRIM_OUT* out, const double* params, int prism, const std::uint8_t* bytes) {
  *out = PRIM_OUT{};
  const char* who = "prim_cylinder";
  int n = 0;
  if (!pb_size(params[0], who) || !pb_size(params[1], who) || !pb_count(params[2], 3, who, &n)) return 0;
  // The global setting chooses between direct linking and assembly; the parameters are radius,
  // height and segment count.
  return pb_frustum(out, params[0], params[0], params[1], n, prism, bytes, surf_state.prim_direct_cylinder != 0);
}

int prim_cone(PRIM_OUT* out, const double* params, int pyramid, const std::uint8_t* bytes) {
  *out = PRIM_OUT{};
  const char* who = "prim_cone";
  int n = 0;
  // Either radius may be zero, which gives a point instead of a cap at that end.
  if (!pb_size(params[0], who, true) || !pb_size(params[1], who, true) || !pb_size(params[2], who) ||
      !pb_count(params[3], 3, who, &n))
    return 0;
  // Two points on the axis enclose nothing (and give the grid no cells).
  if (params[0] <= geo_tolerance && params[1] <= geo_tolerance) {
    msg_show(13004, who, 0);
    return 0;
  }
  return pb_frustum(out, params[0], params[1], params[2], n, pyramid, bytes, false);
}

int prim_sphere(PRIM_OUT* out, const double* params, const std::uint8_t* bytes) {
  *out = PRIM_OUT{};
  const char* who = "prim_sphere";
  int n = 0, m = 0;
  // The grid size is tested last, once n and m are known to be in range.
  if (!pb_size(params[0], who) || !pb_count(params[1], 3, who, &n) || !pb_count(params[2], 1, who, &m) ||
      !pb_grid_fits(m + 2, n + 1, who))
    return 0;
  return pb_spheroid(out, params[0], params[0], params[0], n, m, bytes);
}

int prim_ellipsoid(PRIM_OUT* out, const double* params, const std::uint8_t* bytes) {
  *out = PRIM_OUT{};
  const char* who = "prim_ellipsoid";
  int n = 0, m = 0;
  if (!pb_size(params[0], who) || !pb_size(params[1], who) || !pb_size(params[2], who) ||
      !pb_count(params[3], 3, who, &n) || !pb_count(params[4], 1, who, &m) || !pb_grid_fits(m + 2, n + 1, who))
    return 0;
  return pb_spheroid(out, params[0], params[1], params[2], n, m, bytes);
}

int prim_torus(PRIM_OUT* out, const double* params, const std::uint8_t* bytes) {
  *out = PRIM_OUT{};
  const char* who = "prim_torus";
  int n = 0, m = 0;
  const double big = params[0], r = params[1];
  if (!pb_size(big, who, true) || !pb_size(r, who) || !pb_count(params[2], 3, who, &n) ||
      !pb_count(params[3], 3, who, &m) || !pb_grid_fits(m + 1, n + 1, who))
    return 0;
  CNTR_SET set;
  SURF_GRID grid;
  if (!pb_begin(&set, &grid, n + 1)) return 0;
  surf_state.poly_counter = -32767;
  // When the tube is thicker than its ring radius, the part that would cross the axis is cut off.
  // With big = 1 and r = 2, f is 60 degrees and g is 120, where 1 + 2 * cos(120°) = 0, so the
  // profile starts and ends on the axis.
  const double f = big > r ? 0.0 : std::acos(big / r);
  const double g = GEO_PI - f;
  const std::uint8_t side = pb_byte(bytes, 0);
  for (int i = 0; i <= m; ++i) {
    // The profile runs from g down to -g; the last row is set directly to avoid rounding. Without
    // trimming g is π, and the first and last rows meet on the inner side of the ring.
    const double psi = i == m ? f - GEO_PI : g - i * 2 * g / m;
    // The trimmed rows end exactly on the axis.
    const double ring = f > 0 && (i == 0 || i == m) ? 0.0 : big + r * std::cos(psi);
    const std::uint16_t row = pb_quarter(i, m) ? GRID_RIGHT_FLAG2 : 0;
    for (int j = 0; j <= n; ++j) {
      const double phi = j == 0 ? GEO_TWO_PI : j == n ? 0.0 : GEO_TWO_PI - j * GEO_TWO_PI / n;
      std::uint16_t fl = row;
      if (pb_quarter(j, n)) fl |= GRID_DOWN_FLAG2;
      if (!surf_grid_append(&grid, D_POINT{ring * std::cos(phi), ring * std::sin(phi), r * std::sin(psi)}, fl, side))
        return pb_fail(&set, &grid);
    }
    ++grid.rows;
  }
  return pb_finish(&set, &grid, nullptr, nullptr, n, bytes, 100.0, out);
}

ENT_HEADER* prim_band_arc(double s1, double s2, double radius) {
  if (!std::isfinite(s1) || !std::isfinite(s2) || !std::isfinite(radius) || s1 < -1 || s2 > 1 || s1 > s2 ||
      radius <= geo_tolerance)
    return nullptr;
  ENT_HEADER* e = obj_alloc(OT_ARC);
  if (!e) return nullptr;
  auto* a = ent_data_as<ARC_DATA>(e);
  // The angles lie on the half of the circle with negative x, where the sine equals s. For s1 =
  // -0.5 and s2 = 0.5 they are 210 and 150 degrees, a sweep of -60.
  const double a1 = pb_band_alpha(s1), a2 = pb_band_alpha(s2);
  a->radius = radius;
  a->normal = D_POINT{0, -1, 0};
  a->centre = D_POINT{0, 0, 0};
  a->start = D_POINT{radius * std::cos(a1), 0, radius * std::sin(a1)};
  a->end = D_POINT{radius * std::cos(a2), 0, radius * std::sin(a2)};
  a->sweep = a2 - a1;
  // The start angle in the arc's own frame.
  MAT4 to_local, to_world;
  mat4_from_frame_record(a, &to_local, &to_world);
  D_POINT local;
  mat4_xform_point(&to_local, &a->start, &local);
  // Taken through the frame built from the record, so radius, normal and centre have to be filled
  // in before this point.
  a->start_angle = std::atan2(local.y, local.x);
  return e;
}

int prim_point_ring(SURF_GRID* grid, double angle, std::uint16_t flags, std::uint8_t byte, int count,
                    const D_POINT* point) {
  if (count < 1 || !surf_grid_fits(grid->rows + 1, count + 1)) return 0;
  const double step = angle / count;
  // Uses just the distance from the axis and the height; the point's own direction around the axis
  // is dropped, so a profile on the negative x side works as well.
  const double d = std::sqrt(point->x * point->x + point->y * point->y);
  const int q = surf_quarter_step(surf_state.segment_count_setting);
  for (int i = 0; i <= count; ++i) {
    // The last point gets the full angle, free of rounding in the step.
    const double phi = i == count ? angle : i * step;
    std::uint16_t f = flags;
    if (i % q == 0) f |= GRID_DOWN_FLAG2;
    if (!surf_grid_append(grid, D_POINT{d * std::cos(phi), d * std::sin(phi), point->z}, f, byte)) return 0;
  }
  ++grid->rows;
  return 1;
}

// Samples the band's arc into points and turns each into a ring. Rings follow the arc from s1 up
// to s2, so row 0 is the lower end, which the cap order in prim_sphere_band relies on.
int prim_revolve_profile(double radius, double s1, double s2, double step, const std::uint8_t* bytes, int count,
                         SURF_GRID* grid) {
  ENT_HEADER* arc = prim_band_arc(s1, s2, radius);
  if (!arc) return 0;
  const double saved = curves_state.curve_sample_step;
  // The sampling step is a global setting, borrowed for this one collection and restored before
  // the result is looked at. A step of zero or less keeps the current setting.
  if (step > 0 && std::isfinite(step)) curves_state.curve_sample_step = step;
  BARR pts;
  const int collected = obj_collect_curves(&pts, arc, 0);
  curves_state.curve_sample_step = saved;
  obj_destroy(arc, nullptr);
  if (!collected) {
    barr_free(&pts);
    return 0;
  }
  int ok = 1;
  for (std::int32_t i = 0; ok && i < pts.count; ++i) {
    const CURVE_PT g = curve_pt_at(&pts, i);
    const std::uint16_t low = g.flags & 7;
    // An even value such as 2 gives FLAG1, an odd one with a higher bit such as 3 gives FLAG2, and
    // 1 alone leaves the ring unmarked.
    const std::uint16_t flags = !(low & 1) ? GRID_RIGHT_FLAG1 : (low & 6) ? GRID_RIGHT_FLAG2 : 0;
    const D_POINT p = g.p;
    ok = prim_point_ring(grid, GEO_TWO_PI, flags, pb_byte(bytes, 0), count, &p);
  }
  barr_free(&pts);
  return ok;
}

int prim_sphere_band(PRIM_OUT* out, const double* params, const std::uint8_t* bytes) {
  *out = PRIM_OUT{};
  const char* who = "prim_sphere_band";
  const double radius = params[0], s1 = params[1], s2 = params[2], step = params[3];
  int n = 0;
  if (!pb_size(radius, who) || !pb_count(params[4], 3, who, &n)) return 0;
  // Equal heights are refused here, although prim_band_arc accepts them, because they leave a band
  // without area.
  if (!std::isfinite(s1) || !std::isfinite(s2) || s1 < -1 || s2 > 1 || s1 >= s2 || !std::isfinite(step)) {
    msg_show(13004, who, 0);
    return 0;
  }
  CNTR_SET set;
  SURF_GRID grid;
  if (!pb_begin(&set, &grid, n + 1)) return 0;
  surf_state.poly_counter = -32767;
  if (!prim_revolve_profile(radius, s1, s2, step, bytes, n, &grid)) {
    // A sampling step so fine that the rings would not fit in a grid.
    if (!surf_grid_fits(grid.rows + 1, n + 1)) msg_show(13004, who, 0);
    return pb_fail(&set, &grid);
  }
  const GRID_PT* first = surf_grid_at(&grid, 0, 0);
  const GRID_PT* last = surf_grid_at(&grid, grid.rows - 1, 0);
  // At a pole the radius is set to zero outright, so that no cap is made there; the computed point
  // may be slightly off the axis through rounding.
  const double r_first = std::fabs(s1) != 1 ? std::hypot(first->p.x, first->p.y) : 0.0;
  const double r_last = std::fabs(s2) != 1 ? std::hypot(last->p.x, last->p.y) : 0.0;
  const double cap_r[2] = {r_first, r_last}, cap_z[2] = {first->p.z, last->p.z};
  return pb_finish(&set, &grid, cap_r, cap_z, n, bytes, 30.0, out);
}

// Marks the open edges of a side piece as meeting a neighbour piece, chosen by height. Edges
// linked on both sides are skipped, so a repeated call is harmless.
int prim_link_cap_borders(CNTR* piece) {
  for (int i = 1; i <= piece->ne; ++i) {
    CNTR_SIDES& s = piece->sides[i];
    if (s.next_a != 0 && s.next_b != 0) continue;
    // 270 degrees is the angle of a cap at right angles to the side; pb_link_cap replaces it with
    // the measured one.
    if (piece->angles) piece->angles[i] = static_cast<float>(1.5 * GEO_PI);
    // The exact comparison with 0 works for the cylinder because its bottom ring is written at
    // height 0.0.
    const std::int16_t nbr = piece->verts[piece->edges[i].vstart].z == 0 ? std::int16_t(0x8002) : std::int16_t(0x8003);
    // Side B is filled first, and side A only when B is already taken.
    if (s.next_b == 0) {
      s.face_b = static_cast<std::int16_t>(-i);
      s.next_b = nbr;
    } else {
      s.face_a = static_cast<std::int16_t>(-i);
      s.next_a = nbr;
    }
  }
  return 1;
}
