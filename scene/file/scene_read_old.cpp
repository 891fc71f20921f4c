// Old scene bodies (codes 13614 to 13621): attribute data, the geometry pool,
// block definitions and object records in their older, simpler layout, read
// into the current model. Never written.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/containers/barr.h"
#include "core/msg/kerr.h"
#include "core/msg/msg.h"
#include "core/text/helpers.h"
#include "geom/kernel/geo_progress.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "geom/solid/brep_stream.h"
#include "geom/solid/cntr.h"
#include "platform/text/codepage.h"
#include "platform/ui/user_break.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_values.h"
#include "scene/blocks/blockdefs.h"
#include "scene/file/scene_body.h"
#include "scene/file/scene_file_seams.h"
#include "scene/file/scene_info.h"
#include "scene/file/scene_read.h"
#include "scene/file/scene_version.h"
#include "scene/file/scene_read_io.h"
#include "scene/file/scene_read_parts.h"
#include "scene/file/scene_read_pool.h"
#include "scene/file/scene_read_records.h"
#include "scene/file/scene_version.h"

namespace scene_read_old_detail {

// File message of data that contradicts itself (a reference to nothing, flags
// a type requires).
constexpr int kDamaged = 9;

// A length-byte string (length + 1, the text, a zero byte) into 256 bytes.
int counted(SceneIn& in, char* text) {
  // The length byte counts the closing zero, so "WALL" is stored as 5 and its five bytes. Length 0
  // returns 0 while ok() stays true, which is how callers tell an end mark from a failed read. The
  // last byte is overwritten with zero, so the text is terminated whatever the file holds there.
  const std::uint8_t n = in.u8();
  text[0] = 0;
  if (!in.ok() || n == 0) return 0;
  in.bytes(n, text);
  text[n - 1] = 0;
  if (scene_file_state.scene_reader.dos) scene_dos_text(text);
  return in.ok() ? 1 : 0;
}

// The values of one definition; dropped (still numbered) when the program's
// definition of that name has another type.
int read_values(SceneIn& in, std::int32_t definition, bool drop) {
  // Each value is a kind byte (1 or 2), a u16 size and that many bytes; kind 0 ends the list, and
  // another kind fails the load.
  for (;;) {
    const std::uint8_t kind = in.u8();
    if (!in.ok()) return 0;
    if (kind == 0) return 1;
    const std::uint16_t size = in.u16();
    if (!in.room(size)) return 0;
    // One zero byte more than the stored size, so the data is followed by a terminator and data()
    // is valid even for size 0.
    std::vector<std::uint8_t> v(size + 1u, 0);
    in.bytes(size, v.data());
    if (!in.ok() || (kind != 1 && kind != 2)) return in.fail().ok();
    ATTR_DEF* d = blk_at(definition);
    const bool kept = !drop && attr_value_measure(d->type, v.data(), size) > 0;
    if (kept && scene_file_state.scene_reader.dos) scene_dos_value(d->type, v);
    // A dropped value is still stored, as null, because the sets read later name values by their
    // place in the shared numbering. Skipping the call would shift the numbers after it.
    if (!scene_store_read_value(definition, kept ? v.data() : nullptr, kind)) return 0;
  }
}

// Reads definitions, each followed directly by its own values, until a name of length 0. The
// shared numbering that read_sets resolves through scene_map_shared is built here in file order.
int read_definitions(SceneIn& in, int code) {
  for (;;) {
    char name[256], title[256];
    if (!counted(in, name)) return in.ok() ? 1 : 0;  // a zero length byte ends them
    // An empty title still has length 1 for its zero byte, so a length of 0 here is damage and not
    // an end mark.
    if (!counted(in, title)) return in.fail().ok();
    ATTR_DEF r{};
    text_copy_limited(r.name, name, ATTR_NAME_MAX, 0);
    text_copy_limited(r.prompt, title, ATTR_PROMPT_MAX, 0);
    r.type = in.u8();
    r.flags = static_cast<std::uint8_t>(in.u8() & ~ATTR_FLAG_DEFAULT);
    r.width = in.u8();
    r.precision = code >= 13620 ? in.u16() : in.u8();
    // Checked before blk_define, so a type out of range or an empty name does not reach the
    // program's definitions.
    if (!in.ok() || r.type > ATTR_LINES || !name[0]) return in.fail().ok();
    std::int32_t number = 0;
    std::uint8_t own_type = r.type;
    if (!blk_define(&r, &number, &own_type)) return 0;
    // The sign of the number is a flag: -7 means definition 7 exists under this name with another
    // type. The number is used as 7, and the file's values for it are dropped.
    const bool other_type = number < 0;
    if (other_type) number = -number;
    // The definition takes its shared number before its values take theirs; the file counts them
    // in that order.
    if (!scene_shared_append(static_cast<std::uint32_t>(number)) || !read_values(in, number, other_type)) return 0;
  }
}

// The first u16 only says whether sets follow. After it each set is a pair count and its pairs,
// and a count of 0 ends them.
int read_sets(SceneIn& in) {
  if (in.u16() == 0) return in.ok() ? 1 : 0;
  for (;;) {
    const std::uint16_t pairs = in.u16();
    if (!in.ok()) return 0;
    if (pairs == 0) return 1;
    // A pair is two u32 numbers, 8 bytes, so a damaged count is refused before the loop starts.
    if (!in.room(pairs, 8)) return 0;
    std::vector<ATTR_PAIR> kept;
    for (int i = 0; i < pairs; ++i) {
      const std::uint32_t d = scene_map_shared(in.u32());
      const std::uint32_t v = scene_map_shared(in.u32());
      if (d) kept.push_back(ATTR_PAIR{static_cast<std::int32_t>(d), static_cast<std::int32_t>(v)});
    }
    // A pair whose definition maps to 0 is left out, but the set is stored even when no pair
    // remains, so that the set numbers in blocks and objects still fit.
    if (!in.ok() || !scene_store_read_set(kept)) return 0;
  }
}

// The draft lists of 13621: only empty ones are read while their owner is not here.
int read_draft_lists(SceneIn& in, BFS* stream) {
  const std::uint16_t largest = in.u16();
  if (largest == 0) return in.ok() ? 1 : 0;
  if (scene_file_seams.draft_read) return in.ok() && scene_file_seams.draft_read(stream, largest);
  // Without a draft reader both list counts must be 0. The first one that is not refuses the load
  // and names its section, since the entries cannot be stepped over here.
  for (int section : {SCENE_SECTION_FONTS, SCENE_SECTION_TEXT_BLOCKS})
    if (in.u16() != 0) return in.ok() ? scene_read_refuse(section) : 0;
  return in.ok() ? 1 : 0;
}

}  // namespace scene_read_old_detail

