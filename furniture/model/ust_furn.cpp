/*
 * Places hinge fixings along their zones by the distances of the "UstFurn" table. ArrangeFixings
 * first walks an object and gathers each carrier's zones and fixings into groups, and only
 * afterwards changes the groups, so no object is made or destroyed during the walk. For each zone
 * the touching fixings give the direction and the price, UstFurnFind gives the end distances and
 * the largest step, and fixings are moved, removed or copied to suit. The table is shared by all
 * calls and read on the first search that finds it empty.
 */
#include "furniture/model/ust_furn.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/binding/dbbind.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/objects/dbhelp.h"
#include "core/text/resfield.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "furniture/attrs/attr_defs.h"
#include "furniture/elements/seams.h"
#include "furniture/model/seams.h"
#include "furniture/room/placement/furn_getters.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "scene/objops/objops.h"
#include "platform/files/paths.h"
#include "platform/libraries/export.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"

namespace {

// Must stay in the order that CompareHingeFitting expects, as it is searched by halving.
std::vector<_HINGE_USTFURN> uf_g_table;

constexpr int kUfPathLimit = 259;

// The table's file beside the prototype library; empty when there is no library.
std::string uf_table_path() {
  std::string library;
  if (!furn_model_seams.protos.locate_library || !furn_model_seams.protos.locate_library(&library)) return {};
  const std::size_t cut = library.find_last_of("/\\");
  const std::string path = (cut == std::string::npos ? std::string() : library.substr(0, cut + 1)) + "UstFurn.dbf";
  // A path over the limit is treated like a missing library, and no table is read.
  return path.size() <= kUfPathLimit ? path : std::string();
}

// Reads the row's columns in order; false at the first one that cannot be read.
bool uf_read_row(CADORecordset* rs, _HINGE_USTFURN& row) {
  int i = 0;
  if (!rs->GetFieldValue("PriceID", i)) return false;
  row.PriceID = i;
  if (!rs->GetFieldValue("RF", i)) return false;
  row.RF = i;
  // Read into aligned values: the row's doubles are packed.
  const char* names[5] = {"X1", "X2", "L1", "L2", "TX"};
  double v[5] = {};
  for (int k = 0; k < 5; ++k) {
    if (!rs->GetFieldValue(names[k], v[k])) return false;
    switch (k) {
      case 0: row.X1 = v[k]; break;
      case 1: row.X2 = v[k]; break;
      case 2: row.L1 = v[k]; break;
      case 3: row.L2 = v[k]; break;
      default: row.TX = v[k]; break;
    }
  }
  if (!rs->GetFieldValue("FType", i)) return false;
  row.FType = i;
  return true;
}

void uf_warn(int item, const _HINGE_USTFURN& r) {
  const std::string text = plat::c_format(txt_res_field(TXT_USTFURN_WARNINGS, item), r.PriceID, r.RF, r.FType, r.X1, r.X2);
  msg_show(MSG_USTFURN, text.c_str(), 0);
}


}  // namespace

// Orders a search key against a table row: price, then "RF", then the length range, then the type.
// The key's X1 is a length, so the two arguments cannot be exchanged.
int CompareHingeFitting(const _HINGE_USTFURN& key, const _HINGE_USTFURN& row) {
  if (key.PriceID != row.PriceID) return key.PriceID < row.PriceID ? -1 : 1;
  if (key.RF != row.RF) return key.RF < row.RF ? -1 : 1;
  // The lower bound is excluded and the upper one included, both within the tolerance. With ranges
  // 300 to 600 and 600 to 900, a length of 600 therefore belongs to the first alone.
  if (key.X1 <= row.X1 + USTFURN_TOLERANCE) return -1;
  if (key.X1 > row.X2 + USTFURN_TOLERANCE) return 1;
  // A row of type 0 serves either direction.
  if (row.FType == 0 || row.FType == key.FType) return 0;
  return key.FType < row.FType ? -1 : 1;
}

const std::vector<_HINGE_USTFURN>& UstFurnTable() { return uf_g_table; }

void UstFurnFree() { uf_g_table.clear(); }

