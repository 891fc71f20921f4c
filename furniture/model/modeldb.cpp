/*
 * Numbers the scene's furniture elements, reads an element with its attributes, parameters and
 * holes into an ELEM_RECORD, and sends rows to the model database. The numbering comes first,
 * because ELEM_RECORD::Read and HoleRowRead take the positions from the attributes it sets. Rows
 * go through MdbRow, which adds to a recordset that MODEL_DB holds open. Two pieces of state are
 * shared by the functions: the list of attribute names to export, read once and kept, and the hole
 * cache, which saves a scene walk for each element while it is on.
 */
#include "furniture/model/modeldb.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/attributes/attr_commands.h"
#include "core/alloc/alloc.h"
#include "core/binding/dbbind.h"
#include "core/msg/jou.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "furniture/attrs/attr_defs.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/frame/type_builtins.h"
#include "furniture/model/cut_rules.h"
#include "furniture/model/detail_facts.h"
#include "furniture/model/seams.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_model.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"
#include "macro/scratch/scratch.h"
#include "platform/text/codepage.h"
#include "platform/types/comerror.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_values.h"

namespace {

constexpr int kMdbTextLimit = 255;

double mdb_round(double v) { return math_round_decimals(v, 3); }

// Cuts to 255 bytes, the limit MdbRow::text applies as well; longer texts must go through memo.
std::string mdb_cut(const std::string& text) {
  return text.size() > kMdbTextLimit ? text.substr(0, kMdbTextLimit) : text;
}

// A number cut toward zero into the 32-bit range; -1 when it is not finite.
std::int32_t mdb_whole(double v) {
  if (!std::isfinite(v)) return -1;
  // Clamped before the cast, which is undefined for values outside the range: 3e9 gives
  // 2147483647, and -2.9 gives -2.
  return static_cast<std::int32_t>(std::trunc(std::fmax(std::fmin(v, 2147483647.0), -2147483648.0)));
}

// A whole number of the attribute, a text one (FurnKind) read as a number; -1 when absent.
std::int32_t mdb_int_attr(const ENT_HEADER* o, const char* name) {
  double v = 0;
  std::string text;
  if (!elem_attr_get_number(o, name, &v)) {
    if (!elem_attr_get_text(o, name, &text)) return -1;
    // A text such as "12.7 mm" gives 12. A text without a leading number gives 0, not the -1 of an
    // absent attribute.
    v = std::strtod(text.c_str(), nullptr);
  }
  return mdb_whole(v);
}

// The object's placement, identity when its type keeps none.
MAT4 mdb_frame(ENT_HEADER* o) {
  MAT4 m;
  mat4_identity(&m);
  int mirror = 0;
  // Identity is set again after a failure, so nothing the failed call left in the matrix gets
  // through.
  if (o && !omod_object_frame(o, &m, &mirror)) mat4_identity(&m);
  return m;
}
bool mdb_has_frame(ENT_HEADER* o) {
  MAT4 m;
  int mirror = 0;
  return o && omod_object_frame(o, &m, &mirror);
}

// Compares byte by byte with Windows-1251 lower case, so Cyrillic names match in any letter case
// too.
bool mdb_same_nocase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (plat::cp1251_to_lower(static_cast<unsigned char>(a[i])) != plat::cp1251_to_lower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool mdb_attr_list_read = false;
std::vector<std::string> mdb_attr_list;

// "AttrList.txt" in the catalogue's folder, its name in any letter case.
std::vector<std::string> mdb_load_attr_list() {
  std::vector<std::string> names;
  const std::string catalogue = CuttingCatalogueText(3);
  if (catalogue.empty()) return names;
  const std::size_t cut = catalogue.find_last_of("/\\");
  // A catalogue path without a folder part means the current folder.
  const std::string folder = plat::cp1251_to_utf8(cut == std::string::npos ? std::string(".") : catalogue.substr(0, cut));
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (!mdb_same_nocase(entry.path().filename().string(), "attrlist.txt") || !entry.is_regular_file(ec)) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      // The file is opened in binary, so the carriage return of a line end is still there and
      // would spoil the comparison of names.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      names.push_back(line);
    }
    break;
  }
  return names;
}