// Definitions come before sets because the pairs of a set refer to numbers that the definitions
// and values have just been given.
int scene_read_old_attr_data(BFS* stream, int code) {
  using namespace scene_read_old_detail;
  SceneIn in(stream);
  if (!read_definitions(in, code) || !read_sets(in)) return 0;
  return code == 13621 ? read_draft_lists(in, stream) : 1;
}

namespace scene_read_old_detail {

// The u16 count and the old contour records of one shape.
int shape_from_contours(BFS* stream, BREP_STREAM* e, SCENE_POOL_REPORT* report) {
  // Reads each contour into a temporary CNTR and puts it into one piece stream, then hands the
  // chunks of that stream to e. On failure the stream is freed here and e is left without chunks,
  // so the caller has nothing to clean up.
  SceneIn in(stream);
  const std::uint16_t pieces = in.u16();
  if (!in.room(pieces, 12)) return 0;
  BSTREAM s{};
  for (int i = 0; i < pieces; ++i) {
    CNTR* r = nullptr;
    const int ok = scene_read_contour_record(stream, &r, report, scene_file_state.scene_reader.code, 1) &&
                   cntr_stream_put(&s, r, r->type == CNTR_TYPE_WIRE ? 1 : 0);
    // Freed on success and failure alike, before the result is looked at, so an early return does
    // not leak the contour.
    cntr_free(&r);
    if (!ok) {
      bstream_free(&s);
      return 0;
    }
  }
  e->pieces = static_cast<std::int16_t>(pieces);
  e->chunks = s.chunks;
  return 1;
}

// Appended, never put into a free slot: file numbers count from the base.
int append_shape(BREP_STREAM* e, std::int32_t* index) {
  // This first reference belongs to the load. It keeps a shape alive until the objects have taken
  // theirs, and scene_read_old_body gives it up at the end. If appending fails, the shape's memory
  // stays with the caller.
  e->refs = 1;
  if (!solid_state.brep_streams.element_size && !barr_init(&solid_state.brep_streams, sizeof(BREP_STREAM))) return 0;
  if (!barr_append(&solid_state.brep_streams, e)) return 0;
  *index = solid_state.brep_streams.count - 1;
  return 1;
}

}  // namespace scene_read_old_detail

