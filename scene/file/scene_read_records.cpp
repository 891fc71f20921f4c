// Reading object records: the common header of every version from 13622 on,
// the core types' read operations (the method table's read row) and the
// member readers of Path, Group and Panel.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include "core/alloc/alloc.h"
#include "core/app/hooks.h"
#include "core/msg/kerr.h"
#include "core/msg/msg.h"
#include "geom/curves/contour_piece.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_light.h"
#include "geom/model/o_model.h"
#include "geom/model/o_panel.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"
#include "geom/solid/brep_stream.h"
#include "scene/file/scene_body.h"
#include "scene/file/scene_file_seams.h"
#include "scene/file/scene_read.h"
#include "scene/file/scene_read_io.h"
#include "scene/file/scene_read_records.h"

namespace scene_read_records_detail {

// Rebuilds objects from their file records, members included. scene_read_object takes the type and
// length, allocates the object and bounds the read; scene_read_object_header then fills the common
// fields, the extension data and the blob, and calls the type's read operation from the method
// table. Container types come back through scene_read_member for each member, with the owner
// passed in scene_file_state.scene_read_parent. While the state's mapping is set, file numbers of
// shared items, shapes and blocks become the program's own. A failed object is destroyed, so its
// fields may name only what it has really acquired.
constexpr std::uint32_t kExtraRecordFlag = 0x800;
constexpr std::uint64_t kArrayLimit = 65535;
// File message of data that contradicts itself (a reference to nothing, flags
// a type requires).
constexpr int kDamaged = 9;
// The top two bits of a panel's shape reference say how to take the rest: as the length of a data
// run that follows, or as the number of a table record.
constexpr std::uint32_t kRunFlag = 0x80000000u;
constexpr std::uint32_t kTableFlag = 0x40000000u;

std::uint32_t get32(const std::uint8_t* p) { return SceneIn::get32(p); }
void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The two draft references of a Text, Dim or Note record: its font at
// font_at and its text at text_at.
struct DraftRefs {
  int font_at, text_at;
};
constexpr DraftRefs kTextRefs{217, 221}, kDimRefs{2, 6}, kNoteRefs{275, 279};

// A record that was not read whole keeps no reference: its release must give
// nothing back.
int drop_references(ENT_HEADER* e, DraftRefs r) {
  auto* d = static_cast<std::uint8_t*>(ent_data(e));
  put32(d + r.font_at, 0);
  put32(d + r.text_at, 0);
  return 0;
}

// The draft references through their owner, or without it through the shared
// numbering while a body is read; a number without its item refuses the record.
int map_references(ENT_HEADER* e, DraftRefs r) {
  // The owner's function replaces everything below, including the test for mapping and the
  // clearing of references.
  if (scene_file_seams.draft_read_refs) return scene_file_seams.draft_read_refs(e);
  if (!scene_file_state.scene_reader.mapping) return 1;
  auto* d = static_cast<std::uint8_t*>(ent_data(e));
  const std::uint32_t font = get32(d + r.font_at), text = get32(d + r.text_at);
  const std::uint32_t own_font = scene_map_shared(font), own_text = scene_map_shared(text);
  // Both numbers are looked up before either is written. If font 5 is found and text 9 is not,
  // both fields become 0 and the refusal names the text blocks; if both are missing it names the
  // fonts.
  if ((font && !own_font) || (text && !own_text)) {
    drop_references(e, r);
    return scene_read_refuse(font && !own_font ? SCENE_SECTION_FONTS : SCENE_SECTION_TEXT_BLOCKS);
  }
  put32(d + r.font_at, own_font);
  put32(d + r.text_at, own_text);
  return 1;
}

// The type's data is taken as a plain row of doubles, their number coming from its size in the
// type table: 48 bytes are read as six.
int read_doubles(ENT_HEADER* e, BFS* stream, int) {
  SceneIn in(stream);
  in.f64s(static_cast<double*>(ent_data(e)), omod_table.sizes[e->type] / 8);
  return in.ok() ? 1 : 0;
}

int read_light(ENT_HEADER* e, BFS* stream, int) {
  return SceneIn(stream).bytes(sizeof(LIGHT_DATA), ent_data(e)).ok() ? 1 : 0;
}

// Text heights of bodies before 13624 are in units of the draft text height.
int scale_old_text_height(ENT_HEADER* e) {
  if (!scene_file_seams.draft_text_height) {
    return scene_read_refuse(SCENE_SECTION_OLD_TEXT);
  }
  const double unit = scene_file_seams.draft_text_height();
  auto* p = static_cast<std::uint8_t*>(ent_data(e)) + SCENE_TEXT_HEIGHT_AT;
  double height;
  std::memcpy(&height, p, 8);
  // A height of 6 with a unit of 2 becomes 3; a unit of zero leaves the height as stored, as
  // dividing would give an infinity or a NaN.
  if (unit != 0.0) height /= unit;
  std::memcpy(p, &height, 8);
  return 1;
}

int read_text(ENT_HEADER* e, BFS* stream, int version) {
  // After a short read the fields may hold raw file numbers, which must not reach the release.
  if (!SceneIn(stream).bytes(sizeof(TEXT_DATA), ent_data(e)).ok()) return drop_references(e, kTextRefs);
  if (!map_references(e, kTextRefs)) return 0;
  return version < 13624 ? scale_old_text_height(e) : 1;
}

int read_note(ENT_HEADER* e, BFS* stream, int) {
  if (!SceneIn(stream).bytes(sizeof(NOTE_DATA), ent_data(e)).ok()) return drop_references(e, kNoteRefs);
  return map_references(e, kNoteRefs);
}

int read_dim(ENT_HEADER* e, BFS* stream, int version) {
  SceneIn in(stream);
  auto* data = static_cast<std::uint8_t*>(ent_data(e));
  // Bodies before 13632 lack the last eight bytes of the data; the double there is set to 1.0.
  if (version < 13632) {
    in.bytes(sizeof(DIM_DATA) - 8, data);
    const double one = 1.0;
    std::memcpy(data + sizeof(DIM_DATA) - 8, &one, 8);
  } else {
    in.bytes(sizeof(DIM_DATA), data);
    // Only version 13632 has this value behind the data. It replaces the line scale that the
    // common header set before this operation was called.
    if (version == 13632) e->line_scale = static_cast<float>(in.f64());
  }
  if (!in.ok()) return drop_references(e, kDimRefs);
  return map_references(e, kDimRefs);
}

}  // namespace scene_read_records_detail

