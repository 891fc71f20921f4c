/*
 * Fills and writes the database records of accessories, edge bands, balusters, profiles and long
 * elements. ModelDbMakeLongsRecord picks the record class from the first two characters of the
 * furniture type; Read then takes values from the scene object into fields and parameter rows, and
 * Write puts out the general element rows first and the row of the kind after them. A long element
 * is a profile and a baluster record at once: LONG_KIND_TABLE gives it a reader and a writer by
 * its LongType, and these reuse the code of the two base kinds. Read has to come before Write,
 * which takes its values from the fields.
 */
#include "furniture/model/modeldb_longs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/files/bfs_le.h"
#include "core/text/guid.h"
#include "furniture/catalogue/db_records.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/elements/elem_desc.h"
#include "furniture/elements/profile_desc.h"
#include "furniture/frame/type_builtins.h"
#include "furniture/model/modeldb_params.h"
#include "furniture/model/seams.h"
#include "furniture/panels/panel_desc.h"
#include "geom/kernel/mat4.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_model.h"
#include "scene/panel/pnl_work.h"

namespace {

constexpr double kLongsPi = 3.141592653589793;

// Used for the baluster cuts: 0.7853981… radians gives 45.
double longs_degrees(double radians) { return radians / kLongsPi * 180.0; }

// Drops the fraction towards zero, so 2.9 gives 2 and -2.9 gives -2. NaN and infinities give 0,
// and the value is clamped to the 32-bit range before the cast, because casting an out-of-range
// double is undefined behaviour.
std::int32_t longs_whole(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<std::int32_t>(std::trunc(std::fmax(std::fmin(v, 2147483647.0), -2147483648.0)));
}

std::int32_t longs_id(const ObjId& id) { return db_oid_number(oid_of(id)); }

// Appends one number parameter of the element's own table.
void longs_param(ELEM_RECORD* r, const char* table, std::int32_t hold2, const char* name, double value) {
  // The row copies UnitPos as it stands at this call, so the record's position must be set before
  // any parameter is added; a later change does not reach rows already in the list.
  PARAM_ROW row;
  ParamRowSet(&row, table, r->UnitPos, hold2, 0, name, 0, value, "");
  r->AddParam(row);
}

// The owner that is a panel: a panel description or an element description.
ENT_HEADER* longs_panel_owner(ENT_HEADER* object) {
  // The walk starts at the owner, so an object that is itself a panel does not find itself. The
  // nearest matching ancestor wins.
  for (ENT_HEADER* o = object ? object->owner : nullptr; o; o = o->owner)
    if (IsObjBlob61(o) || IsObjElemDescBlob(o)) return o;
  return nullptr;
}

// The end cut of a profile end as its two angle rows: kind 1 the first name,
// kind 2 the second (written first), any other kind both 0.
void longs_end_rows(PROFILE_RECORD* r, const ElemEnd& end, const char* first, const char* second) {
  // Both rows are written in every case, so a reader finds a 0 rather than a missing name. With
  // the names Ang1 and Ang3 and an angle of 30, mitre 1 gives Ang1 = 30 and Ang3 = 0, mitre 2
  // gives Ang3 = 30 and Ang1 = 0. The angle goes out as the end holds it, with no conversion here.
  if (end.mitre == 1) {
    longs_param(r, "TProfiles", 0, first, end.angle);
    longs_param(r, "TProfiles", 0, second, 0);
  } else if (end.mitre == 2) {
    longs_param(r, "TProfiles", 0, second, end.angle);
    longs_param(r, "TProfiles", 0, first, 0);
  } else {
    longs_param(r, "TProfiles", 0, first, 0);
    longs_param(r, "TProfiles", 0, second, 0);
  }
}

}  // namespace

// --- accessories ---

bool ACCESSORY_RECORD::Write(MODEL_DB* db) {
  // A failed base write does not stop the accessory row; it is remembered and makes the final
  // result false.
  const bool base = ELEM_RECORD::Write(db);
  MdbRow row(db, MT_ACCESSORIES);
  if (!row.added()) return false;
  row.i32("UnitPos", UnitPos);
  return row.Done() && base;
}