bool mdb_exported(const std::string& name) {
  const std::vector<std::string>& list = ModelDbAttrList();
  // An empty list means no restriction. A file with a single blank line is not an empty list: it
  // has one name that matches no ordinary attribute.
  if (list.empty()) return true;
  for (const std::string& n : list)
    if (mdb_same_nocase(n, name)) return true;
  return false;
}

int mdb_add_line(void* list, const char* text) {
  static_cast<std::vector<std::string>*>(list)->push_back(text ? text : "");
  return 1;
}

// With separator "\r\n" the lines A and B give "A\r\nB\r\n" when trailing is set and "A\r\nB" when
// it is not.
std::string mdb_joined_lines(std::int32_t definition, std::int32_t value, const char* separator, bool trailing) {
  std::vector<std::string> lines;
  attr_value_list_text(definition, value, &mdb_add_line, &lines);
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out += lines[i];
    if (trailing || i + 1 < lines.size()) out += separator;
  }
  return out;
}

// The element's exported attributes, in its set's order.
void mdb_read_attributes(ELEM_RECORD* r, const ENT_HEADER* o) {
  const std::int32_t set = obj_attr_set_id(o);
  if (!set) return;
  ATTR_SET_REC record{};
  ATTR_PAIR* pairs = attr_load_pairs(set, &record);
  // The type and the value field go together: 1 text in AttrString, 2 number and 4 yes/no in
  // AttrReal, 3 lines in AttrText with has_text set.
  for (int i = 0; i < record.count; ++i) {
    const ATTR_DEF* d = blk_lookup(pairs[i].definition);
    if (!d || !mdb_exported(d->name)) continue;
    r->scratch = ATTR_ROW{};
    r->scratch.Name = d->name;
    switch (d->type) {
      case ATTR_TEXT: {
        std::string text;
        elem_attr_get_text(o, d->name, &text);
        r->scratch.AttrType = 1;
        r->scratch.AttrString = mdb_cut(text);
        break;
      }
      case ATTR_NUMBER: {
        double v = 0;
        elem_attr_get_number(o, d->name, &v);
        r->scratch.AttrType = 2;
        r->scratch.AttrReal = v;
        break;
      }
      case ATTR_YESNO: {
        int v = 0;
        elem_attr_get_flag(o, d->name, &v);
        r->scratch.AttrType = 4;
        r->scratch.AttrReal = v;
        break;
      }
      case ATTR_LINES:
        r->scratch.AttrType = 3;
        r->scratch.AttrText = mdb_joined_lines(pairs[i].definition, pairs[i].value, "\r\n", true);
        r->scratch.has_text = true;
        break;
      // This continues the for loop, so an attribute of another type never reaches AddAttribute.
      default: continue;
    }
    r->AddAttribute(r->scratch);
  }
  VFree(pairs);
}

// The attribute may be a plain text or a list of lines: the text is tried first, then the lines
// are joined. A missing definition or value gives an empty string.
std::string mdb_prim_text(const ENT_HEADER* o) {
  const std::int32_t d = blk_find_by_name(FurnAttrName(FA_PrimM));
  const std::int32_t value = d > 0 ? obj_attr_find(d, o) : -1;
  if (value <= 0) return std::string();
  std::string text;
  if (elem_attr_get_text(o, FurnAttrName(FA_PrimM), &text)) return text;
  return mdb_joined_lines(d, value, "\r\n", false);
}

// --- the numbering ---

void mdb_children(ENT_HEADER* object, std::vector<ENT_HEADER*>* out) {
  // Fills a copy of the member list; an object that is not composite, or has no list, leaves it
  // empty. The recursive walks here all go through it.
  out->clear();
  if (!omod_is_composite(object->type)) return;
  ENT_LIST* members = omod_member_list(object);
  if (!members) return;
  for (ENT_HEADER* m = members->first; m; m = m->links[0].next) out->push_back(m);
}

const char* const kMdbNumbers[] = {"UnitPos", "DetailPos", "TopParentPos", "ParentPos"};