// Rewrites in place the kind held in the blob's first two content bytes, low byte first, behind
// the two length bytes. Bodies after 13633 and blobs with fewer than two content bytes are left
// alone.
void scene_convert_old_kind(ENT_HEADER* e, int version) {
  std::uint8_t* b = e->blob;
  if (version > 13633 || !b || (b[0] | b[1] << 8) < 2) return;
  const int kind = static_cast<std::int16_t>(b[2] | b[3] << 8);
  int to = kind;
  // A Path changes only kinds 10 and 11 and keeps any other.
  if (e->type == OT_PATH) {
    if (kind == 10) to = 400;
    if (kind == 11) to = 401;
  } else if (e->type == OT_FRAME) {
    // A Frame has no number to translate: content starting with the letters DASH becomes 402 and
    // everything else becomes 0. The length is tested first so that the comparison stays inside
    // the blob.
    to = (b[0] | b[1] << 8) >= 4 && std::memcmp(b + 2, "DASH", 4) == 0 ? 402 : 0;
  }
  b[2] = static_cast<std::uint8_t>(to);
  b[3] = static_cast<std::uint8_t>(to >> 8);
}

int scene_read_member(ENT_HEADER* owner, BFS* stream, ENT_HEADER** member) {
  *member = nullptr;
  // The parent is kept and put back because members nest: when a Group inside a Group is done, the
  // next member must again see the outer one. It is put back on failure too.
  ENT_HEADER* const outer = scene_file_state.scene_read_parent;
  scene_file_state.scene_read_parent = owner;
  ENT_HEADER* m = nullptr;
  const int ok = scene_file_state.scene_reading_old ? scene_read_old_object(stream, &m) : scene_read_object(stream, &m);
  scene_file_state.scene_read_parent = outer;
  if (!ok) return 0;
  m->owner = owner;
  *member = m;
  return 1;
}

// Each member joins the owner's list as soon as it is read, so after a failure the earlier ones
// are still reachable through the owner.
int scene_read_members(ENT_HEADER* owner, BFS* stream, std::uint32_t count) {
  SceneIn in(stream);
  // Every member record takes six bytes at least.
  if (!in.room(count, 6)) return 0;
  ENT_LIST* members = omod_member_list(owner);
  for (std::uint32_t i = 0; i < count; ++i) {
    ENT_HEADER* m = nullptr;
    if (!scene_read_member(owner, stream, &m)) return 0;
    lst_append_in_slot(0, members, m);
  }
  return 1;
}

