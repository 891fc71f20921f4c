// Object records: the common header of every scene object, the core types'
// write operations (the method table's write row) and default substitution.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/containers/bstream.h"
#include "core/msg/kerr.h"
#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_model.h"
#include "geom/model/o_panel.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "platform/text/numfmt.h"
#include "scene/file/scene_body.h"
#include "scene/file/scene_file_seams.h"
#include "scene/file/scene_write_io.h"

// Writes scene objects as records: a common header, what ext_write adds, a blob, then the type's
// own data, with the length filled in once the end is known. scene_file_install registers a
// provider that puts the type writers in the method table, and scene_write_object looks one up by
// the object's type. Writers of types with members call scene_write_object again, so a record
// holds its members' records whole. scene_file_state decides whether references go out as file
// numbers or as the scene's own. Substituting defaults changes the object itself and leaves bits
// in scene_default_report.
void scene_substitute_defaults(ENT_HEADER* e) {
  if (typeset_test(&omod_table.trait_sets[0], e->type)) return;  // exempt: property flag 1
  const ENT_DEFAULTS& d = scene_state.ent_defaults;
  // A field is replaced when it is unset and the default is set, so each bit stands for a real
  // change. The bits are ORed in and not cleared here, so they add up over objects: colour (1) and
  // line type (4) give 5.
  if (e->colour == COLOUR_BY_LAYER && d.colour != COLOUR_BY_LAYER) {
    e->colour = d.colour;
    scene_file_state.scene_default_report |= 1;
  }
  if (e->layer == LAYER_NONE && d.layer != LAYER_NONE) {
    e->layer = d.layer;
    scene_file_state.scene_default_report |= 2;
  }
  if (e->line_type == LAYER_NONE && d.line_type != LAYER_NONE) {
    e->line_type = d.line_type;
    scene_file_state.scene_default_report |= 4;
  }
  if (e->line_scale == 0.0f && d.line_scale != 0.0) {
    e->line_scale = static_cast<float>(d.line_scale);
    scene_file_state.scene_default_report |= 8;
  }
}