// --- bands ---

bool BAND_RECORD::Read(ENT_HEADER* object) {
  // Bands come in two forms: one with a "ProtoParams" set, whose values are looked up by parameter
  // name, and one drawn as a body on a panel edge, which is measured in the panel's frame.
  if (!ELEM_RECORD::Read(object)) return false;
  bool ok = true;
  if (elem_attr_present(object, "ProtoParams")) {
    band_number = DetailPos;
    double v = 0;
    // A missing BegX, Length or ColorID keeps the field's earlier value and turns the result
    // false, but reading goes on so that the other fields are still filled.
    if (FindParamNumber("BegX", &v)) BegX = v;
    else ok = false;
    if (FindParamNumber("Length", &v)) Length = v;
    else ok = false;
    if (FindParamNumber("ColorID", &v)) ColorID = longs_whole(v);
    else ok = false;
    // The side is stored negated: Side 2 gives WorkID -2. A missing Side gives 0 and does not
    // count as a failure.
    WorkID = FindParamNumber("Side", &v) ? -longs_whole(v) : 0;
    // A missing Width ends the read at once, unlike the values above.
    if (!FindParamNumber("Width", &v)) return false;
    Width = v;
    return ok;
  }

  ENT_HEADER* panel = longs_panel_owner(object);
  ENT_HEADER* geometry = panel ? FindPanelGeometry(panel) : nullptr;
  // A band drawn on an edge is a body tagged with its length and band ids.
  if (!geometry || pnl_tag_of(object) != PNL_TAG_VALUES) return false;
  // Both functions are reached through pointers that may be unset; without either of them a drawn
  // band cannot be read.
  const FURN_MODEL_BAND_SEAMS& seams = furn_model_seams.bands;
  if (!seams.strip || !seams.definition) return false;
  MAT4 frame;
  mat4_identity(&frame);
  int mirror = 0;
  // When no frame can be had from the panel geometry, the band is measured in the identity frame
  // instead of failing.
  if (!omod_object_frame(geometry, &frame, &mirror)) mat4_identity(&frame);
  std::int32_t work = 0;
  double length = 0, width = 0;
  if (!seams.strip(object, &frame, &work, &length, &width)) return false;
  Width = width;
  std::int32_t material = 0;
  std::vector<std::uint8_t> data;
  // The material returned here serves as a test for a usable definition; the price material is
  // taken from the data block below.
  if (!seams.definition(work, &material, &data) || material == 0) return false;
  // CoeffH, ShiftH, material id, colour id, work flags.
  if (data.size() < 28) return false;
  // The block is read at fixed offsets: two 8-byte doubles and three 4-byte integers, 28 bytes in
  // all, which is why a shorter one is refused above.
  const double coeff = sf::image_get<double>(data.data(), 0);
  const double shift = sf::image_get<double>(data.data(), 8);
  const std::int32_t block_material = sf::image_get<std::int32_t>(data.data(), 16);
  const std::int32_t colour = sf::image_get<std::int32_t>(data.data(), 20);
  const std::uint32_t flags = sf::image_get<std::uint32_t>(data.data(), 24);
  PriceID = block_material;
  ColorID = colour;
  // A colour equal to the material means the block names no separate colour, so the colour comes
  // from the material's "N3" parameter. With both ids 120 and N3 = 45, ColorID becomes 45; without
  // the lookup function or the parameter it becomes 0.
  if (colour == block_material) {
    double n3 = 0;
    const FURN_MODEL_PRICE_SEAMS& prices = furn_model_seams.prices;
    ColorID = prices.num_param && prices.num_param(block_material, "N3", &n3) ? longs_whole(n3) : 0;
  }
  WorkID = work;
  // Must be set before the three rows below, which carry it as their second key.
  band_number = DetailPos;
  Length = math_round_decimals(length, 3);
  BegX = 0;
  longs_param(this, "TBand", band_number, "flWork", static_cast<double>(flags));
  longs_param(this, "TBand", band_number, "CoeffH", coeff);
  longs_param(this, "TBand", band_number, "ShiftH", shift);
  return ok;
}

