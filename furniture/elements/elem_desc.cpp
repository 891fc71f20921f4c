/*
 * Converts furniture element descriptions between three forms: the ElemDesc record, the packed
 * blob on an object, and the built object itself. Reading unpacks the blob field by field and, for
 * a panel, adds what the blob lacks: the panel part from the group's first member and the cut
 * names from an attribute. Building goes the other way: a builder from elem_builders makes the
 * geometry, and the packed description is then attached to it. The readers and make_blob must keep
 * the same field order, since the blob carries no field names.
 */
#include "furniture/elements/elem_desc.h"

#include <cstring>
#include <string>
#include <vector>

#include "furniture/elements/blob_field.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_group.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "scene/attr/attr_defs.h"
#include "scene/objops/objops.h"

// Static storage starts every pointer as null, and ElemDescToObject checks each one before calling
// it, so a kind without a builder gives null.
ElemBuilders elem_builders;
ElemDesc CurElemDesc;

namespace {

bool get_id(BlobReader& r, ObjId* id) { return r.bytes(id->data(), static_cast<std::int32_t>(id->size())); }
void put_id(BlobWriter& w, const ObjId& id) { w.bytes(id.data(), id.size()); }

bool get_attach(BlobReader& r, ElemAttach* a) {
  return r.get(&a->flags) && get_id(r, &a->profile) && get_id(r, &a->colour) &&
         r.bytes(a->extra.data(), static_cast<std::int32_t>(a->extra.size()));
}
void put_attach(BlobWriter& w, const ElemAttach& a) {
  w.put(a.flags), put_id(w, a.profile), put_id(w, a.colour);
  w.bytes(a.extra.data(), a.extra.size());
}
bool get_end(BlobReader& r, ElemEnd* e) {
  return r.get(&e->mitre) && r.get(&e->angle) && r.bytes(e->rest.data(), static_cast<std::int32_t>(e->rest.size()));
}
void put_end(BlobWriter& w, const ElemEnd& e) {
  w.put(e.mitre), w.put(e.angle);
  w.bytes(e.rest.data(), e.rest.size());
}
template <std::size_t N>
bool get_reals(BlobReader& r, double (&v)[N]) {
  for (double& x : v)
    if (!r.get(&x)) return false;
  return true;
}
template <std::size_t N>
void put_reals(BlobWriter& w, const double (&v)[N]) {
  for (double x : v) w.put(x);
}

// Fields must be read in the order make_blob writes them. A failure leaves the block partly
// filled, and the caller then gives up the whole read.
bool read_panel_block(BlobReader& r, ElemPanelBlock* b) {
  if (!get_id(r, &b->material) || !get_reals(r, b->sizes) || !r.get(&b->panel_int)) return false;
  for (ElemSide& s : b->sides)
    if (!r.get(&s.value) || !get_attach(r, &s.attach)) return false;
  for (ElemCorner& c : b->corners)
    if (!r.get(&c.cut.type) || !get_reals(r, c.cut.v) || !get_attach(r, &c.attach)) return false;
  return true;
}

// The "CutColl" text split at "|": its first four parts, each cut to 63.
void read_cut_names(const ENT_HEADER* object, ElemPanelBlock* b) {
  // The copy below writes at most 63 characters and adds no zero after a part that long, so the
  // cleared last byte is what ends the name.
  std::memset(b->cut_names, 0, sizeof b->cut_names);
  const std::int32_t definition = blk_find_by_name("CutColl");
  if (definition <= 0) return;
  std::vector<char> value(ATTR_VALUE_MAX + 1);
  if (!obj_get_attr(definition, object, value.data())) return;
  const std::string text(value.data());
  std::size_t at = 0;
  for (int i = 0; i < ELEM_CUT_NAMES && at <= text.size(); ++i) {
    // An empty part keeps its place: "A||B" gives "A" at 0, an empty name at 1 and "B" at 2, where
    // no further bar is found and the loop ends.
    const std::size_t bar = text.find('|', at);
    const std::string part = text.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
    std::strncpy(b->cut_names[i], part.c_str(), ELEM_CUT_NAME_SIZE - 1);
    if (bar == std::string::npos) break;
    at = bar + 1;
  }
}

// The panel part from the group's first member.
bool read_panel_part(ENT_HEADER* object, ElemDesc* d, int shared) {
  if (object->type != OT_GROUP) return false;
  ENT_HEADER* first = ent_data_as<COMPOSITE_DATA>(object)->members.first;
  if (!first) return false;
  // A plain body has no panel data to read, so its part gets initial values; a nested group or a
  // panel is read into the part, and failure there fails the element.
  switch (first->type) {
    case OT_BREP:
      PanelDescInit(&d->panel_part);
      return true;
    case OT_GROUP:
      return PanelDescFromObject(first, &d->panel_part, shared) != 0;
    case OT_PANEL:
      PanelDescInit(&d->panel_part);
      return draft_from_panel(&d->panel_part.section, first, shared ? 0 : 1) != 0;
    default:
      return false;
  }
}

std::uint8_t* make_blob(const ElemDesc* d) {
  // Besides refusing unknown kinds, this keeps the index into ELEM_BLOB_LENGTHS in range and
  // leaves the balustrade as the one kind that reaches the default case.
  if (d->kind < ELEM_PANEL || d->kind > ELEM_BALUSTRADE) return nullptr;
  BlobWriter w;
  w.put(ELEM_BLOB_VERSION);
  w.put(d->kind), w.put(d->sub_kind), put_id(w, d->element), w.put(d->common_int), w.put(d->common_real);
  switch (d->kind) {
    case ELEM_PANEL: {
      const ElemPanelBlock& b = d->panel;
      put_id(w, b.material), put_reals(w, b.sizes), w.put(b.panel_int);
      for (const ElemSide& s : b.sides) w.put(s.value), put_attach(w, s.attach);
      for (const ElemCorner& c : b.corners) w.put(c.cut.type), put_reals(w, c.cut.v), put_attach(w, c.attach);
      // Four zero bytes close the panel record. read_panel_block stops before them, but they count
      // towards the 926.
      w.put(std::int32_t{0});
      break;
    }
    case ELEM_PROFILE:
    case ELEM_BENT_PROFILE:
      put_id(w, d->profile.profile), put_end(w, d->profile.start), put_end(w, d->profile.finish);
      if (d->kind == ELEM_PROFILE) w.put(d->profile.length);
      else put_reals(w, d->profile.arc);
      break;
    default:
      put_id(w, d->rail.material), put_reals(w, d->rail.dims), w.put(d->rail.run_form);
      put_end(w, d->rail.start), put_end(w, d->rail.finish);
      break;
  }
  // The size check catches a layout that drifted from the table. For a straight profile, 2 bytes
  // of version, 40 of common fields, 20 of id, two ends of 36 and 8 of length make 142. Adding a
  // field without changing the table makes packing that kind fail.
  return w.size() == ELEM_BLOB_LENGTHS[d->kind] ? w.finish() : nullptr;
}

// Attaches the packed description; on failure the object is destroyed.
ENT_HEADER* attach_or_destroy(ENT_HEADER* made, const ElemDesc* d) {
  if (!made) return nullptr;
  if (ElemDescToBlob(made, d)) return made;
  obj_destroy(made, nullptr);
  return nullptr;
}

// These are not blob offsets: the table has no version word and includes the 24 bytes of
// reference, which make_blob leaves out. So material is at 64 here but at 42 in the blob.
constexpr ElemField elem_fields[] = {
    {"kind", 0, 4},         {"sub_kind", 4, 4},     {"element", 8, 20},    {"reference", 28, 24},
    {"common_int", 52, 4},  {"common_real", 56, 8}, {"material", 64, 20},  {"sizes", 84, 32},
    {"panel_int", 116, 4},  {"sides", 120, 356},    {"corners", 476, 468},
};
constexpr ElemField panel_work_fields[] = {
    {"band_a", 378, 8}, {"band_b", 386, 8}, {"band_id", 394, 4}, {"band_colour", 398, 4}, {"band_extra", 402, 4},
};
template <std::size_t N>
const ElemField* field_at(const ElemField (&table)[N], std::int32_t offset) {
  // An offset inside a field finds that field: 90 falls in sizes, which covers 84 to 115. Offsets
  // outside the table's ranges give null.
  for (const ElemField& f : table)
    if (offset >= f.offset && offset < f.offset + f.width) return &f;
  return nullptr;
}

}  // namespace