namespace scene_read_records_detail {

// The count grew from 16 to 32 bits after 13634; the wrong width would shift all member records
// behind it.
std::uint32_t member_count(SceneIn& in, int version) { return version <= 13634 ? in.u16() : in.u32(); }

int read_path(ENT_HEADER* e, BFS* stream, int version) {
  auto* d = ent_data_as<PATH_DATA>(e);
  SceneIn in(stream);
  in.matrix(&d->placement).box(d->box);
  d->path_flags = in.u8();
  const std::uint32_t count = member_count(in, version);
  if (!in.ok() || !scene_read_members(e, stream, count)) return 0;
  // The blob is already there, because the common header reads it before it calls this operation.
  scene_convert_old_kind(e, version);
  // Callers test the result for nonzero only; scene_read_object turns this 3 into 1.
  return 3;
}

int read_group(ENT_HEADER* e, BFS* stream, int version) {
  auto* d = ent_data_as<GROUP_DATA>(e);
  SceneIn in(stream);
  in.matrix(&d->placement).box(d->box);
  const std::uint32_t count = member_count(in, version);
  return in.ok() && scene_read_members(e, stream, count) ? 3 : 0;
}

// A record number of one of the construction tools' shape tables (0 none)
// as the program holds it, its use count raised when `use` is set. A number
// the tables cannot give, or any while they are not read, is refused naming
// the panel's part: no reference silently becomes 0.
int map_table_record(int table, std::uint32_t number, int use, int part, int index, std::uint32_t* out) {
  *out = number;
  if (number == 0) return 1;
  if (!scene_file_state.scene_reader.mapping) {
    // Kept as it is; the panel holds a use of it all the same.
    if (use && panel_obj_seams.record_use) panel_obj_seams.record_use(table, number, 1);
    return 1;
  }
  if (!scene_file_seams.shape_table_map) {
    scene_report_panel_ref(SCENE_PANEL_NO_TABLES, part, index, number, table);
    return 0;
  }
  *out = scene_file_seams.shape_table_map(table, number, use);
  if (*out) return 1;
  scene_report_panel_ref(SCENE_PANEL_NO_RECORD, part, index, number, table);
  return 0;
}

// The shape reference at `at` as the file gave it, made the program's: a
// data run that follows becomes an item of the panel value store, a table
// record is mapped. On failure the reference is 0 and nothing is held.
int read_panel_ref(SceneIn& in, std::uint8_t* at, int part, int index) {
  const std::uint32_t v = get32(at);
  // Cleared before anything can fail, so every early return leaves no raw file value for the
  // release to act on.
  put32(at, 0);
  if (v & kRunFlag) {
    const std::uint32_t length = v & ~kRunFlag;
    if (length == 0) {
      err_report_read_failure(kDamaged);
      return 0;
    }
    // The length can be close to 2^31, so it is held against the stream before a buffer of that
    // size is made.
    if (!in.room(length)) return 0;
    std::string run(length, '\0');
    if (!in.bytes(length, run.data()).ok()) return 0;
    const std::int32_t item = vstore_add(panel_values(), static_cast<std::int32_t>(length), run.data());
    // The item number must be recognisable as an item when the reference is read later; one that
    // is not goes back to the store at once, since nothing would refer to it.
    if (!panel_ref_is_item(static_cast<std::uint32_t>(item))) {
      if (item > 0) vstore_delete(panel_values(), item);
      err_report_read_failure(kDamaged);
      return 0;
    }
    put32(at, static_cast<std::uint32_t>(item));
    return 1;
  }
  if (v & kTableFlag) {
    std::uint32_t mapped = 0;
    if (!map_table_record(0, v & ~kTableFlag, 1, part, index, &mapped)) return 0;
    // A flag with record number 0 means no record and is stored as plain 0.
    put32(at, mapped ? (mapped | kTableFlag) : 0);
    return 1;
  }
  put32(at, v);
  return 1;
}

// Faces (each with its data run) and edges; each joins the panel once it
// holds only what the program gives it, so that a failure releases no more
// than was taken.
int read_panel_records(SceneIn& in, PANEL_DATA* d) {
  const std::uint64_t faces = in.u32();
  const std::uint64_t edges = in.u32();
  if (!in.ok()) return 0;
  // The counts are 32-bit file values held in 64 bits, so the products cannot wrap before they are
  // compared. The limit also makes the casts to signed 32-bit counts below lossless.
  if (faces * sizeof(PANEL_FACE) > INT32_MAX || edges * sizeof(PANEL_EDGE) > INT32_MAX) {
    err_report_read_failure(kDamaged);
    return 0;
  }
  // An edge is measured by its size in the file, not in memory, because its position is not stored
  // there.
  if (!in.room(faces * sizeof(PANEL_FACE::bytes) + edges * PANEL_EDGE_FILE_SIZE)) return 0;
  panel_alloc_records(d, static_cast<std::int32_t>(faces), static_cast<std::int32_t>(edges));
  for (std::uint64_t i = 0; i < faces; ++i) {
    std::uint8_t* face = d->faces[i].bytes;
    if (!in.bytes(sizeof d->faces[i].bytes, face).ok()) return 0;
    if (!read_panel_ref(in, face + PANEL_FACE_REF_AT, SCENE_PANEL_PART_FACE, static_cast<int>(i + 1))) return 0;
    // Raised only after the face's reference is settled: if face 3 fails, the count stays at 2 and
    // the third is not part of the panel.
    d->face_count = static_cast<std::int32_t>(i + 1);
  }
  for (std::uint64_t i = 0; i < edges; ++i) {
    PANEL_EDGE& edge = d->edges[i];
    if (!in.bytes(PANEL_EDGE_FILE_SIZE, edge.bytes).ok()) return 0;
    // Edges refer to table 1, while the references of faces and of the panel itself go to table 0.
    // A use is taken here, so the number must be in place before the edge is counted.
    std::uint32_t body = 0;
    if (!map_table_record(1, get32(edge.bytes + PANEL_EDGE_BODY_AT), 1, SCENE_PANEL_PART_EDGE,
                          static_cast<int>(i + 1), &body))
      return 0;
    put32(edge.bytes + PANEL_EDGE_BODY_AT, body);
    // Positions count from 1 and follow the order in the file.
    edge.position = static_cast<std::int32_t>(i + 1);
    d->edge_count = static_cast<std::int32_t>(i + 1);
  }
  return 1;
}

// The first value of a member of kind 404 goes through the second table's
// number map, without a use. The band bodies keep their length there, which
// names no record: a value the map does not hold stays as it is.
int map_member_records(PANEL_DATA* d) {
  if (!scene_file_state.scene_reader.mapping || !scene_file_seams.shape_table_map) return 1;
  for (ENT_HEADER* m = d->members.first; m; m = m->links[0].next) {
    std::uint8_t* b = m->blob;
    // The length test comes first and guarantees that the kind and the four bytes at b + 4 lie
    // within the blob.
    if (!b || (b[0] | b[1] << 8) < 14 || (b[2] | b[3] << 8) != 404) continue;
    const std::uint32_t value = get32(b + 4);
    // If the map gives 12 for 7, the member gets 12; if it gives 0, the 7 stays. A stored 0 is
    // never looked up.
    if (const std::uint32_t mapped = value ? scene_file_seams.shape_table_map(1, value, 0) : 0) put32(b + 4, mapped);
  }
  return 1;
}

int read_panel(ENT_HEADER* e, BFS* stream, int version) {
  auto* d = ent_data_as<PANEL_DATA>(e);
  SceneIn in(stream);
  in.bytes(8, d->panel);
  const std::uint32_t single = in.u32();
  if (!in.ok()) return 0;
  // The body is a complete object record in the middle of the panel's data, present only if the
  // value is exactly 1. It goes to its own field and not into the member list.
  if (single == 1 && !scene_read_member(e, stream, &d->body)) return 0;
  in.bytes(8, d->panel + 8);
  // If the reference announces a data run, its bytes come directly behind these eight, so it has
  // to be resolved before the faces and edges are read.
  if (!in.ok() || !read_panel_ref(in, d->panel + PANEL_REF_AT, SCENE_PANEL_PART_SHAPE, 0)) return 0;
  if (!read_panel_records(in, d)) return 0;
  in.matrix(&d->placement).box(d->box);
  const std::uint32_t count = member_count(in, version);
  if (!in.ok() || !scene_read_members(e, stream, count)) return 0;
  // The numbers sit in the members' blobs, so this has to wait until all members are in the list.
  return map_member_records(d) ? 3 : 0;
}

int read_brep(ENT_HEADER* e, BFS* stream, int) {
  auto* d = ent_data_as<BREP_DATA>(e);
  SceneIn in(stream);
  in.matrix(&d->xform);
  d->open = static_cast<std::int16_t>(in.u16());
  d->next_id = static_cast<std::int16_t>(in.u16());
  in.box(d->box);
  // Kept in 64 bits so that adding the base cannot wrap. While mapping, shape 3 with a pool base
  // of 100 becomes 103.
  std::int64_t shape = in.u32();
  if (!in.ok()) return 0;
  if (scene_file_state.scene_reader.mapping) shape += scene_file_state.scene_reader.pool_base;
  if (shape > INT32_MAX || !brep_stream_add_ref(static_cast<std::int32_t>(shape))) {
    err_report_read_failure(kDamaged);
    return 0;
  }
  // Stored only after the use was taken. Until then the field holds the -1 from
  // scene_prepare_read_object, and destroying a refused record gives back no use it never had.
  d->stream = static_cast<std::int32_t>(shape);
  return 1;
}

int read_insert(ENT_HEADER* e, BFS* stream, int) {
  auto* d = ent_data_as<INSERT_DATA>(e);
  SceneIn in(stream);
  in.matrix(&d->placement).box(d->box);
  std::int64_t block = in.u32();
  if (!in.ok()) return 0;
  if (scene_file_state.scene_reader.mapping) block += scene_file_state.scene_reader.block_base;
  BLOCK_DEF* def = block > INT32_MAX ? nullptr : block_at(static_cast<std::int32_t>(block));
  if (!def) {
    err_report_read_failure(kDamaged);
    return 0;
  }
  // The use count stops at 65535 and does not go further; the block number is set only after the
  // definition was found, as with a Brep's stream.
  if (def->uses < 0xFFFF) ++def->uses;
  d->block = static_cast<std::int32_t>(block);
  return 1;
}

// A Spline whose 26-byte items were left behind: rebuilt from its points.
void mark_for_rebuilding(SPLINE_DATA* d) {
  d->extra_count = 0;
  d->degree = 2;
  // Bit 0 goes off and SPL_DATA_KIND goes on, which also lets the Spline pass the closing check in
  // read_spline.
  d->kind = static_cast<std::int16_t>((d->kind & ~1) | SPL_DATA_KIND);
}

// A count of zero gives null, so whoever walks these arrays must allow for a null pointer. The
// product is narrowed to 32 bits, which relies on the caller having limited the count.
template <typename T>
T* new_array(std::uint32_t count) {
  return count ? static_cast<T*>(VMalloc(static_cast<std::int32_t>(count * sizeof(T)))) : nullptr;
}

int read_spline_points(SceneIn& in, SPLINE_DATA* d, std::uint32_t n) {
  d->points = new_array<D_POINT>(n);
  d->point_count = static_cast<std::int16_t>(n);
  for (std::uint32_t i = 0; i < n; ++i) in.point(&d->points[i]);
  return in.ok() ? 1 : 0;
}

int read_spline_extra(SceneIn& in, SPLINE_DATA* d, std::uint32_t m) {
  // With bit 0 set the items are stepped over, 104 bytes for four of them, because the knots
  // follow directly behind.
  if (d->kind & 1) {
    in.skip(26ull * m);
    mark_for_rebuilding(d);
    return in.ok() ? 1 : 0;
  }
  d->extra = new_array<SPLINE_EXTRA>(m);
  d->extra_count = static_cast<std::int16_t>(m);
  for (std::uint32_t i = 0; i < m; ++i) {
    in.point(&d->extra[i].v);
    d->extra[i].index = static_cast<std::int16_t>(in.u16());
  }
  return in.ok() ? 1 : 0;
}

// Each array may take 65535 bytes at most, which allows 2730 points, 2520 extra items and 8191
// knots. Every count that passes therefore also fits the signed 16-bit fields of SPLINE_DATA.
bool arrays_too_large(std::uint64_t n, std::uint64_t m, std::uint64_t k) {
  if (n * 24 <= kArrayLimit && m * 26 <= kArrayLimit && k * 8 <= kArrayLimit) return false;
  err_report_read_failure(12);
  return true;
}

int read_spline(ENT_HEADER* e, BFS* stream, int version) {
  auto* d = ent_data_as<SPLINE_DATA>(e);
  SceneIn in(stream);
  d->kind = static_cast<std::int16_t>(in.u16());
  const std::uint32_t n = in.u16();
  const std::uint32_t m = in.u16();
  // Bodies before 13625 have no knot count at this place, and the degree follows at once.
  const std::uint32_t k = version >= 13625 ? in.u16() : 0;
  d->degree = static_cast<std::int16_t>(in.u16());
  if (!in.ok() || arrays_too_large(n, m, k) || !in.room(24ull * n + 26ull * m + 8ull * k)) return 0;
  if (!read_spline_points(in, d, n) || !read_spline_extra(in, d, m)) return 0;
  d->knots = new_array<double>(k);
  d->knot_count = static_cast<std::int16_t>(k);
  in.f64s(d->knots, static_cast<int>(k));
  if (!in.ok()) return 0;
  // Tested last because reading the extra items can itself set the bit.
  if (!(d->kind & SPL_DATA_KIND)) {
    err_report_read_failure(kDamaged);
    return 0;
  }
  return 1;
}

int read_polyline(ENT_HEADER* e, BFS* stream, int) {
  auto* d = ent_data_as<CONTOUR>(e);
  SceneIn in(stream);
  in.matrix(&d->placement);
  d->flags = in.u16();
  const std::uint64_t a = in.u32();
  const std::uint64_t b = in.u32();
  if (!in.ok()) return 0;
  // Points and starts share a single limit, unlike a Spline's arrays, which are each measured
  // alone.
  if (a * sizeof(CNT_PT) + b * 4 > kArrayLimit) {
    err_report_read_failure(12);
    return 0;
  }
  if (!in.room(a * sizeof(CNT_PT) + b * 4)) return 0;
  // An empty polyline is valid and finishes without allocating anything.
  if (a == 0 && b == 0) return 1;
  if (!scene_alloc_contour_arrays(d, static_cast<std::int32_t>(a), static_cast<std::int32_t>(b))) return 0;
  // Read field by field, as a point takes 31 bytes in the file: three doubles, then 2, 4 and 1
  // bytes.
  for (std::uint64_t i = 0; i < a; ++i) {
    CNT_PT& p = d->points[i];
    p.x = in.f64();
    p.y = in.f64();
    p.value = in.f64();
    p.flags = in.u16();
    p.tag = in.u32();
    p.attribute = in.u8();
  }
  for (std::uint64_t i = 0; i < b; ++i) d->starts[i] = static_cast<std::int32_t>(in.u32());
  return in.ok() ? 1 : 0;
}

}  // namespace scene_read_records_detail