// Takes the numbers off elements only, but goes down through every composite, so elements inside
// plain groups are reached too. "LevelPos" is not in the list; mdb_number writes it anew.
void mdb_clear_numbers(ENT_HEADER* object) {
  if (ModelDbIsElement(object))
    for (const char* name : kMdbNumbers) {
      const std::int32_t d = blk_find_by_name(name);
      if (d > 0 && obj_attr_find(d, object) > 0) obj_attr_remove(object, d);
    }
  std::vector<ENT_HEADER*> children;
  mdb_children(object, &children);
  for (ENT_HEADER* c : children) mdb_clear_numbers(c);
}

struct MdbNumbering {
  std::int32_t counter = 0;
};

// Numbers the tree in pre-order: an element gets its UnitPos before its members are visited, so
// they can read it as their ParentPos. The counter is shared by the whole scene, and top is the
// UnitPos of the top-level element, or 0 when the top-level object is no element.
void mdb_number(ENT_HEADER* object, int depth, std::int32_t top, MdbNumbering* n) {
  const bool element = ModelDbIsElement(object);
  std::int32_t own_top = top;
  if (element) {
    const std::int32_t unit = ++n->counter;
    elem_attr_set_number(object, FurnAttrName(FA_UnitPos), unit);
    ENT_HEADER* parent = object->owner;
    int level = depth;
    // A panel between an element and its owner is skipped as a parent and as a level. For a group
    // at depth 1, a panel at 2 and an element at 3, the element gets the group's UnitPos as
    // ParentPos and LevelPos 2.
    if (parent && parent->type == OT_PANEL) {
      parent = parent->owner;
      --level;
    }
    const std::int32_t parent_unit = parent ? mdb_int_attr(parent, FurnAttrName(FA_UnitPos)) : -1;
    // An owner that is no element carries no UnitPos and reads as -1, which is stored as 0, no
    // parent.
    elem_attr_set_number(object, FurnAttrName(FA_ParentPos), parent_unit > 0 ? parent_unit : 0);
    elem_attr_set_number(object, FurnAttrName(FA_LevelPos), level);
    elem_attr_set_number(object, FurnAttrName(FA_TopParentPos), depth == 1 ? 0 : top);
    if (depth == 1) own_top = unit;
    if (object->type == OT_GROUP || object->type == OT_PANEL) {
      std::vector<ENT_HEADER*> children;
      mdb_children(object, &children);
      std::int32_t detail = 0;
      // DetailPos counts the element members from 1 within their parent; others take no number.
      // The count ends at the first member that already has one.
      for (ENT_HEADER* c : children) {
        if (!ModelDbIsElement(c)) continue;
        if (elem_attr_present(c, FurnAttrName(FA_DetailPos))) break;
        elem_attr_set_number(c, FurnAttrName(FA_DetailPos), ++detail);
      }
    }
  } else if (depth == 1) {
    own_top = 0;
  }
  std::vector<ENT_HEADER*> children;
  mdb_children(object, &children);
  for (ENT_HEADER* c : children) mdb_number(c, depth + 1, own_top, n);
}

// All old numbers are cleared before any new one is set, because mdb_number stops at a DetailPos
// already present. A nonzero flag only clears.
int mdb_own_renumber(int flag) {
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) mdb_clear_numbers(e);
  if (flag) return 1;
  MdbNumbering n;
  std::int32_t position = 0;
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) {
    // Counts every top-level object: if the second of three is no element, the third still gets
    // DetailPos 3.
    ++position;
    if (ModelDbIsElement(e)) elem_attr_set_number(e, FurnAttrName(FA_DetailPos), position);
    mdb_number(e, 1, 0, &n);
  }
  return 1;
}