// This asks for exactly the current version, while ElemDescFromObject also accepts lower tags.
int IsObjElemDescBlob(const ENT_HEADER* object) { return object && blob_tag(object->blob) == ELEM_BLOB_VERSION; }

// Swapping with an empty vector gives the memory back, which clear() would not promise. The other
// fields keep their values.
void ElemPanelBlockRelease(ElemPanelBlock* b) { std::vector<std::uint8_t>().swap(b->work); }

void ElemPanelBlockClear(ElemPanelBlock* b) {
  ElemPanelBlockRelease(b);
  *b = ElemPanelBlock{};
  // A cleared block differs here from a default one, whose panel_int is 0 and which
  // ElemDescFromObject starts from.
  b->panel_int = 10;
}

void ElemDescFree(ElemDesc* d) {
  if (d->kind != ELEM_PANEL) return;
  PanelDescFree(&d->panel_part);
  ElemPanelBlockRelease(&d->panel);
}

void ElemDescCopy(ElemDesc* to, const ElemDesc& from) {
  // Copying a description onto itself has to stop here, because the target's panel part is
  // released before the source's is copied.
  if (to == &from) return;
  to->kind = from.kind, to->sub_kind = from.sub_kind, to->element = from.element, to->reference = from.reference;
  to->common_int = from.common_int, to->common_real = from.common_real;
  to->panel = from.panel, to->profile = from.profile, to->rail = from.rail;
  to->editing = from.editing, to->filled = from.filled, to->ask_size = from.ask_size;
  PanelDescCopy(&to->panel_part, from.panel_part);
}

