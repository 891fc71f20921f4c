/*
 * Builds primitive bodies from a kind number and a run of doubles, and rebuilds their pieces from
 * the parameters a body keeps. prim_create_body packs the parameters into a blob, runs the builder
 * through prim_fill_data and hands blob and pieces to the body stream table as one entry, which
 * the body object refers to by index. prim_shape_build goes from a stored blob through the same
 * builder to fresh pieces. A blob shorter than its kind needs has to pass prim_blob_complete
 * first, as prim_shape_build accepts the exact length alone.
 */
#include "geom/surface/prim_make.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/alloc/alloc.h"
#include "core/msg/kerr.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/solid/brep_stream.h"
#include "geom/solid/cntr.h"

namespace {

constexpr int pm_kDims[10] = {0, 24, 24, 24, 32, 32, 24, 32, 40, 40};
constexpr int pm_kFaces[10] = {0, 6, 3, 1, 3, 1, 3, 3, 1, 3};

// The extent box of the kind's parameters.
void pm_extent(int kind, const double* d, D_POINT box[2]) {
  // The box follows from the parameters, not from the pieces built. A torus with R 10 and r 3
  // gives x and y from -13 to 13 and z from -3 to 3.
  switch (kind) {
    case 1:
      box[0] = {0, 0, 0};
      box[1] = {d[0], d[1], d[2]};
      break;
    case 2:
    case 6:
      box[0] = {-d[0], -d[0], 0};
      box[1] = {d[0], d[0], d[1]};
      break;
    case 3:
      box[0] = {-d[0], -d[0], -d[0]};
      box[1] = {d[0], d[0], d[0]};
      break;
    case 4:
    case 7: {
      const double m = std::max(d[0], d[1]);
      box[0] = {-m, -m, 0};
      box[1] = {m, m, d[2]};
      break;
    }
    case 5: {
      const double m = d[0] + d[1];
      box[0] = {-m, -m, -d[1]};
      box[1] = {m, m, d[1]};
      break;
    }
    case 8:
      box[0] = {-d[0], -d[1], -d[2]};
      box[1] = {d[0], d[1], d[2]};
      break;
    case 9: {
      const double r = d[0], h1 = d[1], h2 = d[2];
      double half = r;
      // With both heights on one side of the equator the widest ring is the end nearer to it;
      // otherwise the full radius is taken. For r 10 and heights 0.6 and 0.8, k is 0.6 and half is
      // 10·sqrt(0.64) = 8.
      if (h1 * h2 > geo_angle_tolerance) {
        const double k = std::min(std::fabs(h1), std::fabs(h2));
        half = r * std::sqrt(1 - k * k);
      }
      box[0] = {-half, -half, h1 * r};
      box[1] = {half, half, h2 * r};
      break;
    }
    default:
      box[0] = box[1] = {0, 0, 0};
  }
}

// The parameter blob of a kind: its dimension doubles and face bytes
// (zeros when none are given).
std::uint8_t* pm_blob(int kind, const double* dims, const std::uint8_t* face_bytes) {
  const int dim_bytes = pm_kDims[kind], flag_count = pm_kFaces[kind];
  const int length = dim_bytes + flag_count;
  auto* blob = static_cast<std::uint8_t*>(VMalloc(2 + length));
  // The length goes in low byte first and leaves out its own two bytes: a cylinder stores 24 + 3 =
  // 27 in a block of 29.
  blob[0] = static_cast<std::uint8_t>(length);
  blob[1] = static_cast<std::uint8_t>(length >> 8);
  std::memcpy(blob + 2, dims, static_cast<std::size_t>(dim_bytes));
  if (face_bytes) std::memcpy(blob + 2 + dim_bytes, face_bytes, static_cast<std::size_t>(flag_count));
  return blob;
}

// A body object of the entry, which it takes into the pool (the blob and
// pieces go with it); null, with nothing left, on failure.
ENT_HEADER* pm_body(int kind, const double* dims, BREP_STREAM* entry, std::int16_t open, std::int16_t next_id) {
  ENT_HEADER* e = obj_alloc(OT_BREP);
  auto* data = ent_data_as<BREP_DATA>(e);
  mat4_identity(&data->xform);
  pm_extent(kind, dims, data->box);
  data->open = open;
  data->next_id = next_id;
  // The index stays -1 until the table has taken the entry, so the failure path destroys an object
  // that refers to no entry.
  data->stream = -1;
  std::int32_t index = -1;
  if (!brep_stream_add(entry, &index)) {
    VFree(entry->extra);
    BSTREAM pieces{};
    pieces.chunks = entry->chunks;
    bstream_free(&pieces);
    obj_destroy(e, nullptr);
    return nullptr;
  }
  data->stream = index;
  return e;
}

}  // namespace

int prim_dimension_bytes(int kind) { return kind >= 1 && kind <= 9 ? pm_kDims[kind] : 0; }
int prim_face_byte_count(int kind) { return kind >= 1 && kind <= 9 ? pm_kFaces[kind] : 0; }