void UstFurnLoad() {
  const std::string path = uf_table_path();
  // A missing file is no error: the table stays as it was and searches simply find nothing in an
  // empty one.
  if (path.empty() || !plat::file_exists(plat::cp1251_to_utf8(path))) return;
  if (!dbb.NewADO_Database || !dbb.NewADO_Recordset) return;
  plat::Owned<CADODataBase> db(dbb.NewADO_Database());
  plat::Owned<CADORecordset> rs(dbb.NewADO_Recordset());
  if (!db || !rs) return;
  db->SetShowErrors(0);
  rs->SetShowErrors(0);
  // Each text read on its own: the loader hands out one buffer.
  std::string connection = txt_load(13707);
  // The connection names the folder, not the file; the table itself is named in the query.
  connection += path.substr(0, path.size() - std::string("UstFurn.dbf").size());
  connection += txt_load(13708);
  if (!db->Open(connection.c_str(), "", "")) return;
  bool began = false;
  // The sort order has to follow the comparisons of CompareHingeFitting; changing one without the
  // other breaks the search.
  if (db_open_rows(rs.get(), db.get(), "select * from UstFurn order by PriceID, RF, X1, X2, FType", {})) {
    const int count = rs->GetRecordCount();
    if (count >= 1 && rs->MoveFirst() && !rs->IsEOF()) {
      began = true;
      std::vector<_HINGE_USTFURN> table(std::size_t(count), _HINGE_USTFURN{});
      for (std::size_t i = 0; i < table.size(); ++i) {
        if (!uf_read_row(rs.get(), table[i])) break;
        if (!rs->MoveNext() || rs->IsEOF()) break;
      }
      uf_g_table = std::move(table);
    }
    rs->Close();
  }
  db->Close();
  if (began) UstFurnCheck();
}

// Only warns: the rows it names stay in the table and remain in use.
void UstFurnCheck() {
  for (std::size_t i = 0; i < uf_g_table.size(); ++i) {
    const _HINGE_USTFURN& r = uf_g_table[i];
    // The range must not begin below 0 and must be longer than the tolerance.
    if (r.X1 < -USTFURN_TOLERANCE || r.X1 >= r.X2 - USTFURN_TOLERANCE) uf_warn(1, r);
    if (i == 0) continue;
    const _HINGE_USTFURN& p = uf_g_table[i - 1];
    // A row is compared just with the one before it, which relies on the sorted order. A range of
    // 300 to 600 followed by 590 to 900 for the same price, "RF" and type is reported; one that
    // begins at 600 is not.
    if (p.PriceID == r.PriceID && p.RF == r.RF && p.FType == r.FType && p.X2 - r.X1 > USTFURN_TOLERANCE) uf_warn(2, r);
  }
}

int UstFurnFind(std::int32_t zone_price, std::int32_t fixing_price, int direction, double length, double* l1,
                double* l2, double* tx) {
  // An empty table is tried again at each search, so a library that appears later is picked up. On
  // the result 0 the three outputs are left untouched.
  if (uf_g_table.empty()) UstFurnLoad();
  // The key's length stands in its X1.
  const _HINGE_USTFURN key{fixing_price, zone_price, length, 0, 0, 0, 0, direction};
  std::size_t low = 0, high = uf_g_table.size();
  while (low < high) {
    const std::size_t mid = (low + high) / 2;
    const int c = CompareHingeFitting(key, uf_g_table[mid]);
    if (c == 0) {
      *l1 = uf_g_table[mid].L1, *l2 = uf_g_table[mid].L2, *tx = uf_g_table[mid].TX;
      return 1;
    }
    if (c < 0) high = mid;
    else low = mid + 1;
  }
  return 0;
}

// --- Arranging the fixings