void ElemDescReset(ElemDesc* d) {
  if (d->kind != ELEM_PANEL) return;
  ElemPanelBlockClear(&d->panel);
  PanelDescFree(&d->panel_part);
}

int ElemDescFromObject(ENT_HEADER* object, ElemDesc* d, int shared) {
  // What the record held is released before its fields are overwritten, and this needs the old
  // kind, so it comes before the kind is zeroed. The record must therefore be initialised, even
  // for a first read. ask_size is left as the caller set it.
  ElemDescFree(d);
  ElemPanelBlockRelease(&d->panel);
  PanelDescFree(&d->panel_part);
  d->kind = d->sub_kind = d->common_int = d->filled = 0;
  d->element = ObjId{};
  d->reference = D_POINT{};
  d->common_real = 0;
  d->panel = ElemPanelBlock{};
  d->profile = ElemProfileBlock{};
  d->rail = ElemRailBlock{};
  d->editing = 0;
  if (!object || !object->blob) return 0;
  BlobReader r(object->blob);
  std::int16_t tag = 0;
  if (!r.get(&tag) || tag > static_cast<std::int16_t>(ELEM_BLOB_VERSION)) return 0;
  if (!r.get(&d->kind) || d->kind < 0 || d->kind > ELEM_BALUSTRADE) return 0;
  if (!r.get(&d->sub_kind) || d->sub_kind < 0 || d->sub_kind > 10) return 0;
  if (!get_id(r, &d->element) || !r.get(&d->common_int) || !r.get(&d->common_real)) return 0;
  switch (d->kind) {
    case ELEM_PROFILE:
    case ELEM_BENT_PROFILE: {
      ElemProfileBlock& p = d->profile;
      const bool ok = get_id(r, &p.profile) && get_end(r, &p.start) && get_end(r, &p.finish) &&
                      (d->kind == ELEM_PROFILE ? r.get(&p.length) : get_reals(r, p.arc));
      if (!ok) return 0;
      break;
    }
    case ELEM_BALUSTRADE: {
      ElemRailBlock& b = d->rail;
      if (!get_id(r, &b.material) || !get_reals(r, b.dims) || !r.get(&b.run_form)) return 0;
      b.start = b.finish = ElemEnd{};
      // A balustrade blob may stop after run_form; its ends then keep their defaults. If any bytes
      // follow, both ends must be complete.
      if (r.left() > 0 && !(get_end(r, &b.start) && get_end(r, &b.finish))) return 0;
      break;
    }
    case ELEM_PANEL:
      if (!read_panel_block(r, &d->panel) || !read_panel_part(object, d, shared)) return 0;
      // The names come from the object's attribute and make_blob does not write them, so packing
      // an edited description does not store changes to them.
      read_cut_names(object, &d->panel);
      break;
    default:
      return 0;
  }
  d->filled = 1;
  d->editing = 0;
  return 1;
}