// Depth first, the object before its members. The match is tested before the stop, so an object
// that stops the search can still be found itself; only its members are left out.
ENT_HEADER* mdb_find_in_tree(ENT_HEADER* object, bool (*match)(ENT_HEADER*), bool (*stop)(ENT_HEADER*)) {
  if (!object) return nullptr;
  if (match(object)) return object;
  if (stop && stop(object)) return nullptr;
  std::vector<ENT_HEADER*> children;
  mdb_children(object, &children);
  for (ENT_HEADER* c : children)
    if (ENT_HEADER* found = mdb_find_in_tree(c, match, stop)) return found;
  return nullptr;
}

bool mdb_type_begins(ENT_HEADER* o, const char* prefix) {
  char type[7];
  ReadFurnTypeAttr(o, type);
  // The attribute's presence is tested as well, so an object without a FurnType never matches,
  // whatever the buffer holds.
  return std::strncmp(type, prefix, std::strlen(prefix)) == 0 && elem_attr_present(o, FurnAttrName(FA_FurnType));
}

// The scratch set of the id, read straight from the store (no messages).
const SCRATCH_SET* mdb_scratch_set(std::int32_t id) {
  const std::vector<SCRATCH_SET>* store = scratch_store_get();
  if (!store) return nullptr;
  // The result points into the store's own vector, so it must not be used after the set is
  // deleted.
  for (const SCRATCH_SET& s : *store)
    if (s.id == id) return &s;
  return nullptr;
}
const SCRATCH_GROUP* mdb_scratch_group(const SCRATCH_SET* set, const char* name) {
  if (!set) return nullptr;
  for (const SCRATCH_GROUP& g : set->groups)
    if (!g.substitution && g.name == name) return &g;
  return nullptr;
}

// The prototype parameters of the element's "ProtoParams" set, its group named
// by the FurnType, as TElems parameters. False when the set cannot be opened.
bool mdb_read_proto_params(ELEM_RECORD* r, const ENT_HEADER* o) {
  // Having no "ProtoParams" is no failure: the element simply has no parameters, and the same goes
  // for a set without a group of its FurnType.
  if (!elem_attr_present(o, FurnAttrName(FA_ProtoParams))) return true;
  const std::int32_t set = scratch_load_object_attr("ProtoParams", o);
  if (!set) return false;
  bool ok = true;
  if (const SCRATCH_GROUP* g = mdb_scratch_group(mdb_scratch_set(set), r->FurnType))
    for (const SCRATCH_VARIABLE& v : g->variables) {
      PARAM_ROW p;
      p.HoldTable = "TElems";
      p.ParamName = mdb_cut(v.name);
      if (v.type == SCRATCH_NUMBER) {
        p.NumValue = mdb_round(v.number);
      } else if (v.type == SCRATCH_TEXT) {
        p.ParamType = 1;
        p.StrValue = mdb_cut(v.text);
      } else {
        // A variable that is neither number nor text ends the reading with false. It leaves by
        // break, not return, so that the loaded set is still deleted below.
        ok = false;
        break;
      }
      r->AddParam(p);
    }
  scratch_delete_set(set);
  return ok;
}

bool mdb_boxes_overlap(ENT_HEADER* geometry, ENT_HEADER* hole) {
  D_POINT glo{}, ghi{}, hlo{}, hhi{};
  if (!obj_extents_tr(geometry, &glo, &ghi, nullptr) || !obj_extents_tr(hole, &hlo, &hhi, nullptr)) return false;
  // Touching counts on one side only. For a geometry from 0 to 16 in x, a hole box from 16 to 30
  // passes (16 >= 16, 0 < 30), while one from -14 to 0 does not (0 < 0 fails).
  return ghi.x >= hlo.x && glo.x < hhi.x && ghi.y >= hlo.y && glo.y < hhi.y && ghi.z >= hlo.z && glo.z < hhi.z;
}

// The scene's hole objects in walk order.
void mdb_find_holes(ENT_HEADER* o, std::vector<ENT_HEADER*>* out) {
  // An absent HoleType reads as -1 and fails the test along with 0 and 1.
  if (mdb_type_begins(o, "8006") && mdb_int_attr(o, FurnAttrName(FA_HoleType)) > 1) out->push_back(o);
  std::vector<ENT_HEADER*> children;
  mdb_children(o, &children);
  for (ENT_HEADER* c : children) mdb_find_holes(c, out);
}