// Reads the placement, the box and the items, and appends each item to the object's own stream.
// Old bodies have no line kind and no header byte per item, so those keep the presets 0, 1.0 and
// 0.
int scene_read_frame_items(ENT_HEADER* e, BFS* stream, int version, int old) {
  auto* d = ent_data_as<FRAME_DATA>(e);
  SceneIn in(stream);
  in.matrix(&d->placement).box(d->box).skip(22);
  const std::uint32_t count = in.u16();
  if (!in.ok()) return 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::int32_t kind = in.u16();
    const std::int16_t value = static_cast<std::int16_t>(in.u16());
    std::uint8_t line_type = 0;
    float width = 1.0f;
    std::uint8_t header = 0;
    if (!old) {
      if (!scene_read_line_kind(in, version, &line_type, &width)) return 0;
      if (version >= 13624) header = in.u8();
    }
    // The type decides how many bytes follow, so an unknown code makes the rest of the record
    // unreadable and ends the read.
    const int type = omod_type_by_code(kind);
    if (!in.ok()) return 0;
    if (type < 0) {
      err_report_read_failure(2);
      return 0;
    }
    alignas(std::max_align_t) std::uint8_t payload[BSTREAM_RECORD_PAYLOAD] = {};
    // The payload is zeroed for each item and at most all but its last byte is filled, so nothing
    // of the previous item remains and the last byte is zero.
    const std::int32_t size = std::min<std::int32_t>(omod_type_data_size_of_code(kind), BSTREAM_RECORD_PAYLOAD - 1);
    if (!in.bytes(static_cast<std::uint32_t>(size), payload).ok()) return 0;
    // The file's count (16 bits) bounds the items, not the stream's own record
    // limit: the import's Frames hold up to 32,499 items and must read back.
    std::int32_t one = 0;
    if (!bstream_put_record(&d->items, &one, kind, payload, value, line_type, width, header)) {
      err_report_read_failure(12);
      return 0;
    }
  }
  // An old body passes version 0, so its kind is always converted, whatever version is being read.
  scene_convert_old_kind(e, old ? 0 : version);
  return 1;
}