int prim_fill_data(PRIM_OUT* data, int kind, const double* record, const std::uint8_t* face_bytes) {
  *data = PRIM_OUT{};
  switch (kind) {
    case 1: {
      D_POINT size{record[0], record[1], record[2]};
      if (!std::isfinite(size.x) || !std::isfinite(size.y) || !std::isfinite(size.z)) return 0;
      CNTR* r = cntr_new(CNTR_TYPE_FULL, 8, 12, 6, 6, 1);
      if (!r) return 0;
      BSTREAM s{};
      int ok = cntr_make_box_in(r, &size, face_bytes);
      r->type = CNTR_TYPE_FULL;
      ok = ok && cntr_check(r) && cntr_stream_put(&s, r, 0);
      // The record is only a step towards the stream form, so it is freed whether or not the steps
      // above succeeded.
      cntr_free(&r);
      if (!ok) {
        bstream_free(&s);
        return 0;
      }
      data->chunks = s.chunks;
      data->pieces = 1;
      data->next_id = -32766;
      data->box[3] = size.x, data->box[4] = size.y, data->box[5] = size.z;
      return 1;
    }
    case 2:
    case 6:
      return prim_cylinder(data, record, kind == 6, face_bytes);
    case 3:
      return prim_sphere(data, record, face_bytes);
    case 4:
    case 7:
      return prim_cone(data, record, kind == 7, face_bytes);
    case 5:
      return prim_torus(data, record, face_bytes);
    case 8:
      return prim_ellipsoid(data, record, face_bytes);
    case 9:
      return prim_sphere_band(data, record, face_bytes);
    default:
      err_check_raise(11, 0);
      return 0;
  }
}

ENT_HEADER* prim_create_body(int kind, const double* dims, const std::uint8_t* face_bytes) {
  if (kind < 1 || kind > 9 || !dims) return nullptr;
  BREP_STREAM entry{};
  entry.kind = static_cast<std::int16_t>(kind);
  if (kind == 1) {
    // Zero and negative box sizes are refused here; prim_fill_data itself turns away only
    // non-finite ones.
    for (int i = 0; i < 3; ++i)
      if (!std::isfinite(dims[i]) || dims[i] <= 0) return nullptr;
    entry.pieces = 1;
    entry.extra = pm_blob(kind, dims, face_bytes);
    return pm_body(kind, dims, &entry, 0, -32766);
  }
  PRIM_OUT built;
  const int result = prim_fill_data(&built, kind, dims, face_bytes);
  if (!result) return nullptr;
  entry.pieces = built.pieces;
  entry.chunks = built.chunks;
  entry.extra = pm_blob(kind, dims, face_bytes);
  // Piece ids count up from -32767, so the next free one is that plus the number built: one piece
  // gives -32766, as for the box, and three give -32764.
  return pm_body(kind, dims, &entry, built.open, static_cast<std::int16_t>(result - 32767));
}

// The pointer is the entry's own blob, not a copy: the caller must not free it, and it goes stale
// once the entry's blob is replaced or released.
const std::uint8_t* prim_body_blob(const ENT_HEADER* body) {
  if (!body || body->type != OT_BREP) return nullptr;
  const BREP_STREAM* entry = brep_stream_at(ent_data_as<BREP_DATA>(body)->stream);
  if (!entry || entry->kind < BREP_KIND_BOX || entry->kind > BREP_KIND_PRIM_LAST) return nullptr;
  return static_cast<const std::uint8_t*>(entry->extra);
}

int prim_body_kind(const ENT_HEADER* body) {
  if (!prim_body_blob(body)) return 0;
  return brep_stream_at(ent_data_as<BREP_DATA>(body)->stream)->kind;
}

int prim_shape_build(BREP_STREAM* entry) {
  const int kind = entry->kind;
  const auto* blob = static_cast<const std::uint8_t*>(entry->extra);
  // A shorter blob would make the copies below read past its end. For a spherical band the length
  // must be 40 + 3 = 43.
  if (kind < BREP_KIND_BOX || kind > BREP_KIND_PRIM_LAST || !blob ||
      (blob[0] | blob[1] << 8) != pm_kDims[kind] + pm_kFaces[kind])
    return 0;
  if (kind == BREP_KIND_BOX) {
    entry->pieces = 1;
    return 1;
  }
  double dims[5];
  // Copied out because the doubles start two bytes into the blob, where they need not be aligned.
  std::memcpy(dims, blob + 2, static_cast<std::size_t>(pm_kDims[kind]));
  PRIM_OUT built;
  if (!prim_fill_data(&built, kind, dims, blob + 2 + pm_kDims[kind])) return 0;
  entry->pieces = built.pieces;
  entry->chunks = built.chunks;
  return 1;
}

// The caller must keep the returned pointer in place of the one passed, which may have been freed.
// A box blob of 24 bytes grows to 30; one longer than its kind needs comes back unchanged, and
// prim_shape_build then refuses it.
std::uint8_t* prim_blob_complete(int kind, std::uint8_t* blob) {
  if (kind < BREP_KIND_BOX || kind > BREP_KIND_PRIM_LAST || !blob) return blob;
  const int length = blob[0] | blob[1] << 8, full = pm_kDims[kind] + pm_kFaces[kind];
  if (length >= full) return blob;
  auto* grown = static_cast<std::uint8_t*>(VMalloc(2 + full));
  std::memcpy(grown + 2, blob + 2, static_cast<std::size_t>(length));
  grown[0] = static_cast<std::uint8_t>(full);
  grown[1] = static_cast<std::uint8_t>(full >> 8);
  VFree(blob);
  return grown;
}