int scene_read_old_pool(BFS* stream) {
  using namespace scene_read_old_detail;
  SceneIn in(stream);
  const int code = scene_file_state.scene_reader.code;
  const std::uint32_t count = in.u32();
  // A shape takes at least 2 bytes, its kind or its piece count.
  if (!in.room(count, 2)) return 0;
  SCENE_POOL_REPORT report;
  for (std::uint32_t i = 0; i < count; ++i) {
    BREP_STREAM e{};
    // Files before 13617 store no kind; 0 sends them to the contour reader. A kind other than 0
    // means the shape is a blob.
    e.kind = code >= 13617 ? static_cast<std::int16_t>(in.u16()) : 0;
    if (!in.ok()) return 0;
    report.edge_reported = 0;
    if (e.kind != 0) {
      std::uint8_t* blob = nullptr;
      if (!scene_read_blob(stream, &blob) || !scene_pool_shape_from_blob(&e, blob, 1)) return 0;
    } else if (!shape_from_contours(stream, &e, &report)) {
      return 0;
    }
    std::int32_t index = 0;
    // The file order must be kept: shape k of the file has to land at pool_base + k, where
    // read_old_brep looks for it.
    if (!append_shape(&e, &index)) return 0;
  }
  return 1;
}

namespace scene_read_old_detail {

int read_member_list(ENT_HEADER* owner, BFS* stream) {
  SceneIn in(stream);
  const std::uint16_t count = in.u16();
  return in.ok() && scene_read_members(owner, stream, count) ? 3 : 0;
}

int read_old_path(ENT_HEADER* e, BFS* stream, int version) {
  auto* d = ent_data_as<PATH_DATA>(e);
  SceneIn in(stream);
  in.matrix(&d->placement).box(d->box);
  if (version >= 13621) d->path_flags = in.u8();
  // read_member_list starts its own SceneIn, whose ok() begins true, so a failure in this one has
  // to be checked before handing over. The kind is converted last, when flags and members are in
  // place.
  if (!in.ok() || !read_member_list(e, stream)) return 0;
  scene_convert_old_kind(e, version);
  return 3;
}

int read_old_group(ENT_HEADER* e, BFS* stream, int) {
  auto* d = ent_data_as<GROUP_DATA>(e);
  SceneIn in(stream);
  in.matrix(&d->placement).box(d->box);
  return in.ok() ? read_member_list(e, stream) : 0;
}

int read_old_frame(ENT_HEADER* e, BFS* stream, int version) { return scene_read_frame_items(e, stream, version, 1); }

// Reads the counts first, checks them against the size limits and the record, and only then
// allocates. Versions before 13621 have 4 bytes to skip and no third field, so value stays 0 and
// becomes their degree.
int read_old_spline(ENT_HEADER* e, BFS* stream, int version) {
  auto* d = ent_data_as<SPLINE_DATA>(e);
  SceneIn in(stream);
  d->kind = static_cast<std::int16_t>(in.u16());
  std::uint32_t n, m, value = 0;
  if (version >= 13621) {
    n = in.u16();
    m = in.u16();
    value = in.u16();
  } else {
    in.skip(4);
    n = in.u16();
    m = in.u16();
  }
  if (!in.ok()) return 0;
  const std::uint32_t stored = n;
  if (n == 2) n = 3;  // two stored points get their midpoint between them
  // Each array must stay within 65535 bytes, which allows 2730 points (65520 bytes) and 2520
  // extras (65520 bytes). Both counts then fit the 16-bit fields they are stored in.
  if (24ull * n > 65535 || 26ull * m > 65535) {
    err_report_read_failure(12);
    return 0;
  }
  // Counts the stored points, not the raised n, as the midpoint is not in the file. An extra is 26
  // bytes: a point of 24 and a u16 index.
  if (!in.room(24ull * stored + 26ull * m)) return 0;
  if (n) d->points = static_cast<D_POINT*>(VMalloc(static_cast<std::int32_t>(n * sizeof(D_POINT))));
  d->point_count = static_cast<std::int16_t>(n);
  for (std::uint32_t i = 0; i < stored; ++i) in.point(&d->points[i]);
  // The end point moves to slot 2 before slot 1 is overwritten. Stored points (0,0,0) and (4,2,0)
  // become (0,0,0), (2,1,0), (4,2,0).
  if (stored == 2) {
    d->points[2] = d->points[1];
    d->points[1] = D_POINT{(d->points[0].x + d->points[2].x) / 2, (d->points[0].y + d->points[2].y) / 2,
                           (d->points[0].z + d->points[2].z) / 2};
  }
  // Extras are kept only from 13621 on and with bit 0 of kind clear.
  if (version >= 13621 && !(d->kind & 1)) {
    d->extra = m ? static_cast<SPLINE_EXTRA*>(VMalloc(static_cast<std::int32_t>(m * sizeof(SPLINE_EXTRA)))) : nullptr;
    d->extra_count = static_cast<std::int16_t>(m);
    for (std::uint32_t i = 0; i < m; ++i) {
      in.point(&d->extra[i].v);
      d->extra[i].index = static_cast<std::int16_t>(in.u16());
    }
    d->degree = static_cast<std::int16_t>(value);
  } else {
    // The extras are not kept but must still be passed over: before 13620 a record has no length,
    // and the next object starts right after them.
    in.skip(26ull * m);
    if (version >= 13621) {
      d->extra_count = 0;
      d->degree = 2;
      // Bit 0 is exchanged for SPL_DATA_KIND, so these splines pass the kind check below, with
      // degree 2 unless the point count lowers it.
      d->kind = static_cast<std::int16_t>((d->kind & ~1) | SPL_DATA_KIND);
    } else {
      d->degree = static_cast<std::int16_t>(value);
    }
  }
  if (!in.ok()) return 0;
  // The degree is at most two less than the point count: 5 points allow 3, and 3 points allow 1.
  if (d->degree > static_cast<int>(n) - 2) d->degree = static_cast<std::int16_t>(n - 2);
  if (n < 3 || !(d->kind & SPL_DATA_KIND)) {
    err_report_read_failure(kDamaged);
    return 0;
  }
  return 1;
}

// A shape the object made: appended with the load's reference and the object's.
int own_shape(BREP_DATA* d, BREP_STREAM* shape) {
  std::int32_t index = -1;
  // When the table did not take the shape, its extra data and chunks still belong to this
  // function. The chunks are wrapped in a BSTREAM only so that bstream_free can release them.
  if (!append_shape(shape, &index)) {
    if (shape->extra) VFree(shape->extra);
    BSTREAM pieces{};
    pieces.chunks = shape->chunks;
    bstream_free(&pieces);
    return 0;
  }
  brep_stream_add_ref(index);
  d->stream = index;
  return 1;
}

// The shape comes from one of three places: the object's own blob (before 13617, kind not 0), the
// pool by number (from 13616 on), or contours stored in the object (13614 and 13615).
int read_old_brep(ENT_HEADER* e, BFS* stream, int version) {
  auto* d = ent_data_as<BREP_DATA>(e);
  SceneIn in(stream);
  in.matrix(&d->xform);
  d->open = static_cast<std::int16_t>(in.u16());
  const std::int16_t kind = version < 13617 ? static_cast<std::int16_t>(in.u16()) : 0;
  d->next_id = static_cast<std::int16_t>(in.u16());
  in.box(d->box);
  if (!in.ok()) return 0;
  BREP_STREAM shape{};
  if (kind != 0) {
    // The shape is the object's own blob.
    shape.kind = kind;
    std::uint8_t* blob = e->blob;
    // The blob is detached before it is passed on, so that neither scene_finish_blob nor
    // obj_destroy meets it again through the object.
    e->blob = nullptr;
    return scene_pool_shape_from_blob(&shape, blob, 1) ? own_shape(d, &shape) : 0;
  }
  if (version >= 13616) {
    // Held in 64 bits because a u32 plus the pool base can pass INT32_MAX. With 120 shapes present
    // before the load, file number 5 means shape 125.
    std::int64_t number = in.u32();
    // These files have no record length, so the 2 unused bytes must be consumed here or the next
    // object would be read from the wrong place.
    if (version < 13619) in.skip(2);
    if (!in.ok()) return 0;
    number += scene_file_state.scene_reader.pool_base;
    if (number > INT32_MAX || !brep_stream_add_ref(static_cast<std::int32_t>(number))) {
      err_report_read_failure(kDamaged);
      return 0;
    }
    d->stream = static_cast<std::int32_t>(number);
    return 1;
  }
  // 13614 and 13615: the object's own contours make a new shape.
  SCENE_POOL_REPORT report;
  return shape_from_contours(stream, &shape, &report) ? own_shape(d, &shape) : 0;
}

template <typename F>
void put(int type, F fn) {
  omod_set_cell(omod_ops.omod_op_read_old, type, omod_cell(fn));
}

}  // namespace scene_read_old_detail