bool BAND_RECORD::Write(MODEL_DB* db) {
  const bool base = ELEM_RECORD::Write(db);
  MdbRow row(db, MT_BANDS);
  if (!row.added()) return false;
  row.i32("UnitPos", UnitPos).dbl("BegX", BegX).dbl("Length", Length).dbl("Width", Width).i32("WorkID", WorkID);
  if (!row.Done()) return false;
  // Reached after the band row has been written; a failed row returns earlier and adds no
  // material.
  ModelDbAddMaterial(db, ColorID);
  return base;
}

// --- balusters ---

bool BALUSTER_RECORD::ReadBaluster(const ElemDesc& d, const ENT_HEADER* object) {
  // Takes an already opened description, so that both the plain baluster record and the long
  // element can use it. A missing "Length" attribute is stored as -1.
  double length = 0;
  BalusterLength = elem_attr_get_number(object, "Length", &length) ? length : -1.0;
  const ElemRailBlock& rail = d.rail;
  // Rail width, total height, top rail, bottom rail, first offset, end margin,
  // step, run length, second leg, bend radius.
  longs_param(this, "TBaluster", 0, "HTop", rail.dims[2]);
  longs_param(this, "TBaluster", 0, "HBottom", rail.dims[3]);
  longs_param(this, "TBaluster", 0, "BegShift", rail.dims[4]);
  longs_param(this, "TBaluster", 0, "EndShift", rail.dims[5]);
  longs_param(this, "TBaluster", 0, "Step", rail.dims[6]);
  // A cut row exists just for an end that has a mitre; an end without one adds no row, where the
  // profile ends write zeros.
  if (rail.start.mitre) longs_param(this, "TBaluster", 0, "BegCut", longs_degrees(rail.start.angle));
  if (rail.finish.mitre) longs_param(this, "TBaluster", 0, "EndCut", longs_degrees(rail.finish.angle));
  // The form numbers are translated, not copied: run form 0 gives 0, run form 1 gives 2 with the
  // two leg lengths and the radius as extra rows, and other values give 99 with no extra rows.
  if (rail.run_form == 0) {
    BalusterFormType = 0;
  } else if (rail.run_form == 1) {
    BalusterFormType = 2;
    longs_param(this, "TBaluster", 0, "LengthX", rail.dims[7]);
    longs_param(this, "TBaluster", 0, "LengthY", rail.dims[8]);
    longs_param(this, "TBaluster", 0, "Radius", rail.dims[9]);
  } else {
    BalusterFormType = 99;
  }
  return true;
}

bool BALUSTER_RECORD::Read(ENT_HEADER* object) {
  ElemDesc d;
  if (!object || !ElemDescFromObject(object, &d, 0)) {
    ElemDescFree(&d);
    return false;
  }
  const bool ok = ReadBaluster(d, object);
  ElemDescFree(&d);
  return ok;
}

bool BALUSTER_RECORD::Write(MODEL_DB* db) {
  const bool base = ELEM_RECORD::Write(db);
  MdbRow row(db, MT_BALUSTERS);
  if (!row.added()) return false;
  row.i32("UnitPos", UnitPos).dbl("Length", BalusterLength).i32("FormType", BalusterFormType);
  bool ok = row.Done() && base;
  // PathRowWrite stands before "&& ok" so that the remaining contours are still written after one
  // fails. Swapping the operands would skip them.
  for (const PATH_ROW& p : contours) ok = PathRowWrite(p, db, UnitPos) && ok;
  return ok;
}

// --- profiles ---