int ElemDescToBlob(ENT_HEADER* object, const ElemDesc* d) {
  if (!object) return 0;
  std::uint8_t* blob = make_blob(d);
  // Packing finishes before the object is touched, so on failure it keeps the blob it had.
  if (!blob) return 0;
  blob_replace(object, blob);
  return 1;
}

ENT_HEADER* ElemDescToObject(ElemDesc* d) {
  switch (d->kind) {
    case ELEM_PANEL: {
      if (!elem_builders.panel) return nullptr;
      // The caller's record is changed here: whatever placement the panel part had is lost before
      // the builder sees it.
      mat4_identity(&d->panel_part.placement);
      ENT_HEADER* made = attach_or_destroy(elem_builders.panel(d), d);
      return elem_builders.panel_finish ? elem_builders.panel_finish(d, made) : made;
    }
    case ELEM_PROFILE: {
      ENT_HEADER* body = elem_builders.profile ? elem_builders.profile(d) : nullptr;
      if (!body) return nullptr;
      ENT_HEADER* group = ElemWrapInGroup(body, nullptr);
      // Wrapping failed, so the body still belongs to this function and goes here; the call below
      // then passes the null on.
      if (!group) obj_destroy(body, nullptr);
      return attach_or_destroy(group, d);
    }
    case ELEM_BENT_PROFILE: {
      ENT_HEADER* body = elem_builders.bent ? elem_builders.bent(d) : nullptr;
      if (!body) return nullptr;
      ENT_LIST one;
      lst_init(&one);
      lst_append(&one, body);
      return attach_or_destroy(omod_group_take(&one), d);
    }
    case ELEM_BALUSTRADE:
      return elem_builders.balustrade ? attach_or_destroy(elem_builders.balustrade(d), d) : nullptr;
    default:
      return nullptr;
  }
}

ENT_HEADER* ElemWrapInGroup(ENT_HEADER* body, const ElemDesc* d) {
  if (!body || (body->type != OT_GROUP && body->type != OT_BREP)) return nullptr;
  // Group and body data both begin with their placement.
  MAT4* own = ent_data_as<MAT4>(body);
  const MAT4 placement = *own;
  // The placement moves from the body to the group: the body is reset, grouped under an identity
  // placement, and the saved matrix is applied to the whole. Without the reset the body would be
  // moved twice.
  mat4_identity(own);
  ENT_LIST one;
  lst_init(&one);
  lst_append(&one, body);
  ENT_HEADER* group = omod_group_take(&one);
  if (!group) return nullptr;
  mat4_identity(&ent_data_as<COMPOSITE_DATA>(group)->placement);
  obj_transform_tree(group, &placement);
  return d ? attach_or_destroy(group, d) : group;
}

const ElemField* elem_field_at(std::int32_t offset) { return field_at(elem_fields, offset); }
const ElemField* panel_work_field_at(std::int32_t offset) { return field_at(panel_work_fields, offset); }
const ElemField* elem_field_named(const char* name) {
  for (const ElemField& f : elem_fields)
    if (std::strcmp(f.name, name) == 0) return &f;
  return nullptr;
}