// While a write runs the holes are looked for once, not once an element.
bool mdb_holes_cached = false;
// Holds bare object pointers, so no hole object may be deleted while the cache is on.
std::vector<ENT_HEADER*> mdb_hole_cache;

}  // namespace

// --- holes ---

void HoleRowInit(HOLE_ROW* row, ENT_HEADER* holeObject, ENT_HEADER* element) {
  *row = HOLE_ROW{};
  MAT4 inverse;
  mat4_identity(&inverse);
  if (element && mdb_has_frame(element)) {
    const MAT4 own = mdb_frame(element);
    // An element whose matrix cannot be inverted counts as unplaced, and the hole keeps its own
    // placement.
    if (!mat4_invert(&own, &inverse)) mat4_identity(&inverse);
  }
  MAT4 position = mdb_frame(holeObject);
  mat4_premultiply(&position, &inverse);
  // Adding 0.0 turns a negative zero left by the rounding into plain zero.
  for (int i = 0; i < 12; ++i) row->matrix[i] = mdb_round(position.m[i]) + 0.0;
}

// Fills the holder, depth and diameter of a row that HoleRowInit has already set; called the other
// way round, HoleRowInit would wipe them. False when the object is no hole with parameters, or its
// set cannot be loaded or deleted.
bool HoleRowRead(HOLE_ROW* row, ENT_HEADER* holeObject) {
  if (!holeObject || !elem_attr_present(holeObject, FurnAttrName(FA_ProtoParams)) ||
      !mdb_type_begins(holeObject, "8006"))
    return false;
  const std::int32_t set = scratch_load_object_attr("ProtoParams", holeObject);
  if (!set) return false;
  const std::int32_t type = mdb_int_attr(holeObject, FurnAttrName(FA_HoleType));
  row->HolderPos = 0;
  // The holder is the nearest owner that is an element; plain groups between are passed over. It
  // stays 0 when there is none or it has no number.
  for (ENT_HEADER* up = holeObject->owner; up; up = up->owner)
    if (ModelDbIsElement(up)) {
      row->HolderPos = std::max<std::int32_t>(mdb_int_attr(up, FurnAttrName(FA_UnitPos)), 0);
      break;
    }
  char code[7];
  ReadFurnTypeAttr(holeObject, code);
  const SCRATCH_GROUP* group = mdb_scratch_group(mdb_scratch_set(set), code);
  auto number = [&](const char* name, double* out) {
    if (!group) return;
    for (const SCRATCH_VARIABLE& v : group->variables)
      if (v.name == name && v.type == SCRATCH_NUMBER) *out = v.number;
  };
  // Type 2 takes h1 and d1, type 3 h2 and d2. For another type, or a name not found, the row keeps
  // its values.
  if (type == 2) number("h1", &row->Depth), number("d1", &row->Diameter);
  if (type == 3) number("h2", &row->Depth), number("d2", &row->Diameter);
  return scratch_delete_set(set) != 0;
}

// Adds the holes whose boxes overlap the geometry's, placed relative to the element. A hole that
// cannot be read is left out without failing the element, and no geometry means no holes.
bool CollectElementHoles(ELEM_RECORD* record, ENT_HEADER* geometry, ENT_HEADER* element) {
  if (!geometry) return true;
  std::vector<ENT_HEADER*> found;
  if (!mdb_holes_cached)
    for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) mdb_find_holes(e, &found);
  for (ENT_HEADER* o : mdb_holes_cached ? mdb_hole_cache : found) {
    if (o == geometry || !mdb_boxes_overlap(geometry, o)) continue;
    HOLE_ROW h;
    HoleRowInit(&h, o, element);
    if (HoleRowRead(&h, o)) record->AddHole(h);
  }
  return true;
}

void ModelDbHolesCache(bool on) {
  // Emptied in both cases, so switching it on again rebuilds the list from the present scene.
  mdb_hole_cache.clear();
  mdb_holes_cached = on;
  if (on)
    for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) mdb_find_holes(e, &mdb_hole_cache);
}

// --- MODEL_DB ---