// Up to 13623 nothing is stored and the caller's presets stay, so they must be set beforehand.
// Versions 13624 to 13631 have one byte and imply width 1.0, 13632 has a 16-bit style number, and
// from 13633 a byte is followed by a 32-bit width.
int scene_read_line_kind(SceneIn& in, int version, std::uint8_t* line_type, float* width) {
  if (version <= 13623) return in.ok() ? 1 : 0;
  if (version == 13632) {
    const std::uint16_t index = in.u16();
    double w = 1.0;
    // A style number that is not known gives line type 0 and width 1.0 and does not refuse the
    // record.
    if (!scene_line_style(index, line_type, &w)) {
      *line_type = 0;
      w = 1.0;
    }
    *width = static_cast<float>(w);
  } else {
    *line_type = in.u8();
    *width = version >= 13633 ? in.f32() : 1.0f;
  }
  return in.ok() ? 1 : 0;
}

namespace scene_read_records_detail {

int read_frame(ENT_HEADER* e, BFS* stream, int version) { return scene_read_frame_items(e, stream, version, 0); }

template <typename F>
void put(int row, int type, F fn) {
  omod_set_cell(row, type, omod_cell(fn));
}

// Fills the read row of the method table, one cell for each type; scene_read_object refuses a type
// whose cell is empty. The cells for old bodies are provided in the same call and decide its
// result.
int provide_read_cells() {
  const int row = omod_ops.omod_op_read;
  for (int t : {OT_POINT, OT_LINE, OT_CIRCLE, OT_ARC}) put(row, t, &read_doubles);
  put(row, OT_LIGHT, &read_light);
  put(row, OT_TEXT, &read_text);
  put(row, OT_DIM, &read_dim);
  put(row, OT_NOTE, &read_note);
  put(row, OT_PATH, &read_path);
  put(row, OT_GROUP, &read_group);
  put(row, OT_PANEL, &read_panel);
  put(row, OT_BREP, &read_brep);
  put(row, OT_INSERT, &read_insert);
  put(row, OT_SPLINE, &read_spline);
  put(row, OT_POLYLINE, &read_polyline);
  put(row, OT_FRAME, &read_frame);
  return scene_provide_old_read_cells();
}

// Whether every number of the object's geometry is a number: a NaN or an
// infinity read from a file is damage, never a coordinate.
bool finite(const double* v, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}
// Copies up to 16 values at a time into an aligned buffer, so the field needs no particular
// alignment. The 22 numbers of a Text go through as 16 and then 6.
bool finite_at(const void* data, std::size_t at, std::size_t n) {
  double v[16];
  for (std::size_t done = 0; done < n; done += 16) {
    const std::size_t k = std::min<std::size_t>(16, n - done);
    std::memcpy(v, static_cast<const std::uint8_t*>(data) + at + 8 * done, 8 * k);
    if (!finite(v, k)) return false;
  }
  return true;
}
bool finite_placed(const PLACED_DATA* d) { return finite(d->placement.m, 16) && finite(&d->box[0].x, 6); }

// Looks only at the object itself: members passed the same test when their own records were read.
// A type without a case here is accepted with just its line scale checked.
bool numbers_finite(const ENT_HEADER* e) {
  if (!std::isfinite(e->line_scale)) return false;
  const void* data = ent_data(e);
  switch (e->type) {
    case OT_POINT:
    case OT_LINE:
    case OT_CIRCLE:
    case OT_ARC:
      return finite(static_cast<const double*>(data), static_cast<std::size_t>(omod_table.sizes[e->type] / 8));
    case OT_LIGHT: {
      const LIGHT_FIELDS f = light_get(static_cast<const LIGHT_DATA*>(data));
      const double v[] = {f.position.x, f.position.y, f.position.z, f.direction.x, f.direction.y,
                          f.direction.z, f.cutoff,     f.exponent,   f.range,       f.symbol_size,
                          f.constant,   f.linear,     f.quadratic,  f.diffuse,     f.specular,
                          f.ambient};
      return finite(v, std::size(v));
    }
    case OT_TEXT:
      return finite_at(data, offsetof(TEXT_DATA, placement), 16 + 6);
    case OT_DIM:
      return finite_at(data, offsetof(DIM_DATA, plane), 16);
    case OT_NOTE:
      return finite_at(data, offsetof(NOTE_DATA, placement), 16 + 6);
    case OT_PATH:
    case OT_GROUP:
    case OT_PANEL:
    case OT_INSERT:
    case OT_FRAME:
      // Relies on all five types starting with the placement and the box as PLACED_DATA has them;
      // a type with another layout needs its own case.
      return finite_placed(static_cast<const PLACED_DATA*>(data));
    case OT_BREP: {
      const auto* d = static_cast<const BREP_DATA*>(data);
      return finite(d->xform.m, 16) && finite(&d->box[0].x, 6);
    }
    case OT_POLYLINE: {
      const auto* d = static_cast<const CONTOUR*>(data);
      if (!finite(d->placement.m, 16)) return false;
      for (std::int32_t i = 0; d->points && i < d->point_count; ++i)
        if (!std::isfinite(d->points[i].x) || !std::isfinite(d->points[i].y) || !std::isfinite(d->points[i].value))
          return false;
      return true;
    }
    case OT_SPLINE: {
      const auto* d = static_cast<const SPLINE_DATA*>(data);
      for (int i = 0; d->points && i < d->point_count; ++i)
        if (!finite(&d->points[i].x, 3)) return false;
      for (int i = 0; d->extra && i < d->extra_count; ++i)
        if (!finite(&d->extra[i].v.x, 3)) return false;
      // Knots may be null when the count is zero, and a negative count is taken as zero before it
      // becomes an unsigned size.
      return !d->knots || finite(d->knots, static_cast<std::size_t>(std::max<int>(d->knot_count, 0)));
    }
    default:
      return true;
  }
}

}  // namespace scene_read_records_detail