namespace scene_records_detail {

// Tells the reader that EXT_REC120_SIZE bytes stand between the flags and the set number.
constexpr std::uint32_t kExtraRecordFlag = 0x800;
constexpr std::uint32_t kArrayLimit = 65535;

int write_doubles(ENT_HEADER* e, BFS* stream) {
  // The type's size in the table gives the number of doubles: 24 bytes make 3. The data must
  // therefore be doubles and nothing else.
  const int size = omod_table.sizes[e->type];
  return SceneOut(stream).f64s(static_cast<const double*>(ent_data(e)), size / 8).ok() ? 1 : 0;
}

int write_light(ENT_HEADER* e, BFS* stream) {
  return SceneOut(stream).bytes(sizeof(LIGHT_DATA), ent_data(e)).ok() ? 1 : 0;
}

// The data record with its two draft references (at a and b) made 0: there
// are no draft entries to number them by.
int write_without_refs(ENT_HEADER* e, BFS* stream, int size, int a, int b) {
  // The references are cleared in a copy, so the object in the scene keeps its own. Both a + 4 and
  // b + 4 must lie within size.
  std::string data(static_cast<const char*>(ent_data(e)), static_cast<std::size_t>(size));
  std::memset(data.data() + a, 0, 4);
  std::memset(data.data() + b, 0, 4);
  return SceneOut(stream).bytes(static_cast<std::uint32_t>(size), data.data()).ok() ? 1 : 0;
}
int write_text(ENT_HEADER* e, BFS* stream) {
  // A seam, when set, takes over the whole data part; clearing the references is the fallback. The
  // dimension and note writers choose the same way.
  if (scene_file_seams.write_text) return scene_file_seams.write_text(e, stream);
  return write_without_refs(e, stream, sizeof(TEXT_DATA), 217, 221);
}
int write_dim(ENT_HEADER* e, BFS* stream) {
  if (scene_file_seams.write_dim) return scene_file_seams.write_dim(e, stream);
  return write_without_refs(e, stream, sizeof(DIM_DATA), 2, 6);
}
int write_note(ENT_HEADER* e, BFS* stream) {
  if (scene_file_seams.write_note) return scene_file_seams.write_note(e, stream);
  return write_without_refs(e, stream, sizeof(NOTE_DATA), 275, 279);
}

int write_members(SceneOut& out, ENT_HEADER* e) {
  const ENT_LIST* members = omod_member_list(e);
  out.u32(static_cast<std::uint32_t>(members->count));
  // The count above comes from the list's own field and not from this walk, so it must match the
  // chain of links. A member that is itself a group comes back here through scene_write_object,
  // and one failed member fails the whole record.
  for (ENT_HEADER* c = members->first; c && out.ok(); c = c->links[0].next)
    if (!scene_write_object(out.stream(), c)) out.fail();
  return out.ok() ? 1 : 0;
}

int write_path(ENT_HEADER* e, BFS* stream) {
  const auto* d = ent_data_as<PATH_DATA>(e);
  SceneOut out(stream);
  out.matrix(d->placement).box(d->box).u8(d->path_flags);
  return write_members(out, e);
}

int write_group(ENT_HEADER* e, BFS* stream) {
  const auto* d = ent_data_as<GROUP_DATA>(e);
  SceneOut out(stream);
  out.matrix(d->placement).box(d->box);
  return write_members(out, e);
}

// A shape reference as written: an item of the panel value store becomes
// its length with bit 31, and its bytes go into `run`, to follow the
// structure that holds the reference. An item that cannot be had fails (an
// error naming the panel's part).
int panel_ref_out(const std::uint8_t* at, int part, int index, std::uint8_t out[4], std::string* run) {
  const std::uint32_t r = panel_ref_get(at);
  // A negative value means no shape, as 0 does; on file bit 31 would announce a run.
  panel_ref_set(out, r & PANEL_REF_RUN ? 0 : r);
  run->clear();
  // Plain references leave here with an empty run, so the caller can write the run without asking
  // which kind it had.
  if (!panel_ref_is_item(r)) return 1;
  std::int32_t length = 0;
  if (!vstore_length(panel_values(), static_cast<std::int32_t>(r), &length) || length <= 0 ||
      static_cast<std::uint32_t>(length) >= PANEL_REF_TABLE) {
    scene_report_panel_ref(SCENE_PANEL_NO_ITEM, part, index, r, 0);
    return 0;
  }
  run->resize(static_cast<std::size_t>(length));
  vstore_read(panel_values(), static_cast<std::int32_t>(r), run->data());
  // An item of 40 bytes is written as 0x80000028 and followed by its 40 bytes. The store's item
  // number does not reach the file.
  panel_ref_set(out, static_cast<std::uint32_t>(length) | PANEL_REF_RUN);
  return 1;
}

// The panel's own bytes, its body member, the reference pair, then its faces
// (each with its data run) and edges; then the group part.
int write_panel(ENT_HEADER* e, BFS* stream) {
  const auto* d = ent_data_as<PANEL_DATA>(e);
  SceneOut out(stream);
  // The word after the first 8 bytes is 1 when a body record follows and 0 when the reference pair
  // comes next.
  out.bytes(8, d->panel).u32(d->body ? 1 : 0);
  if (d->body && out.ok() && !scene_write_object(stream, d->body)) out.fail();
  std::uint8_t pair[8];
  std::string run;
  std::memcpy(pair, d->panel + 8, 4);
  // On failure part of the panel is already in the stream. The 0 returned makes scene_write_object
  // fail the record, so its length is not patched.
  if (!panel_ref_out(d->panel + PANEL_REF_AT, SCENE_PANEL_PART_SHAPE, 0, pair + 4, &run)) return 0;
  out.bytes(8, pair).bytes(static_cast<std::uint32_t>(run.size()), run.data());
  // A null array counts as empty whatever its count field says, which keeps the written counts
  // equal to what follows.
  const std::int32_t faces = d->faces ? d->face_count : 0;
  const std::int32_t edges = d->edges ? d->edge_count : 0;
  out.u32(static_cast<std::uint32_t>(faces)).u32(static_cast<std::uint32_t>(edges));
  for (std::int32_t i = 0; i < faces && out.ok(); ++i) {
    // The reference is rewritten in a copy; changing d->faces[i] would replace the scene's item
    // number with a length. Reports number faces from 1, hence i + 1.
    PANEL_FACE face = d->faces[i];
    if (!panel_ref_out(d->faces[i].bytes + PANEL_FACE_REF_AT, SCENE_PANEL_PART_FACE, i + 1,
                       face.bytes + PANEL_FACE_REF_AT, &run))
      return 0;
    out.bytes(sizeof face.bytes, face.bytes).bytes(static_cast<std::uint32_t>(run.size()), run.data());
  }
  for (std::int32_t i = 0; i < edges && out.ok(); ++i) out.bytes(PANEL_EDGE_FILE_SIZE, d->edges[i].bytes);
  out.matrix(d->placement).box(d->box);
  return write_members(out, e);
}

int write_brep(ENT_HEADER* e, BFS* stream) {
  const auto* d = ent_data_as<BREP_DATA>(e);
  // Within a scene body a shape is named by its number in the file's pool; elsewhere the scene's
  // own stream number is written. write_insert does the same for blocks.
  const std::int32_t shape = scene_file_state.scene_writing_body ? scene_shape_number(d->stream) : d->stream;
  SceneOut out(stream);
  out.matrix(d->xform).u16(static_cast<std::uint16_t>(d->open)).u16(static_cast<std::uint16_t>(d->next_id));
  return out.box(d->box).u32(static_cast<std::uint32_t>(shape)).ok() ? 1 : 0;
}

int write_insert(ENT_HEADER* e, BFS* stream) {
  const auto* d = ent_data_as<INSERT_DATA>(e);
  const std::int32_t block = scene_file_state.scene_writing_body ? scene_block_number(d->block) : d->block;
  SceneOut out(stream);
  return out.matrix(d->placement).box(d->box).u32(static_cast<std::uint32_t>(block)).ok() ? 1 : 0;
}

int write_spline(ENT_HEADER* e, BFS* stream) {
  const auto* d = ent_data_as<SPLINE_DATA>(e);
  const int n = d->points ? std::max<int>(d->point_count, 0) : 0;
  const int m = d->extra ? std::max<int>(d->extra_count, 0) : 0;
  const int k = d->knots ? std::max<int>(d->knot_count, 0) : 0;
  // Each array is held to 65535 bytes on its own: at most 2730 points (65520 bytes), 2520 extras
  // (65520) and 8191 knots (65528). The test comes before any output, so a refused spline adds no
  // data of its own.
  if (24u * n > kArrayLimit || 26u * m > kArrayLimit || 8u * k > kArrayLimit) {
    err_report_read_failure(12);
    return 0;
  }
  SceneOut out(stream);
  ScenePack<10> head;
  // Five 16-bit fields fill the 10 bytes of the pack; another field needs a larger pack.
  head.u16(static_cast<std::uint16_t>(d->kind)).u16(n).u16(m).u16(k).u16(static_cast<std::uint16_t>(d->degree));
  head.to(out);
  scene_put_runs<24>(out, static_cast<std::uint32_t>(n), [d](auto& run, std::uint32_t i) {
    run.f64(d->points[i].x).f64(d->points[i].y).f64(d->points[i].z);
  });
  // Each extra takes 26 bytes: three doubles and a 16-bit index.
  scene_put_runs<26>(out, static_cast<std::uint32_t>(m), [d](auto& run, std::uint32_t i) {
    const SPLINE_EXTRA& x = d->extra[i];
    run.f64(x.v.x).f64(x.v.y).f64(x.v.z).u16(static_cast<std::uint16_t>(x.index));
  });
  out.f64s(d->knots, k);
  return out.ok() ? 1 : 0;
}

int write_polyline(ENT_HEADER* e, BFS* stream) {
  const auto* d = ent_data_as<CONTOUR>(e);
  const std::uint32_t a = d->points ? static_cast<std::uint32_t>(std::max(d->point_count, 0)) : 0;
  const std::uint32_t b = d->starts ? static_cast<std::uint32_t>(std::max(d->contour_count, 0)) : 0;
  // Here the two arrays share one limit, and the sum is made in 64 bits so that large counts
  // cannot wrap past the test. It uses the size of CNT_PT in memory, not the 31 bytes a point
  // takes on file.
  if (static_cast<std::uint64_t>(a) * sizeof(CNT_PT) + static_cast<std::uint64_t>(b) * 4 > kArrayLimit) {
    err_report_read_failure(12);
    return 0;
  }
  SceneOut out(stream);
  out.matrix(d->placement).u16(d->flags).u32(a).u32(b);
  scene_put_runs<31>(out, a, [d](auto& run, std::uint32_t i) {
    const CNT_PT& p = d->points[i];
    run.f64(p.x).f64(p.y).f64(p.value).u16(p.flags).u32(p.tag).u8(p.attribute);
  });
  for (std::uint32_t i = 0; i < b; ++i) out.u32(static_cast<std::uint32_t>(d->starts[i]));
  return out.ok() ? 1 : 0;
}

// The items of a Frame: each item's head in the file's order, then its data.
int write_frame(ENT_HEADER* e, BFS* stream) {
  const auto* d = ent_data_as<FRAME_DATA>(e);
  // In memory an item's head is 12 bytes: kind at 0, value at 4, a byte at 6, width at 7 and a
  // byte at 11. On file it takes 10, as the kind is cut to 16 bits.
  constexpr std::int32_t kHead = 12;
  std::string items;
  std::uint32_t count = 0;
  if (d->items.chunks.first && d->items.total > 0) {
    items.resize(static_cast<std::size_t>(d->items.total));
    // Reading starts just past the first chunk's own header and gathers all the items into one
    // block, so an item may span chunks.
    if (!bstream_read_at(BSTREAM_POS{d->items.chunks.first, static_cast<std::uint16_t>(BSTREAM_HEAD)},
                         d->items.total, items.data()))
      return 0;
  }
  SceneOut body(stream);
  std::string records;
  for (std::size_t at = 0; at + kHead <= items.size();) {
    const auto* h = reinterpret_cast<const std::uint8_t*>(items.data() + at);
    std::int32_t kind;
    std::int16_t value;
    float width;
    // The fields are copied out because they need not be aligned; the width starts at offset 7.
    std::memcpy(&kind, h, 4);
    std::memcpy(&value, h + 4, 2);
    std::memcpy(&width, h + 7, 4);
    const std::int32_t size =
        std::min<std::int32_t>(omod_type_data_size_of_code(kind), BSTREAM_RECORD_PAYLOAD - 1);
    // An item whose data would run past the end stops the walk; the items before it are still
    // written and counted.
    if (at + kHead + size > items.size()) break;
    const std::uint8_t bytes[5] = {static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(kind >> 8),
                                   static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8), h[6]};
    std::uint32_t w;
    std::memcpy(&w, &width, 4);
    records.append(reinterpret_cast<const char*>(bytes), 5);
    // Low byte first, whatever the machine's order: a width of 1.0 (0x3F800000) becomes 00 00 80
    // 3F.
    for (int i = 0; i < 4; ++i) records += static_cast<char>(w >> (8 * i));
    records += static_cast<char>(h[11]);
    records.append(items.data() + at + kHead, static_cast<std::size_t>(size));
    at += kHead + size;
    ++count;
  }
  // The count goes before the items but is known only after the walk, which is why the records are
  // gathered first.
  body.matrix(d->placement).box(d->box).zeros(22).u16(count);
  body.bytes(static_cast<std::uint32_t>(records.size()), records.data());
  return body.ok() ? 1 : 0;
}