// The simple types share the current reader, whose cells are copied at this moment, so the
// omod_op_read cells must be set before this is called. A type without an old cell is refused by
// scene_read_old_object.
int scene_provide_old_read_cells() {
  using namespace scene_read_old_detail;
  for (int t : {OT_POINT, OT_LINE, OT_CIRCLE, OT_ARC, OT_TEXT, OT_INSERT})
    put(t, omod_handler<OmodReadFn>(omod_method(t, omod_ops.omod_op_read)));
  put(OT_PATH, &read_old_path);
  put(OT_GROUP, &read_old_group);
  put(OT_FRAME, &read_old_frame);
  put(OT_SPLINE, &read_old_spline);
  put(OT_BREP, &read_old_brep);
  return 1;
}

// Reads the common fields, the extension data and the blob, then lets the type's old read cell
// take the rest. *object is set only on full success; on failure it stays null and the partly read
// object is destroyed here.
int scene_read_old_object(BFS* stream, ENT_HEADER** object) {
  *object = nullptr;
  const int code = scene_file_state.scene_reader.code;
  SceneIn in(stream);
  const std::uint16_t file_code = in.u16();
  const std::uint32_t length = code >= 13620 ? in.u32() : 0;
  if (!in.ok()) return 0;
  const int type = omod_type_by_code(file_code);
  if (type < 0 || !omod_method(type, omod_ops.omod_op_read_old)) {
    err_report_read_failure(2);
    return 0;
  }
  if (code >= 13620 && !in.room(length)) return 0;
  // The end is counted from the byte after the length field. 0 stands for a file without lengths,
  // where the object ends wherever its reader stops.
  const std::uint64_t end = code >= 13620 ? static_cast<std::uint64_t>(bfs_tell(stream)) + length : 0;
  ENT_HEADER* e = obj_alloc(type);
  if (!e) return 0;
  scene_prepare_read_object(e);
  int r;
  {
    // With no end of its own the record passes the current limit back in, which leaves that limit
    // as it is.
    const SceneReadBound bound(end ? end : scene_file_state.scene_reader.limit);
    e->owner = scene_file_state.scene_read_parent;
    const std::uint8_t layer = in.u8();
    e->layer = layer == LAYER_NONE ? LAYER_NONE : scene_map_layer(layer);
    e->colour = in.u8();
    // Values up to 15 are kept and higher ones move down by 32 in 8 bits: 40 becomes 8 and 255
    // becomes 223.
    if (e->colour > 15) e->colour = static_cast<std::uint8_t>(e->colour - 32);
    scene_substitute_defaults(e);
    e->flags2 = static_cast<std::uint16_t>(in.u16() & ~(ENT2_SELECTED | ENT2_MARKER));
    e->flags = in.u16();
    if (code >= 13619) scene_attach_read_set(e, in.u32());
    // The blob has to be read before the type's cell runs, because read_old_brep may build its
    // shape from it.
    r = in.ok() && ext_read(stream, e, code, 1) && scene_read_blob(stream, &e->blob);
    if (r) r = scene_call_read_op(e, stream, omod_ops.omod_op_read_old, code);
    if (r) scene_finish_blob(e);
    // Bytes the type's reader left over are skipped, so the next record starts where the length
    // says. The check after the block then demands exactly that position.
    if (r && end && bfs_tell(stream) < end) r = SceneIn(stream).skip(end - bfs_tell(stream)).ok() ? 1 : 0;
  }
  if (!r || (end && bfs_tell(stream) != end)) {
    obj_destroy(e, nullptr);
    return 0;
  }
  *object = e;
  return 1;
}