namespace {

struct uf_HingeWalk {
  std::vector<_HINGE_DATA>* groups;
  // An index and not a pointer, since adding a group may move the vector's elements; -1 means that
  // none is open.
  int open = -1;  // the group being filled
};

std::uint32_t uf_placement_flags(ENT_HEADER* object) {
  // An object that is no group gets 0 and is not asked for flags.
  return object->type == OT_GROUP ? TObjTypePlacementFlags(object) : 0;
}

MAT4 uf_own_matrix(ENT_HEADER* object) {
  MAT4 m;
  if (object->type == OT_GROUP) return ent_data_as<PLACED_DATA>(object)->placement;
  mat4_identity(&m);
  return m;
}

// The object's box in the frame, y set to 0; false when its extents cannot be taken.
bool uf_frame_box(ENT_HEADER* object, const MAT4& to_frame, D_POINT* min, D_POINT* max) {
  if (!obj_extents_tr(object, min, max, &to_frame)) return false;
  // With y flattened, zones and fixings are compared in the carrier's x and z only; a gap in depth
  // does not part them.
  min->y = max->y = 0;
  return true;
}

bool uf_price_id(ENT_HEADER* object, std::int32_t* out) {
  double v = 0;
  if (!furn_attr_number(object, FA_PriceID, &v)) return false;
  *out = std::int32_t(std::lround(v));
  return true;
}

double uf_along(const D_POINT& p, int axis) { return axis == 2 ? p.z : p.x; }

void uf_shift(ENT_HEADER* object, const MAT4& carrier, int axis, double amount) {
  // The amount is meant along the carrier's axis, so it is turned into a world vector first; a
  // rotated carrier then still moves its fixings along its own side.
  D_POINT local{axis == 0 ? amount : 0, 0, axis == 2 ? amount : 0}, world;
  mat4_xform_vector(&carrier, &local, &world);
  MAT4 m;
  mat4_identity(&m);
  mat4_translate(&m, &world);
  obj_transform_tree(object, &m);
}

bool uf_boxes_apart(const D_POINT& a0, const D_POINT& a1, const D_POINT& b0, const D_POINT& b1) {
  const float a[2][3] = {{float(a0.x), float(a0.y), float(a0.z)}, {float(a1.x), float(a1.y), float(a1.z)}};
  const float b[2][3] = {{float(b0.x), float(b0.y), float(b0.z)}, {float(b1.x), float(b1.y), float(b1.z)}};
  for (int k = 0; k < 3; ++k)
    if (a[1][k] < b[0][k] || b[1][k] < a[0][k]) return true;
  return false;
}

// One zone of a group: false when the group's remaining zones are to be left.
bool uf_arrange_zone(_HINGE_DATA& g, ENT_HEADER* zone, const MAT4& carrier, const MAT4& to_carrier, int* changed) {
  std::int32_t zone_price = 0;
  // A zone without a price is left before any fixing is claimed, so its fixings stay available to
  // later zones.
  if (!uf_price_id(zone, &zone_price)) return true;
  D_POINT zmin, zmax;
  if (!uf_frame_box(zone, to_carrier, &zmin, &zmax)) return false;
  std::vector<std::size_t> touched;
  bool same_x = false, same_z = false;
  std::int32_t fixing_price = 0;
  // A fixing serves one zone only.
  auto drop_touched = [&g] {
    // Erasing shifts the elements, so it comes only just before returning, when the collected
    // indices and references are no longer needed.
    g.boxes.erase(std::remove_if(g.boxes.begin(), g.boxes.end(), [](const _HINGE_DATA_GAB& b) { return b.touched; }),
                  g.boxes.end());
  };
  bool priced = true;
  for (std::size_t i = 0; i < g.boxes.size(); ++i) {
    _HINGE_DATA_GAB& b = g.boxes[i];
    if (!b.fixing || uf_boxes_apart(b.min, b.max, zmin, zmax)) continue;
    b.touched = 1;
    touched.push_back(i);
    if (touched.size() == 1) {
      // The first touching fixing supplies the price for the whole row.
      priced = uf_price_id(b.fixing, &fixing_price);
      continue;
    }
    const _HINGE_DATA_GAB& first = g.boxes[touched[0]];
    // Alignment is measured against the first fixing. Origins (0, 0), (0, 500) and (0, 1000) in x
    // and z share x only, so the row runs along z.
    if (std::fabs(b.origin.x - first.origin.x) <= USTFURN_TOLERANCE) same_x = true;
    if (std::fabs(b.origin.z - first.origin.z) <= USTFURN_TOLERANCE) same_z = true;
  }
  // A single fixing, or a row aligned in both directions or in neither, has no clear direction and
  // is left as it stands.
  if (!priced || touched.size() < 2 || same_x == same_z) {
    drop_touched();
    return true;
  }
  // Direction 1 is a row along z and 2 a row along x; the same number is matched with the table's
  // type.
  const int direction = same_x ? 1 : 2, axis = same_x ? 2 : 0;
  const double zone_low = uf_along(zmin, axis), zone_high = uf_along(zmax, axis), length = zone_high - zone_low;
  double l1 = 0, l2 = 0, tx = 0;
  if (!UstFurnFind(zone_price, fixing_price, direction, length, &l1, &l2, &tx)) {
    drop_touched();
    return true;
  }
  std::size_t lo = touched[0], hi = touched[0];
  for (std::size_t i : touched) {
    if (uf_along(g.boxes[i].origin, axis) < uf_along(g.boxes[lo].origin, axis)) lo = i;
    if (uf_along(g.boxes[i].origin, axis) > uf_along(g.boxes[hi].origin, axis)) hi = i;
  }
  _HINGE_DATA_GAB& first = g.boxes[lo];
  // With l1 100 and the first fixing 130 from the zone's start, the shift is -30.
  const double to_start = l1 - (uf_along(first.origin, axis) - zone_low);
  if (std::fabs(to_start) > USTFURN_TOLERANCE) {
    uf_shift(first.fixing, carrier, axis, to_start);
    *changed = 1;
  }
  // Measured from the far end, so the sign works the other way: 80 left with l2 100 gives -20,
  // back towards the start.
  const double to_end = (zone_high - uf_along(g.boxes[hi].origin, axis)) - l2;
  if (std::fabs(to_end) > USTFURN_TOLERANCE) {
    uf_shift(g.boxes[hi].fixing, carrier, axis, to_end);
    *changed = 1;
  }
  // Just the two outer fixings are kept; the ones between are destroyed and replaced by evenly
  // spaced copies below.
  for (std::size_t i : touched) {
    if (i == lo || i == hi) continue;
    obj_destroy(g.boxes[i].fixing, g.boxes[i].owner);
    g.boxes[i].fixing = nullptr;
    *changed = 1;
  }
  const double span = length - l1 - l2;
  if (tx > USTFURN_TOLERANCE && span - tx > USTFURN_TOLERANCE) {
    // A span of 1000 with tx 300 gives n = 3 copies and four gaps of 250, so no gap exceeds tx.
    const int n = int(std::floor(span / tx));
    for (int k = 1; k <= n; ++k) {
      ENT_HEADER* copy = nullptr;
      if (!obj_copy_tree(first.fixing, &copy, 0, nullptr) || !copy) continue;
      // The source already stands at its final place, so each copy's shift counts from l1 and not
      // from the zone's start.
      uf_shift(copy, carrier, axis, k * span / (n + 1));
      // The copy has to join the member list and get its owner as well, to belong to the same
      // parent as its source.
      lst_append_in_slot(0, first.owner, copy);
      copy->owner = first.fixing->owner;
      *changed = 1;
    }
  }
  drop_touched();
  return true;
}

void uf_arrange_group(_HINGE_DATA& g, int* changed) {
  const MAT4 carrier = uf_own_matrix(g.carrier);
  MAT4 to_carrier;
  // A carrier whose matrix cannot be inverted is treated as having none for this conversion.
  if (!mat4_invert(&carrier, &to_carrier)) mat4_identity(&to_carrier);
  for (_HINGE_DATA_GAB& b : g.boxes) {
    if (!uf_frame_box(b.fixing, to_carrier, &b.min, &b.max)) break;
    const MAT4 own = uf_own_matrix(b.fixing);
    const D_POINT zero{0, 0, 0};
    // The fixing's origin goes through its own placement and then into the carrier's frame, where
    // it can be compared with the zone's box.
    D_POINT world;
    mat4_xform_point(&own, &zero, &world);
    mat4_xform_point(&to_carrier, &world, &b.origin);
    b.origin.y = 0;
  }
  for (ENT_HEADER* zone : g.zones)
    if (!uf_arrange_zone(g, zone, carrier, to_carrier, changed)) break;
}

}  // namespace