bool ProfileArcParams(PROFILE_RECORD* r, const ProfileDesc& blob) {
  // The names stand in the order of the values in blob.path, since the loop below pairs them by
  // index. A name moved or added here must match that array.
  static const char* const kArc[] = {"ArcChord.Chord", "ArcChord.Caving"};
  static const char* const kLines[] = {"LinesArc.L1", "LinesArc.L2", "LinesArc.A", "LinesArc.R", "LinesArc.Sym"};
  static const char* const kRadius[] = {"ArcRad.R", "ArcRad.BegAngle", "ArcRad.EndAngle"};
  const char* const* names = nullptr;
  int count = 0;
  // For example, path kind 3 sets FormType 3 and writes path[0] to path[2] as R, BegAngle and
  // EndAngle. Kind 0 and unknown kinds leave count at 0 and add no rows.
  switch (blob.path_kind) {
    case 0: r->FormType = 0; break;
    case 1: r->FormType = 1, names = kArc, count = 2; break;
    case 2: r->FormType = 2, names = kLines, count = 5; break;
    case 3: r->FormType = 3, names = kRadius, count = 3; break;
    default: r->FormType = 99; break;
  }
  for (int i = 0; i < count; ++i) longs_param(r, "TProfiles", 0, names[i], blob.path[i]);
  return true;
}

// Shared by profile objects and long elements, which build a ProfileDesc of their own for it. It
// sets the colour, the form type and the parameter rows but not Length, which the callers set
// themselves.
bool ProfileParamsFromBlob(PROFILE_RECORD* r, const ProfileDesc& blob) {
  r->ColorID = blob.colour;
  longs_param(r, "TProfiles", 0, "P_1", blob.trim_start);
  longs_param(r, "TProfiles", 0, "P_2", blob.trim_end);
  longs_param(r, "TProfiles", 0, "Angle", blob.section_angle);
  longs_param(r, "TProfiles", 0, "Sd_X", blob.section_offset[0]);
  longs_param(r, "TProfiles", 0, "Sd_Y", blob.section_offset[1]);
  longs_param(r, "TProfiles", 0, "SymX", blob.mirror_x);
  longs_param(r, "TProfiles", 0, "SymY", blob.mirror_y);
  longs_param(r, "TProfiles", 0, "TexRotate", blob.texture_along);
  longs_end_rows(r, blob.start, "Ang1", "Ang3");
  longs_end_rows(r, blob.finish, "Ang2", "Ang4");
  return ProfileArcParams(r, blob);
}

bool PROFILE_RECORD::Read(ENT_HEADER* object) {
  if (!ELEM_RECORD::Read(object)) return false;
  from_blob = IsObjBlob62(object) ? 1 : 0;
  double v = 0;
  Length = elem_attr_get_number(object, "Length", &v) ? v : -1.0;
  if (from_blob) {
    ProfileDesc d;
    const bool read = ObjBlob62Read(object, &d) != 0;
    return ProfileParamsFromBlob(this, d) && read;
  }
  // A profile without a blob is described by plain attributes: a missing "KID" gives colour -1,
  // and a "CurvePath" above 0 gives form 3, otherwise 0. No arc rows are added on this path.
  ColorID = elem_attr_get_number(object, "KID", &v) ? longs_whole(v) : -1;
  FormType = elem_attr_get_number(object, "CurvePath", &v) && v > 0 ? 3 : 0;
  return true;
}

// Also runs for long elements of the profile kinds, through LONGS_RECORD::WriteProfile, so a
// change here affects their rows too.
bool PROFILE_RECORD::Write(MODEL_DB* db) {
  const bool base = ELEM_RECORD::Write(db);
  MdbRow row(db, MT_PROFILES);
  if (!row.added()) return false;
  row.i32("UnitPos", UnitPos).dbl("Length", Length).i32("ColorID", ColorID).i32("FormType", FormType);
  if (!row.Done()) return false;
  ModelDbAddMaterial(db, ColorID);
  return base;
}

// --- long elements ---