template <typename F>
void put(int type, F fn) {
  omod_set_cell(omod_ops.omod_op_write, type, omod_cell(fn));
}

int provide_write_cells() {
  // These four types share one writer, which takes its length from the type's size.
  for (int t : {OT_POINT, OT_LINE, OT_CIRCLE, OT_ARC}) put(t, &write_doubles);
  put(OT_LIGHT, &write_light);
  put(OT_TEXT, &write_text);
  put(OT_DIM, &write_dim);
  put(OT_NOTE, &write_note);
  put(OT_PATH, &write_path);
  put(OT_GROUP, &write_group);
  put(OT_PANEL, &write_panel);
  put(OT_BREP, &write_brep);
  put(OT_INSERT, &write_insert);
  put(OT_SPLINE, &write_spline);
  put(OT_POLYLINE, &write_polyline);
  put(OT_FRAME, &write_frame);
  return 1;
}

}  // namespace scene_records_detail

int scene_file_install() { return omod_add_cell_provider(&scene_records_detail::provide_write_cells); }

int scene_write_object(BFS* stream, ENT_HEADER* e) {
  using namespace scene_records_detail;
  const auto write = omod_handler<OmodWriteFn>(omod_method(e->type, omod_ops.omod_op_write));
  // A type without a write operation fails before anything is written or any default is put in.
  if (!write) return 0;
  // This must come before the header is packed, or the record would carry the unset values.
  scene_substitute_defaults(e);
  SceneOut out(stream);
  const std::uint8_t* extra = ext_get_rec120(e);
  // The bit is made from whether the extra record exists, not taken from e->flags, so a stale bit
  // cannot announce bytes that are not there.
  const std::uint32_t flags = extra ? (e->flags | kExtraRecordFlag) : (e->flags & ~kExtraRecordFlag);
  // The length follows the 16-bit type, so its place is 2 bytes past the record's start.
  const std::uint32_t length_at = out.tell() + 2;
  // 20 bytes run from the type to the flags, then come the optional extra record and 8 bytes for
  // the set and handle numbers.
  ScenePack<20 + EXT_REC120_SIZE + 8> head;
  head.u16(static_cast<std::uint32_t>(e->type)).u32(0);
  head.u8(e->layer).u8(e->colour).u8(e->line_type).f32(e->line_scale).u8(e->line_width);
  head.u16(e->flags2).u32(flags);
  if (extra) head.bytes(extra, EXT_REC120_SIZE);
  const std::uint32_t set =
      scene_file_state.scene_writing_body ? scene_set_number(e->attr_set) : static_cast<std::uint32_t>(e->attr_set);
  std::uint32_t handle = e->handle;
  // Within a body, handles are renumbered by the seam; without one they are written as 0.
  if (scene_file_state.scene_writing_body)
    handle = scene_file_seams.handle_number ? scene_file_seams.handle_number(e->handle) : 0;
  head.u32(set).u32(handle);
  head.to(out);
  if (out.ok() && !ext_write(stream, e, 1)) out.fail();
  if (out.ok() && !scene_write_blob(stream, e->blob)) out.fail();
  if (out.ok() && !write(e, stream)) out.fail();
  // The length leaves out the type and itself but takes in nested records. A record starting at
  // 100 has its length at 102 and its content from 106; ending at 206, it stores 100.
  if (out.ok()) out.patch32(length_at, out.tell() - length_at - 4);
  return out.ok() ? 1 : 0;
}