bool MODEL_DB::Open(const char* file, int writePrices) {
  // The file name must fit into path with its terminator, since it is copied there at the end.
  // opened becomes 1 only once every table's recordset is open; after a failure Close releases
  // whatever was opened on the way.
  priced_materials.clear();
  opened = 0;
  write_prices = writePrices;
  if (!file || !*file || std::strlen(file) >= sizeof path) return false;
  if (!ModelDbCreate(file) || !dbb.NewADO_Database || !dbb.NewADO_Recordset) return false;
  try {
    connection.reset(dbb.NewADO_Database());
    if (!connection) return false;
    connection->SetShowErrors(0);
    if (!connection->Open(ModelDbConnection(file).c_str(), "", "")) return false;
    for (int t = 0; t < MT_COUNT; ++t) {
      recordsets[t].reset(dbb.NewADO_Recordset());
      CADORecordset* rs = recordsets[t].get();
      if (!rs) return false;
      rs->SetShowErrors(0);
      rs->SetCursorLocation(2);
      rs->SetCursorType(0);
      if (!rs->Open(connection.get(), ModelTableName(t), 2)) return false;
    }
  } catch (const plat::ComError&) {
    return false;
  }
  opened = 1;
  std::strcpy(path, file);
  return true;
}

void MODEL_DB::Close() {
  // The recordsets go before the connection they were opened on.
  for (auto& rs : recordsets) {
    if (rs && rs->IsOpen()) rs->Close();
    rs.reset();
  }
  if (connection) {
    if (connection->IsOpen()) connection->Close();
    connection.reset();
  }
  opened = 0;
  write_prices = 0;
  priced_materials.clear();
}

// --- MdbRow ---

MdbRow::MdbRow(MODEL_DB* db, int table) {
  // rs_ is set only when the new row was really added. Without it every setter and Done give a
  // failure instead of touching the recordset.
  CADORecordset* rs = db ? db->table(table) : nullptr;
  if (rs && rs->AddNew()) rs_ = rs;
}
MdbRow& MdbRow::i32(const char* column, std::int32_t v) {
  // ok_ stands last so that a column is still set after an earlier one failed, while the failure
  // itself is kept to the end. The other setters follow the same pattern.
  ok_ = rs_ && rs_->SetFieldValue(column, static_cast<int>(v)) && ok_;
  return *this;
}
MdbRow& MdbRow::i16(const char* column, std::int16_t v) {
  ok_ = rs_ && rs_->SetFieldValue(column, static_cast<short>(v)) && ok_;
  return *this;
}
MdbRow& MdbRow::dbl(const char* column, double v) {
  ok_ = rs_ && rs_->SetFieldValue(column, v) && ok_;
  return *this;
}
MdbRow& MdbRow::flag(const char* column, bool v) {
  ok_ = rs_ && rs_->SetFieldValue(column, v) && ok_;
  return *this;
}
MdbRow& MdbRow::text(const char* column, const std::string& v) {
  ok_ = rs_ && rs_->SetFieldValue(column, mdb_cut(v).c_str()) && ok_;
  return *this;
}
MdbRow& MdbRow::memo(const char* column, const std::string& v) {
  ok_ = rs_ && rs_->SetFieldValue(column, v.c_str()) && ok_;
  return *this;
}
MdbRow& MdbRow::date(const char* column, double ole_date, bool valid) {
  ok_ = rs_ && (valid ? rs_->SetFieldValue(column, OleDateTime{ole_date, kOleValid}) : rs_->SetFieldEmpty(column)) && ok_;
  return *this;
}
MdbRow& MdbRow::money(const char* column, double v) {
  // Currency is a whole number of ten-thousandths: 12.34567 becomes 123457. A value that is not
  // finite is written as 0.
  const double units = std::isfinite(v) ? std::round(v * 10000.0) : 0.0;
  ok_ = rs_ && rs_->SetFieldValue(column, OleCurrency{static_cast<std::int64_t>(units), kOleValid}) && ok_;
  return *this;
}
MdbRow& MdbRow::null_or_dbl(const char* column, const double* v) {
  ok_ = rs_ && (v ? rs_->SetFieldValue(column, *v) : rs_->SetFieldValue(column, plat::Variant::null())) && ok_;
  return *this;
}
MdbRow& MdbRow::null_or_text(const char* column, const std::string* v) {
  ok_ = rs_ && (v ? rs_->SetFieldValue(column, mdb_cut(*v).c_str()) : rs_->SetFieldValue(column, plat::Variant::null())) &&
        ok_;
  return *this;
}
MdbRow& MdbRow::matrix(const double (&m)[12]) {
  static const char* const kColumns[12] = {"MatrA11", "MatrA12", "MatrA13", "MatrA14", "MatrA21", "MatrA22",
                                           "MatrA23", "MatrA24", "MatrA31", "MatrA32", "MatrA33", "MatrA34"};
  for (int i = 0; i < 12; ++i) dbl(kColumns[i], m[i]);
  return *this;
}