// Entries 8 to 10 write the element's own rows too: a TLongs row must name a TElems row.
const LONG_KIND_ENTRY LONG_KIND_TABLE[kLongKindEntries] = {
    {0, 0, &LONGS_RECORD::ReadSheet, &LONGS_RECORD::WriteElement},
    {0, 1, &LONGS_RECORD::ReadSheet, &LONGS_RECORD::WriteElement},
    {0, 2, &LONGS_RECORD::ReadSheet, &LONGS_RECORD::WriteElement},
    {1, 3, &LONGS_RECORD::ReadProfile, &LONGS_RECORD::WriteProfile},
    {1, 4, &LONGS_RECORD::ReadProfile, &LONGS_RECORD::WriteProfile},
    {1, 6, &LONGS_RECORD::ReadProfile, &LONGS_RECORD::WriteProfile},
    {2, 7, &LONGS_RECORD::ReadBalusterKind, &LONGS_RECORD::WriteBaluster},
    {1, 5, &LONGS_RECORD::ReadProfile, &LONGS_RECORD::WriteProfile},
    {3, 8, &LONGS_RECORD::ReadNothing, &LONGS_RECORD::WriteElement},
    {4, 9, &LONGS_RECORD::ReadNothing, &LONGS_RECORD::WriteElement},
    {99, 99, &LONGS_RECORD::ReadNothing, &LONGS_RECORD::WriteElement},
};

// The third and fourth characters of the type, read as a number from 1, select the table entry.
// "0308…" gives 8, so entry 7 and LongType 5; "0325…" is capped to the last entry and gives 99.
std::int32_t LongTypeFromObject(const ENT_HEADER* object) {
  if (!object || !elem_attr_present(object, "FurnType")) return 99;
  char type[7];
  ReadFurnTypeAttr(object, type);
  int n = 0;
  if (type[2] >= '0' && type[2] <= '9' && type[3] >= '0' && type[3] <= '9') n = (type[2] - '0') * 10 + (type[3] - '0');
  // 0 or no number there selects no entry: the unknown kind.
  const int entry = n <= 0 ? kLongKindEntries - 1 : std::min(n - 1, kLongKindEntries - 1);
  return LONG_KIND_TABLE[entry].LongType;
}

// The table is ordered by the type digits, not by LongType (LongType 5 sits at entry 7), so
// LongType cannot serve as an index and is searched for. An unlisted value gets the last, unknown
// entry.
int LongKindEntry(std::int32_t longType) {
  for (int i = 0; i < kLongKindEntries; ++i)
    if (LONG_KIND_TABLE[i].LongType == longType) return i;
  return kLongKindEntries - 1;
}

bool LONGS_RECORD::Read(ENT_HEADER* object) {
  // The kind is set before anything can fail, so the record has a valid LongType even when the
  // read returns false.
  LongType = LongTypeFromObject(object);
  const LONG_KIND_ENTRY& entry = LONG_KIND_TABLE[LongKindEntry(LongType)];
  LongMatType = entry.LongMatType;
  if (!ELEM_RECORD::Read(object)) return false;
  // Runs after the base read, as the kind readers add parameter rows that carry the element's
  // UnitPos.
  return (this->*entry.read)(object);
}

bool LONGS_RECORD::ReadSheet(ENT_HEADER* object) {
  ElemDesc d;
  // The kind test guards the d.panel fields used below. For any other kind nothing is set and the
  // read fails.
  const bool read = ElemDescFromObject(object, &d, 0) && d.kind == ELEM_PANEL;
  if (read) {
    LongTable = "TPanels";
    LongID = longs_id(d.element);
    longs_param(this, "TLongs", 0, "LongLength", d.panel.sizes[0]);
    longs_param(this, "TLongs", 0, "LongCutD", d.panel.sizes[2]);
    longs_param(this, "TLongs", 0, "LongCutE", d.panel.sizes[3]);
  }
  // Runs after failure as well as success, so the description is released on either path.
  ElemDescFree(&d);
  return read;
}