namespace scene_read_old_detail {

constexpr int kOldBlockName = 13;
constexpr int kUserBreak = 13003;

// On failure the members read so far stay in d->members, and the caller destroys them.
int read_members_into(BFS* stream, BLOCK_DEF* d, std::uint32_t count) {
  SceneIn in(stream);
  if (!in.room(count, 10)) return 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    ENT_HEADER* e = nullptr;
    if (!scene_read_old_object(stream, &e)) return 0;
    lst_append_in_slot(0, &d->members, e);
  }
  return 1;
}

}  // namespace scene_read_old_detail

int scene_read_old_block_def(BFS* stream) {
  using namespace scene_read_old_detail;
  const int code = scene_file_state.scene_reader.code;
  SceneIn in(stream);
  BLOCK_DEF d{};
  double box[6];
  std::uint32_t members = 0;
  if (code == 13614) {
    char name[256];
    in.bytes(256, name);
    name[255] = 0;
    // Copies all 256 bytes, so d.name must be at least that large.
    std::memcpy(d.name, name, sizeof name);
    in.f64s(box, 6);
    members = in.u32();
  } else {
    in.bytes(kOldBlockName, d.name);
    // The name field is 13 bytes, 12 characters and a zero; the zero is forced in case the file
    // lacks it.
    d.name[kOldBlockName - 1] = 0;
    in.u16();  // the use count: the Inserts count their uses as they are read
    in.f64s(box, 6);
    in.u8();
    members = in.u32();
    if (code >= 13619) {
      const std::uint32_t set = scene_map_shared(in.u32());
      d.attr_set = static_cast<std::int32_t>(set);
    } else {
      in.skip(2);
    }
    in.u32();  // the end offset: the members are read to it
  }
  if (!in.ok()) return 0;
  if (scene_file_state.scene_reader.dos) scene_dos_text(d.name);
  d.extents[0] = D_POINT{box[0], box[1], box[2]};
  d.extents[1] = D_POINT{box[3], box[4], box[5]};
  d.state = BLOCK_IN_USE;
  // The definition stays a local until its members are complete, so a failed one does not enter
  // the block table and only its member list needs destroying.
  if (!read_members_into(stream, &d, members)) {
    obj_destroy_list(&d.members);
    return 0;
  }
  if (!scene_state.block_table.element_size) barr_init(&scene_state.block_table, sizeof(BLOCK_DEF));
  if (!barr_append(&scene_state.block_table, &d)) {
    obj_destroy_list(&d.members);
    return 0;
  }
  // The set gains its reference only once the definition is in the table, so the failure paths
  // above have none to give back.
  if (d.attr_set) attr_add_ref(d.attr_set, 1);
  return 1;
}