namespace scene_records_detail {

// Every node of the tree has a write operation (Inserts' blocks are written apart).
bool tree_writable(ENT_HEADER* e) {
  // Null passes because a panel may have no body.
  if (!e) return true;
  if (!omod_method(e->type, omod_ops.omod_op_write)) return false;
  // The body hangs on the panel's data and is not reached through the member list, so it is
  // checked apart.
  if (e->type == OT_PANEL && !tree_writable(ent_data_as<PANEL_DATA>(e)->body)) return false;
  if (ENT_LIST* members = omod_member_list(e))
    for (ENT_HEADER* m = members->first; m; m = m->links[0].next)
      if (!tree_writable(m)) return false;
  return true;
}

}  // namespace scene_records_detail

int obj_write_attr_data(BFS* stream, ENT_HEADER* object) {
  if (!object) return 0;
  // The whole tree is checked first, so a type without a writer deep inside is found before any
  // byte reaches the stream.
  if (!scene_records_detail::tree_writable(object)) {
    err_report_read_failure(2);
    return 0;
  }
  return scene_write_object(stream, object);
}

void scene_report_panel_ref(int field, int part, int index, std::uint32_t number, int table) {
  const std::string what = plat::c_format(txt_res_field(SCENE_TXT_PANEL_REFS, SCENE_PANEL_PART_NAMES + part), index);
  const std::string where = txt_res_field(SCENE_TXT_PANEL_REFS, SCENE_PANEL_TABLE_NAMES + (table ? 1 : 0));
  const std::string format = txt_res_field(SCENE_TXT_PANEL_REFS, field);
  // The text for a missing item takes the part's name and the number; the other texts take the
  // table's name as well. The resource texts must hold matching conversions in that order.
  if (field == SCENE_PANEL_NO_ITEM)
    msg_show(13001, plat::c_format(format.c_str(), what.c_str(), number).c_str(), 0);
  else
    msg_show(13001, plat::c_format(format.c_str(), what.c_str(), number, where.c_str()).c_str(), 0);
}
