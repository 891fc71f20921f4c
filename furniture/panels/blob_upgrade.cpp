/*
 * Rewrites the description blobs of older scenes in the current layout while objects are read. The
 * hook passes each object to UpgradeElementBlob, which chooses by the reader's format code and
 * writer version: an old element record is laid over the template of its kind, and a tagged panel
 * blob is read field by field into a PanelDesc. Angled ends make a panel or profile longer, so the
 * shift of its start is gathered in a local matrix and applied to the object once the new
 * description is packed. The caller's blob pointer is changed only after a successful pack.
 */
#include "furniture/panels/blob_upgrade.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "core/app/seams.h"
#include "core/files/bfs_le.h"
#include "furniture/attrs/attr_defs.h"
#include "furniture/elements/blob_field.h"
#include "furniture/elements/elem_desc.h"
#include "furniture/elements/runs.h"
#include "furniture/elements/templates.h"
#include "furniture/frame/hook_table.h"
#include "furniture/panels/panel_desc.h"
#include "furniture/room/placement/furn_getters.h"
#include "furniture/state/long_state.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_group.h"
#include "geom/model/o_types.h"
#include "platform/libraries/boundary.h"
#include "scene/file/scene_file_state.h"
#include "scene/objops/objops.h"

namespace blob_upgrade_work {

constexpr double kRight = std::numbers::pi / 2;
// The last format version whose element records are old.
constexpr std::int32_t kLastOldFormat = 13635;
// The old record's fields end here; a shorter blob is not an old record.
constexpr int kOldFieldsEnd = 96;
constexpr int kOldSlotBytes = 60, kOldButtBytes = 64, kOldMarkBytes = 12;
constexpr std::int32_t kMarkKeySet = 5, kMarkKeyClear = 6;

// In the record an end is a 16-bit type followed at once by three doubles, 26 bytes without
// padding, so it cannot be copied over this struct as a whole.
struct OldEnd {
  std::int16_t type = 0;
  double v[3] = {0, 0, 0};
};

struct OldRecord {
  std::int16_t kind = 0;
  double width = 0, length = 0;
  double finish_angle = 0, start_angle = 0;  // a2, a1
  OldEnd a, d;                               // end types of the finishing and the starting end
};

// The two ends start at bytes 44 and 70. The last double read is d.v[2] at byte 88, which ends at
// 96, the least length upgrade_element accepts.
OldRecord read_old(const std::uint8_t* r) {
  using sf::image_get;
  OldRecord o;
  o.kind = image_get<std::int16_t>(r, 0);
  o.width = image_get<double>(r, 4), o.length = image_get<double>(r, 20);
  o.finish_angle = image_get<double>(r, 28), o.start_angle = image_get<double>(r, 36);
  o.a.type = image_get<std::int16_t>(r, 44);
  o.d.type = image_get<std::int16_t>(r, 70);
  for (int i = 0; i < 3; ++i) o.a.v[i] = image_get<double>(r, 46 + 8 * i), o.d.v[i] = image_get<double>(r, 72 + 8 * i);
  return o;
}

// Only bytes 16 to 19 of the id are written; the others keep what the template gave them. The
// fraction of n is cut off.
void set_kind_word(ObjId* id, double n) {
  const auto word = static_cast<std::int32_t>(n);
  std::memcpy(id->data() + 16, &word, sizeof word);
}

// The "Article" attribute's text evaluated as a number; 0 without one.
double article_number(const ENT_HEADER* object) {
  char text[256];
  double n = 0;
  if (!furn_attr_text(object, FA_Article, text, sizeof text) || !text[0]) return 0;
  // A missing evaluator, a failed evaluation and an infinite or undefined result all count as no
  // number.
  if (!app_seams.mac_eval_number_arg || !app_seams.mac_eval_number_arg(text, &n, 1)) return 0;
  return std::isfinite(n) ? n : 0;
}

// The pointer leads into the object's own data. Null for other types is also the test by which
// UpgradeElementBlob passes over objects that are neither groups nor bodies.
MAT4* own_placement(ENT_HEADER* e) {
  if (e->type == OT_GROUP) return &ent_data_as<COMPOSITE_DATA>(e)->placement;
  if (e->type == OT_BREP) return &ent_data_as<BREP_DATA>(e)->xform;
  return nullptr;
}

// The object moved by local in its own frame: placement P becomes P * local.
void move_in_own_frame(ENT_HEADER* object, const MAT4& local) {
  const MAT4* p = own_placement(object);
  // The tree is moved by a world matrix, so local is wrapped as P * local * inverse(P); applied to
  // P this leaves P * local. Each premultiply puts its matrix on the left, hence the order
  // inverse, local, P.
  MAT4 world;
  if (!p || !mat4_invert(p, &world)) return;
  const MAT4 place = *p;
  mat4_premultiply(&world, &local);
  mat4_premultiply(&world, &place);
  obj_transform_tree(object, &world);
}

bool beyond(double angle) { return std::fabs(angle) > geo_angle_tolerance; }

void set_cut(ElemCornerCut* c, std::int32_t type, double v0, double v1) {
  c->type = type;
  c->v[0] = v0, c->v[1] = v1;
}

// An old end type on the panel's corner pair: `own` the corner at the
// type's end, `other` its neighbour that type 2 marks too.
void end_type_to_corners(const OldEnd& t, ElemCornerCut* own, ElemCornerCut* other) {
  own->v[0] = t.v[0];
  // Type 2 becomes 4 on both corners, 3 becomes 5 and 4 becomes 2; other numbers are kept. Only
  // the default branch carries v[1] and v[2] over.
  switch (t.type) {
    case 2:
      own->type = 4;
      other->type = 4;
      other->v[0] = t.v[1];
      break;
    case 3: own->type = 5; break;
    default:
      own->v[1] = t.v[1], own->v[2] = t.v[2];
      own->type = t.type == 4 ? 2 : t.type;
      break;
  }
}

// Kind 1: the angled ends become corner cuts of a longer panel.
void upgrade_panel(ElemDesc* d, const OldRecord& o, double n, MAT4* local) {
  ElemPanelBlock& p = d->panel;
  // A square end has the angle pi / 2. a1 belongs to the start with corners 0 and 3, a2 to the
  // finish with corners 1 and 2.
  const double w = o.width, a1 = o.start_angle, a2 = o.finish_angle;
  p.sizes[0] = o.length;
  set_kind_word(&p.material, -n);
  double grow = 0;
  if (a1 > kRight + geo_angle_tolerance) {
    // With a width of 600 and a start angle of 135 degrees, e is 600 * tan 45 = 600: the panel
    // starts 600 earlier and corner 0 loses a triangle of 600 by 600.
    const double e = w * std::tan(a1 - kRight);
    set_cut(&p.corners[0].cut, 1, e, w);
    const D_POINT back{-e, 0, 0};
    mat4_translate(local, &back);
    grow += e;
  } else if (a1 < kRight - geo_angle_tolerance) {
    // Below a right angle the cut lies within the old length, so the panel neither grows nor
    // moves.
    set_cut(&p.corners[3].cut, 1, w * std::tan(kRight - a1), w);
  }
  if (a2 > kRight + geo_angle_tolerance) {
    // Growth at the finish needs no shift, since the start stays where it is.
    const double e2 = w * std::tan(a2 - kRight);
    set_cut(&p.corners[1].cut, 1, e2, w);
    grow += e2;
  } else if (a2 < kRight - geo_angle_tolerance) {
    set_cut(&p.corners[2].cut, 1, w * std::tan(kRight - a2), w);
  }
  // Both extensions: the panel starts e earlier and ends e2 later.
  p.sizes[0] += grow;
  // An end type is carried over only where its end is out of square. The a end goes with the
  // finishing angle, the d end with the starting one.
  if (o.a.type != 0 && beyond(a2 - kRight)) end_type_to_corners(o.a, &p.corners[2].cut, &p.corners[1].cut);
  if (o.d.type != 0 && beyond(a1 - kRight)) end_type_to_corners(o.d, &p.corners[3].cut, &p.corners[0].cut);
  // sub_kind holds the old record's kind number, set by upgrade_element before this call.
  if (d->sub_kind == 2) {
    MAT4 turn;
    mat4_identity(&turn);
    mat4_rotate_axis(&turn, -1, kRight);
    const D_POINT up{0, w, 0};
    mat4_translate(&turn, &up);
    // local := local * turn: the turn happens in the already moved frame.
    mat4_premultiply(&turn, local);
    *local = turn;
  }
}

// Kind 2: the angled ends become mitres of a longer profile.
void upgrade_profile(ElemDesc* d, const OldRecord& o, double n, MAT4* local) {
  ElemProfileBlock& p = d->profile;
  const double w = o.width;
  p.length = o.length;
  set_kind_word(&p.profile, -n);
  const double u = o.start_angle - kRight;
  if (beyond(u)) {
    p.start.mitre = 1, p.start.angle = u;
    if (o.start_angle > kRight) {
      const double e = w * std::tan(u);
      p.length += e;
      const D_POINT back{-e, 0, 0};
      mat4_translate(local, &back);
    }
  }
  const double v = o.finish_angle - kRight;
  if (beyond(v)) {
    // The finish mitre is stored with its sign turned: at 135 degrees and a width of 50, v is 45
    // degrees, the stored angle is -45 degrees and the length grows by 50.
    p.finish.mitre = 1, p.finish.angle = -v;
    if (o.finish_angle > kRight) p.length += w * std::tan(v);
  }
}

// The pack of either description, with the fault point the tests arm.
bool pack_allowed() { return plat::fault_code("furn.blob.upgrade") == S_OK; }

bool upgrade_element(ENT_HEADER* object, std::uint8_t** blob) {
  // The blob opens with its length as two bytes, low byte first, and the record follows them:
  // bytes 104 and 0 mean a record of 104 bytes.
  const std::int32_t length = (*blob)[0] | (*blob)[1] << 8;
  if (length < kOldFieldsEnd) return false;
  // Zeroed first, so that a record of 96 to 103 bytes leaves zeros behind its end; a longer one is
  // cut at 104.
  std::uint8_t record[OLD_ELEM_RECORD_BYTES] = {};
  std::memcpy(record, *blob + 2, static_cast<std::size_t>(std::min<std::int32_t>(length, OLD_ELEM_RECORD_BYTES)));
  const OldRecord o = read_old(record);
  if (o.kind < 0 || o.kind > 8) return false;

  ElemDesc d;
  // The template supplies what the old record does not hold. It is copied because the description
  // is changed below and freed after packing, while the template serves later objects too.
  ElemDescCopy(&d, furn_long_state.templates[o.kind]);
  ElemDescClearEnds(&d);
  d.sub_kind = o.kind;
  // The number goes into the element id as it is and into the material or profile id negated.
  const double n = article_number(object);
  set_kind_word(&d.element, n);
  MAT4 local;
  mat4_identity(&local);
  switch (d.kind) {
    case ELEM_BALUSTRADE:
      RunSetLength(&d, o.length);
      set_kind_word(&d.rail.material, -n);
      break;
    case ELEM_PROFILE: upgrade_profile(&d, o, n, &local); break;
    case ELEM_PANEL: upgrade_panel(&d, o, n, &local); break;
    // Other kinds take only their kind and number from the old object; the rest is the template's.
    default: break;
  }
  const bool packed = pack_allowed() && ElemDescToBlob(object, &d);
  ElemDescFree(&d);
  if (!packed) return false;
  // Moved only after the pack: a failed one must leave the object in its old place with its old
  // blob.
  move_in_own_frame(object, local);
  *blob = object->blob;
  return true;
}

void hook(ENT_HEADER* object, std::uint8_t** blob) { UpgradeElementBlob(object, blob); }

}  // namespace blob_upgrade_work