bool MdbRow::Done() {
  if (!rs_) return false;
  // Update runs before ok_ is looked at, so the added row is completed even after a failed column;
  // the answer is then still false.
  return rs_->Update() && ok_;
}

// --- ELEM_RECORD ---

int ELEM_RECORD::AddParam(const PARAM_ROW& row) {
  params.push_back(row);
  return static_cast<int>(params.size());
}
int ELEM_RECORD::AddAttribute(const ATTR_ROW& row) {
  attributes.push_back(row);
  return static_cast<int>(attributes.size());
}
int ELEM_RECORD::AddHole(const HOLE_ROW& row) {
  holes.push_back(row);
  return static_cast<int>(holes.size());
}
bool ELEM_RECORD::FindParamNumber(const char* name, double* out) const {
  // The first parameter of that name decides, whatever its ParamType; out may be null when only
  // its presence matters.
  for (const PARAM_ROW& p : params)
    if (name && p.ParamName == name) {
      if (out) *out = p.NumValue;
      return true;
    }
  return false;
}

// Reads everything the record holds about one element. Parameters, attributes and holes are
// appended to what is there, so begin with a fresh record. FurnType must be read before the
// parameters and holes, which depend on it. False when the parameters could not be read in full,
// though the other fields are filled.
bool ELEM_RECORD::Read(ENT_HEADER* object) {
  if (!object) return false;
  object_ = object;
  UnitPos = mdb_int_attr(object, FurnAttrName(FA_UnitPos));
  ParentPos = mdb_int_attr(object, FurnAttrName(FA_ParentPos));
  TopParentPos = mdb_int_attr(object, FurnAttrName(FA_TopParentPos));
  DetailPos = mdb_int_attr(object, FurnAttrName(FA_DetailPos));
  CommonPos = mdb_int_attr(object, FurnAttrName(FA_CommonPos));
  LevelPos = mdb_int_attr(object, FurnAttrName(FA_LevelPos));
  ReadFurnTypeAttr(object, FurnType);
  FurnKind = mdb_int_attr(object, FurnAttrName(FA_FurnKind));
  const DetailFacts facts = ReadDetailFacts(object);
  // A PriceID kept as a text still counts by its number.
  PriceID = facts.price_id ? mdb_whole(*facts.price_id) : mdb_int_attr(object, FurnAttrName(FA_PriceID));
  std::string name;
  // The name falls back from UnitName to ElemName to "NoName"; an empty text counts as missing at
  // both steps.
  if (!(elem_attr_get_text(object, FurnAttrName(FA_UnitName), &name) && !name.empty()))
    name = facts.name && !facts.name->empty() ? *facts.name : "NoName";
  std::snprintf(Name, sizeof Name, "%s", name.c_str());
  Data = mdb_prim_text(object);
  mdb_read_attributes(this, object);

  // Placement relative to the owner.
  MAT4 owner_inverse;
  mat4_identity(&owner_inverse);
  // Multiplying by the inverse of the owner's placement leaves the part within the owner. Without
  // an owner that has a placement the object's own one is stored.
  if (object->owner && mdb_has_frame(object->owner)) {
    const MAT4 owner = mdb_frame(object->owner);
    if (!mat4_invert(&owner, &owner_inverse)) mat4_identity(&owner_inverse);
  }
  MAT4 position = mdb_frame(object);
  mat4_premultiply(&position, &owner_inverse);
  for (int i = 0; i < 12; ++i) matrix[i] = mdb_round(position.m[i]);

  // Sizes in the element's own coordinates.
  MAT4 own_inverse;
  const MAT4* to_own = nullptr;
  if (mdb_has_frame(object)) {
    const MAT4 own = mdb_frame(object);
    if (mat4_invert(&own, &own_inverse)) to_own = &own_inverse;
  }
  D_POINT lo{}, hi{};
  // Measured through the inverse of the object's placement, so a turned panel keeps its true
  // length and width. An inverted box leaves the sizes unset.
  if (obj_extents_tr(object, &lo, &hi, to_own) && lo.x <= hi.x) {
    XUnit = mdb_round(hi.x - lo.x);
    YUnit = mdb_round(hi.y - lo.y);
    ZUnit = mdb_round(hi.z - lo.z);
  }
  const bool params = mdb_read_proto_params(this, object);
  // Holes of panels (in their panel geometry) and profiles.
  bool holes = true;
  if (FurnType[0] == '0' && (FurnType[1] == '1' || FurnType[1] == '2'))
    holes = CollectElementHoles(this, FurnType[1] == '2' ? object : FindPanelGeometry(object), object);
  return params && holes;
}