// Registers the function that fills the cells; the row number is looked up when that function
// runs, not here.
int scene_file_read_install() { return omod_add_cell_provider(&scene_read_records_detail::provide_read_cells); }

int scene_read_blob(BFS* stream, std::uint8_t** blob) {
  *blob = nullptr;
  SceneIn in(stream);
  const std::uint16_t length = in.u16();
  if (!in.ok()) return 0;
  // This length means that there is no blob, which is a success with a null pointer. A length of 0
  // is different: it gives a blob of just the two length bytes.
  if (length == 0xFFFF) return 1;
  if (!in.room(length)) return 0;
  // The blob carries its own length in front, low byte first, so content of 14 bytes takes 16. The
  // kind checks in this file depend on that layout.
  auto* b = static_cast<std::uint8_t*>(VMalloc(length + 2));
  b[0] = static_cast<std::uint8_t>(length);
  b[1] = static_cast<std::uint8_t>(length >> 8);
  if (!in.bytes(length, b + 2).ok()) {
    VFree(b);
    return 0;
  }
  *blob = b;
  return 1;
}

// Must run after the layer and line fields have been read, because it overwrites them.
void scene_apply_read_defaults(ENT_HEADER* e, int version) {
  // Before 13633 the types exempt from substitution took their attributes
  // from the layer when the drawing default said so.
  if (version <= 13632 && typeset_test(&omod_table.trait_sets[0], e->type) &&
      scene_state.ent_defaults.by_layer_colour) {
    e->layer = LAYER_NONE;
    e->line_scale = 0.0f;
    e->line_type = LAYER_NONE;
    e->line_width = 0;
  }
  scene_substitute_defaults(e);
}