int scene_read_old_block_defs(BFS* stream) {
  SceneIn in(stream);
  const std::uint32_t count = scene_file_state.scene_reader.code == 13614 ? in.u16() : in.u32();
  // The smallest definition is 308 bytes in 13614 and 74 after it. From 13619 on a 4-byte set
  // number replaces the 2 skipped bytes, so 74 is a lower bound there.
  if (!in.room(count, scene_file_state.scene_reader.code == 13614 ? 256 + 48 + 4 : 13 + 2 + 48 + 1 + 4 + 2 + 4))
    return 0;
  SceneProgress progress("Load (1/2)", static_cast<std::int32_t>(count));
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!scene_read_old_block_def(stream)) return 0;
    progress.step(static_cast<std::int32_t>(i + 1));
  }
  return 1;
}

namespace scene_read_old_detail {

// The user's break (the progress seam's, or the latch an interrupt sets)
// stops the load.
bool stopped() {
  if (!geo_user_break() && !plat::user_break_take()) return false;
  msg_show(kUserBreak, nullptr, 0);
  return true;
}

int read_objects(BFS* stream, ENT_LIST* list, int slot, std::int32_t* count) {
  SceneIn in(stream);
  const std::uint32_t n = in.u32();
  if (!in.room(n, 10)) return 0;
  SceneProgress progress("Load (2/2)", static_cast<std::int32_t>(n));
  for (std::uint32_t i = 0; i < n; ++i) {
    // A break counts as a failed read: the 0 travels up to scene_read_old_body, which removes what
    // was loaded.
    if (stopped()) return 0;
    ENT_HEADER* e = nullptr;
    if (!scene_read_old_object(stream, &e)) return 0;
    lst_append_in_slot(slot, list, e);
    ++*count;
    progress.step(static_cast<std::int32_t>(i + 1));
  }
  return 1;
}

// The parts are read in the order they depend on each other: attribute data, shapes, block
// definitions, then objects. Parts that a version lacks are not looked for: no attribute data
// before 13619, no pool before 13616.
int read_body(BFS* stream, ENT_LIST* list, int slot, std::int32_t* count, std::int32_t code, SCENE_INFO* info) {
  SceneIn in(stream);
  if (code < SCENE_CODE_OLDEST) {
    err_report_read_failure(4);
    return 0;
  }
  if (code >= 13620) {
    scene_file_state.scene_reader.writer_version[0] = in.u16();
    scene_file_state.scene_reader.writer_version[1] = in.u16();
    if (!in.ok()) return 0;
    if (info) {
      info->format_code = static_cast<std::uint8_t>(code - SCENE_CODE_OLDEST);
      info->program_version[0] = static_cast<std::uint8_t>(scene_file_state.scene_reader.writer_version[0]);
      info->program_version[1] = static_cast<std::uint8_t>(scene_file_state.scene_reader.writer_version[1]);
    }
  }
  if (code >= 13619 && !scene_read_old_attr_data(stream, code)) return 0;
  if (code >= 13616 && !scene_read_old_pool(stream)) return 0;
  return scene_read_old_block_defs(stream) && read_objects(stream, list, slot, count);
}

}  // namespace scene_read_old_detail