int HingeCollect(ENT_HEADER* object, OMOD_WALK* walk) {
  auto* w = reinterpret_cast<uf_HingeWalk*>(walk->user[0]);
  const std::uint32_t flags = uf_placement_flags(object);
  // Flags are compared whole, not bit by bit. A carrier inside an open one starts no group, so its
  // zones and fixings go to the outer group.
  if (flags == HINGE_CARRIER && w->open < 0) {
    w->groups->push_back(_HINGE_DATA{object, {}, {}});
    w->open = int(w->groups->size()) - 1;
  } else if (flags == HINGE_ZONE && w->open >= 0) {
    (*w->groups)[std::size_t(w->open)].zones.push_back(object);
    // The members of a zone or fixing are not visited, so nothing inside them is collected
    // separately.
    return 3;
  } else if (flags == HINGE_FIXING && w->open >= 0) {
    _HINGE_DATA_GAB b;
    b.fixing = object;
    b.owner = object->owner ? omod_member_list(object->owner) : nullptr;
    (*w->groups)[std::size_t(w->open)].boxes.push_back(b);
    return 3;
  }
  return 1;
}

int HingeGroupClose(ENT_HEADER* object, OMOD_WALK* walk) {
  auto* w = reinterpret_cast<uf_HingeWalk*>(walk->user[0]);
  // Only the object that opened the group closes it; nested objects that end earlier leave it
  // open.
  if (w->open >= 0 && (*w->groups)[std::size_t(w->open)].carrier == object) w->open = -1;
  return 1;
}

void HingeDataFree(std::vector<_HINGE_DATA>* groups) { groups->clear(); }

int ArrangeFixings(ENT_HEADER* object, int* changed) {
  *changed = 0;
  std::vector<_HINGE_DATA> groups;
  uf_HingeWalk w{&groups};
  OMOD_WALK walk;
  omod_walk_init(&walk);
  // The walk hands its visitors one integer slot, through which both reach the same state; that
  // state must outlive the walk.
  walk.user[0] = reinterpret_cast<std::intptr_t>(&w);
  walk.pre = &HingeCollect;
  walk.post = &HingeGroupClose;
  const int r = omod_walk_object(object, &walk);
  // A walk that ends with anything but 1 changes no object.
  if (r == 1)
    for (_HINGE_DATA& g : groups) uf_arrange_group(g, changed);
  HingeDataFree(&groups);
  return r != 0 ? 3 : 0;
}

// Until this runs, the elements' hinge slot does not lead here.
void ust_furn_install() { furn_elem_seams.fixing.place_hinges = &ArrangeFixings; }