void scene_attach_read_set(ENT_HEADER* e, std::uint32_t file_set) {
  // The reference is counted on the program's number, not the file's; set 0 means none and takes
  // no reference.
  const std::uint32_t set = scene_file_state.scene_reader.mapping ? scene_map_shared(file_set) : file_set;
  e->attr_set = static_cast<std::int32_t>(set);
  if (set) attr_add_ref(e->attr_set, 1);
}

// Gives the blob to the furniture module's hook, then to the object.
int scene_finish_blob(ENT_HEADER* e) {
  if (e->blob)
    if (auto hook = hook_get<HookSceneObjectBlobFn>(HOOK_OBJECT_BLOCK_READ)) hook(e, &e->blob);
  return 1;
}

// Every type's data passes here, so the test for finite numbers cannot be missed by a new read
// operation. The operation's own nonzero result is handed on unchanged.
int scene_call_read_op(ENT_HEADER* e, BFS* stream, int row, int version) {
  const auto read = omod_handler<OmodReadFn>(omod_method(e->type, row));
  if (!read) {
    err_report_read_failure(2);
    return 0;
  }
  const int r = read(e, stream, version);
  if (r && !scene_read_records_detail::numbers_finite(e)) {
    msg_show(SCENE_TXT_BAD_NUMBER, nullptr, 0);
    return 0;
  }
  return r;
}