// On failure the objects, block definitions and shapes this load added are taken out again and
// *count is 0.
int scene_read_old_body(BFS* stream, ENT_LIST* list, int slot, std::int32_t* count, std::int32_t code,
                        SCENE_INFO* info) {
  *count = 0;
  SCENE_READER_STATE& r = scene_file_state.scene_reader;
  r.code = code;
  r.mapping = 1;
  r.shared.clear();
  // Both bases are taken before anything is read. They turn file numbers into table positions and
  // mark where the undo below begins.
  r.pool_base = solid_state.brep_streams.count;
  r.block_base = scene_state.block_table.count;
  // Null when the list was empty; the undo then starts at the list's first object instead of after
  // this one.
  ENT_HEADER* const last = list->last;
  // The outer value is saved and put back, not cleared, so a load running inside another leaves
  // the outer one's flag intact.
  const int outer_old = scene_file_state.scene_reading_old;
  scene_file_state.scene_reading_old = 1;
  scene_file_state.scene_default_report = 0;
  const int ok = scene_read_old_detail::read_body(stream, list, slot, count, code, info);
  scene_file_state.scene_reading_old = outer_old;
  if (scene_file_seams.draft_read_end) scene_file_seams.draft_read_end();
  r.shared.clear();
  if (!ok) {
    // Objects go first, since they hold references to shapes, then the block definitions with
    // their members, and the shapes last. The next link is fetched before the object is unlinked
    // and destroyed.
    for (ENT_HEADER* e = last ? last->links[slot].next : list->first; e;) {
      ENT_HEADER* next = e->links[slot].next;
      lst_remove_in_slot(slot, list, e);
      obj_destroy(e, nullptr);
      e = next;
    }
    *count = 0;
    blockdef_free_from(r.block_base);
    brep_stream_free_from(r.pool_base);
    return 0;
  }
  // The shapes give up the reference they were made with: their objects hold them now.
  for (std::int32_t i = r.pool_base; i < solid_state.brep_streams.count; ++i) brep_stream_release(i);
  return 1;
}