// The caller gives both positions, since a HOLE_ROW knows only its holder. Nothing is written when
// the row cannot be added.
bool HoleRowWrite(const HOLE_ROW& row, MODEL_DB* db, std::int32_t unitPos, std::int32_t holePos) {
  MdbRow r(db, MT_HOLES);
  if (!r.added()) return false;
  r.i32("UnitPos", unitPos).i32("HolePos", holePos);
  r.matrix(row.matrix);
  r.dbl("Diameter", row.Diameter).dbl("Depth", row.Depth).i32("HolderPos", row.HolderPos);
  return r.Done();
}

// --- entries ---

int ModelDbIsElement(const ENT_HEADER* object) {
  // An element has a FurnType other than "010000", the type FindBaseGeometry looks for.
  if (!object || !elem_attr_present(object, FurnAttrName(FA_FurnType))) return 0;
  char type[7];
  ReadFurnTypeAttr(object, type);
  return std::strncmp(type, "010000", 6) != 0 ? 1 : 0;
}

ENT_HEADER* FindBaseGeometry(ENT_HEADER* object) {
  // Members of a type beginning "8004" are not searched, so a base geometry inside them is not
  // taken for the object's own.
  return mdb_find_in_tree(
      object,
      [](ENT_HEADER* o) {
        char type[7];
        ReadFurnTypeAttr(o, type);
        return elem_attr_present(o, FurnAttrName(FA_FurnType)) && std::strcmp(type, "010000") == 0;
      },
      [](ENT_HEADER* o) { return mdb_type_begins(o, "8004"); });
}

ENT_HEADER* FindPanelGeometry(ENT_HEADER* object) {
  return mdb_find_in_tree(object, [](ENT_HEADER* o) { return o->type == OT_PANEL; }, nullptr);
}

// Read at the first call and then kept. A list read while the catalogue is closed is empty and
// stays so until ModelDbResetAttrList is called.
const std::vector<std::string>& ModelDbAttrList() {
  if (!mdb_attr_list_read) {
    mdb_attr_list = mdb_load_attr_list();
    mdb_attr_list_read = true;
  }
  return mdb_attr_list;
}
void ModelDbResetAttrList() {
  mdb_attr_list.clear();
  mdb_attr_list_read = false;
}

int ModelDbRenumber(int flag) {
  // A renumbering installed in the seam replaces the one here entirely, and its result is reduced
  // to 1 or 0.
  if (furn_model_seams.scene.renumber) return furn_model_seams.scene.renumber(flag) ? 1 : 0;
  return mdb_own_renumber(flag);
}