int UpgradeElementBlob(ENT_HEADER* object, std::uint8_t** blob) {
  using namespace blob_upgrade_work;
  if (!object || !blob || !*blob) return 1;
  // Elements and panels are groups or bodies; the core's own blobs (paths,
  // hatches, dimensions, panel objects) carry no tag to tell them apart.
  if (!own_placement(object)) return 1;
  const SCENE_READER_STATE& r = scene_file_state.scene_reader;
  if (r.code <= kLastOldFormat && r.writer_version[0] == 0) {
    upgrade_element(object, blob);
    return 1;
  }
  if (r.writer_version[0] == 7 && r.writer_version[1] <= 3) UpgradePanelBlob61(object, blob);
  return 1;
}

void UpgradePanelBlob61(ENT_HEADER* object, std::uint8_t** blob) {
  using namespace blob_upgrade_work;
  if (!object || !blob || !*blob) return;
  BlobReader r(*blob);
  PanelDesc d;
  std::uint16_t tag = 0;
  if (!r.get(&tag) || tag != PANEL_BLOB_TAG) return;
  // ok carries through the whole read: after the first field that fails no later one is read, and
  // the pack at the end is skipped.
  bool ok = r.get(&d.material) && r.get(&d.material_source) && r.get(&d.colour_mode) && r.get(&d.shape) &&
            r.get(&d.thickness) && r.get(&d.direction);
  std::int32_t count = 0;
  // The count is held against the bytes left before the loop, so a damaged one cannot start a huge
  // read: 120 bytes allow at most 2 slots of 60. Dividing also avoids the overflow a product could
  // have.
  ok = ok && r.get(&count) && count >= 0 && count <= r.left() / kOldSlotBytes;
  for (std::int32_t i = 0; ok && i < count; ++i) {
    PanelSlot s;
    ok = r.get(&s.item) && r.get(&s.face) && r.get(&s.position) && r.get(&s.across) && r.get(&s.width) &&
         r.get(&s.depth) && r.get(&s.along) && r.get(&s.length) && r.get(&s.angle);
    // The old slot has no such field, so each slot gets 1; the butts' option below is filled in
    // the same way.
    s.passes = 1;
    d.slots.push_back(s);
  }
  ok = ok && r.get(&count) && count >= 0 && count <= r.left() / kOldButtBytes;
  for (std::int32_t i = 0; ok && i < count; ++i) {
    PanelButt t;
    ok = r.get(&t.body) && r.get(&t.element) && r.get(&t.part) && r.get(&t.type) && r.get(&t.size[0]) &&
         r.get(&t.size[1]) && r.get(&t.size[2]) && r.bytes(t.extra.data(), static_cast<std::int32_t>(t.extra.size()));
    t.option = 1;
    d.butts.push_back(t);
  }
  // Fixings are measured by the current item size, unlike the other three lists.
  ok = ok && r.get(&count) && count >= 0 && count <= r.left() / PANEL_FIXING_BYTES;
  for (std::int32_t i = 0; ok && i < count; ++i) {
    PanelFixing f;
    ok = r.get(&f.kind) && r.get(&f.contour) && r.get(&f.element) && r.get(&f.flags) && r.get(&f.first) &&
         r.get(&f.second);
    d.fixings.push_back(f);
  }
  ok = ok && r.get(&count) && count >= 0 && count <= r.left() / kOldMarkBytes;
  std::int16_t per_key[2] = {0, 0};  // marks seen so far with key 5, with key 6
  for (std::int32_t i = 0; ok && i < count; ++i) {
    PanelMark m;
    std::int32_t old_third = 0;
    // The third word is read only to step over it; nothing of it is kept.
    ok = r.get(&m.first) && r.get(&m.reference) && r.get(&old_third);
    const bool set = m.first != 0;
    m.face = set ? kMarkKeySet : kMarkKeyClear;
    // Marks are numbered from 0 within each face: first values 3, 0, 8 give faces 5, 6, 5 and keys
    // 0, 0, 1, while the item numbers below run 1, 2, 3 over both.
    m.key = per_key[set ? 0 : 1]++;
    sf::image_put(m.spare.data(), 0, static_cast<std::int16_t>(i + 1));  // the item's number
    m.enabled = 1;
    d.marks.push_back(m);
  }
  std::int32_t note = 0;
  // A length of zero or less means no note and does not stop the upgrade; one beyond the remaining
  // bytes does.
  ok = ok && r.get(&note) && note <= r.left();
  if (ok && note > 0) {
    std::string text(static_cast<std::size_t>(note), '\0');
    ok = r.bytes(text.data(), note);
    // Taken as a C string, so the note ends at its first zero byte.
    d.note = text.c_str();
    d.has_note = true;
  }
  if (ok && pack_allowed() && PanelDescToBlob(object, &d)) *blob = object->blob;
  PanelDescFree(&d);
}

void blob_upgrade_install() {
  // The slot holds a general function pointer, so whoever calls it must use hook's own signature
  // of object and blob pointer.
  furn_later_slots.object_block_read = reinterpret_cast<HookFn>(&blob_upgrade_work::hook);
}
void blob_upgrade_uninstall() { furn_later_slots.object_block_read = nullptr; }