bool LONGS_RECORD::ReadProfile(ENT_HEADER* object) {
  ElemDesc d;
  const bool read = ElemDescFromObject(object, &d, 0) && (d.kind == ELEM_PROFILE || d.kind == ELEM_BENT_PROFILE);
  if (read) {
    LongID = longs_id(d.element);
    LongTable = "TProfiles";
    ProfileDesc p;
    // Gives starting values to the fields not set below, such as the trims, offsets and mirrors,
    // because ProfileParamsFromBlob writes rows from them too.
    ObjBlob62Init(&p);
    // Below 1 the colour is the profile material's own.
    const std::int32_t second = longs_id(d.profile.second);
    p.colour = second > 0 ? second : longs_id(d.profile.profile);
    p.start = d.profile.start;
    p.finish = d.profile.finish;
    if (d.kind == ELEM_PROFILE) {
      Length = d.profile.length;
      p.path_kind = 0;
    } else {
      p.path_kind = 2;
      double v = 0;
      Length = elem_attr_get_number(object, "Length", &v) ? v : -1.0;
      const double bend = d.profile.arc[2];
      // The sign of the bend carries its direction and its size the radius. A bend of 300 gives s
      // = 1: angle 90, radius 300, Sym 0. A bend of -300 gives angle -90, radius 300, Sym 1.
      // Within the tolerance s is 0, so the angle is 0 and Sym is 1.
      const double s = std::fabs(bend) <= geo_angle_tolerance ? 0.0 : (bend < 0 ? -1.0 : 1.0);
      p.path[0] = d.profile.arc[0];
      p.path[1] = d.profile.arc[1];
      p.path[2] = s * 90.0;
      p.path[3] = std::fabs(bend);
      p.path[4] = s != 1.0 ? 1.0 : 0.0;
    }
    ProfileParamsFromBlob(this, p);
  }
  ElemDescFree(&d);
  return read;
}

bool LONGS_RECORD::ReadBalusterKind(ENT_HEADER* object) {
  ElemDesc d;
  bool read = ElemDescFromObject(object, &d, 0) && d.kind == ELEM_BALUSTRADE;
  if (read) {
    LongID = longs_id(d.element);
    LongTable = "TBalusters";
    read = ReadBaluster(d, object);
  }
  ElemDescFree(&d);
  return read;
}

bool LONGS_RECORD::ReadNothing(ENT_HEADER*) { return true; }
// The class name in these three calls matters: a plain Write(db) would dispatch to
// LONGS_RECORD::Write, which calls back here, and recurse without end.
bool LONGS_RECORD::WriteElement(MODEL_DB* db) { return ELEM_RECORD::Write(db); }
bool LONGS_RECORD::WriteProfile(MODEL_DB* db) { return PROFILE_RECORD::Write(db); }
bool LONGS_RECORD::WriteBaluster(MODEL_DB* db) { return BALUSTER_RECORD::Write(db); }

bool LONGS_RECORD::Write(MODEL_DB* db) {
  // The writer is looked up again from LongType, so the field must still hold what Read stored;
  // another value would select the rows of another kind.
  const LONG_KIND_ENTRY& entry = LONG_KIND_TABLE[LongKindEntry(LongType)];
  // The element and kind rows go out before the TLongs row that refers to them. If they fail, the
  // TLongs row is still attempted and the result is false.
  const bool rows = (this->*entry.write)(db);
  MdbRow row(db, MT_LONGS);
  if (!row.added()) return false;
  row.i32("UnitPos", UnitPos).i32("LongType", LongType).i32("LongMatType", LongMatType);
  row.text("LongTable", LongTable).i32("LongID", LongID).i32("LongPreType", LongPreType);
  return row.Done() && rows;
}

// Returns a new record that the caller owns and may delete through the base pointer, as the base
// destructor is virtual. A null type or another prefix gives null. Balusters have no prefix here:
// they are reached as long elements, "03" with the digits 07 after it.
ELEM_RECORD* ModelDbMakeLongsRecord(const char* furn_type) {
  if (!furn_type) return nullptr;
  if (std::strncmp(furn_type, "02", 2) == 0) return new PROFILE_RECORD;
  if (std::strncmp(furn_type, "04", 2) == 0) return new ACCESSORY_RECORD;
  if (std::strncmp(furn_type, "05", 2) == 0) return new BAND_RECORD;
  if (std::strncmp(furn_type, "03", 2) == 0) return new LONGS_RECORD;
  return nullptr;
}