// Reads the fields in file order; their widths and presence depend on the version, so a wrong step
// shifts all that follow. The stream comes in through the walk's first user value.
int scene_read_object_header(ENT_HEADER* e, OMOD_WALK* walk) {
  using namespace scene_read_records_detail;
  auto* stream = reinterpret_cast<BFS*>(walk->user[0]);
  const int version = scene_file_state.scene_reader.code;
  SceneIn in(stream);
  e->owner = scene_file_state.scene_read_parent;
  const std::uint8_t layer = in.u8();
  e->layer = layer == LAYER_NONE ? LAYER_NONE : scene_map_layer(layer);
  e->colour = in.u8();
  // Colours above 15 stand 32 higher in these bodies: a stored 40 becomes 8, while 15 and below
  // stay.
  if (version <= 13626 && e->colour > 15) e->colour = static_cast<std::uint8_t>(e->colour - 32);
  if (version >= 13624) {
    std::uint8_t line_type = 0;
    float width = 1.0f;
    if (!scene_read_line_kind(in, version, &line_type, &width)) return 0;
    e->line_type = line_type;
    e->line_scale = width;
    e->line_width = in.u8();
  }
  if (!in.ok()) return 0;
  scene_apply_read_defaults(e, version);
  // The selected and marker bits are dropped, so an object never arrives selected.
  e->flags2 = static_cast<std::uint16_t>(in.u16() & ~(ENT2_SELECTED | ENT2_MARKER));
  std::uint32_t flags = version <= 13637 ? in.u16() : in.u32();
  if (!in.ok()) return 0;
  // From 13637 on this bit announces a further record right here, which must be consumed before
  // the set number. In earlier bodies the bit is merely cleared.
  if ((flags & kExtraRecordFlag) && version >= 13637) {
    std::uint8_t extra[EXT_REC120_SIZE];
    if (!in.bytes(sizeof extra, extra).ok()) return 0;
    ext_set_rec120(e, extra);
  }
  // The bit describes the file's layout and not the object, so it is not kept.
  e->flags = flags & ~kExtraRecordFlag;
  scene_attach_read_set(e, in.u32());
  std::uint32_t handle = in.u32();
  if (!in.ok()) return 0;
  if (scene_file_state.scene_reader.mapping) handle = scene_map_shared(handle);
  e->handle = handle;
  // The blob has to come before the read operation: the Path and Frame readers convert the kind
  // inside it.
  if (!ext_read(stream, e, version, scene_file_state.scene_reader.mapping) || !scene_read_blob(stream, &e->blob))
    return 0;
  const int r = scene_call_read_op(e, stream, omod_ops.omod_op_read, version);
  if (!r) return 0;
  // Called last, so the hook sees an object whose data and members are complete.
  scene_finish_blob(e);
  return r;
}

// Has to run straight after allocation, since a record can be refused in its header, long before
// the type's own reader sets these fields.
void scene_prepare_read_object(ENT_HEADER* e) {
  // Nothing to release until the read has taken a reference.
  if (e->type == OT_BREP) ent_data_as<BREP_DATA>(e)->stream = -1;
  if (e->type == OT_INSERT) ent_data_as<INSERT_DATA>(e)->block = -1;
}

int scene_read_object(BFS* stream, ENT_HEADER** object) {
  *object = nullptr;
  SceneIn in(stream);
  const std::uint16_t file_type = in.u16();
  const std::uint32_t length = in.u32();
  if (!in.ok()) return 0;
  const std::int32_t type = scene_map_type(file_type);
  if (type < 0 || !omod_method(type, omod_ops.omod_op_read)) {
    err_report_read_failure(2);
    return 0;
  }
  if (!in.room(length)) return 0;
  // The end is fixed before anything of the record is read, and the same value serves as the read
  // bound and the final check.
  const std::uint64_t end = static_cast<std::uint64_t>(bfs_tell(stream)) + length;
  ENT_HEADER* e = obj_alloc(type);
  if (!e) return 0;
  scene_prepare_read_object(e);
  int r;
  {
    // The inner block ends the bound's life before the position is compared and before a failed
    // object is destroyed.
    const SceneReadBound bound(end);
    OMOD_WALK walk;
    omod_walk_init(&walk);
    walk.user[0] = reinterpret_cast<std::intptr_t>(stream);
    r = scene_read_object_header(e, &walk);
  }
  // A record holds exactly what its type reads: bytes left over, or read
  // beyond its end, mean its length or a count inside it is wrong.
  if (bfs_tell(stream) != end && (r || bfs_tell(stream) > end)) r = scene_read_damaged(SCENE_PART_OBJECT);
  if (!r) {
    // Releases what the object holds so far, which is why the readers store a reference only once
    // it is really theirs.
    obj_destroy(e, nullptr);
    return 0;
  }
  *object = e;
  return 1;
}

// Allocates at least one element for each array, so with 5 points and 0 starts both pointers are
// still real. The counts keep the true values 5 and 0, and they are set only if the allocation
// worked.
int scene_alloc_contour_arrays(CONTOUR* c, std::int32_t points, std::int32_t starts) {
  if (!contour_detail::alloc_arrays(points > 0 ? points : 1, starts > 0 ? starts : 1, &c->points, &c->starts))
    return 0;
  c->point_count = points;
  c->contour_count = starts;
  return 1;
}
