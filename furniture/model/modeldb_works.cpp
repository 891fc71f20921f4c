/*
 * Gathers the version row and the work rows of a model and writes them, with their parameters, to
 * TVersion, TWorks and the parameter table. Both kinds go the same way: a Fill function builds the
 * row and its parameter list in memory, then a Write function stores the row first and its
 * parameters after it. Works are pulled one at a time through the works_next hook of the scene.
 * Their binary data are decoded at fixed offsets chosen by work type and polygon kind, and each
 * size is checked before the reads.
 */
#include "furniture/model/modeldb_works.h"

#include <cstring>
#include <ctime>
#include <string>

#include "core/app/product.h"
#include "core/msg/jou.h"
#include "core/msg/lang_text.h"
#include "furniture/model/modeldb_params.h"
#include "furniture/model/seams.h"
#include "platform/types/calendar.h"
#include "scene/file/scene_file_state.h"
#include "scene/file/scene_info.h"

namespace {

constexpr int kWorksMissingText = 34000;

// Version parameters are filed under "TVers" with all three key numbers 0, so the name alone tells
// them apart. Type 0 means the number counts, type 1 the text.
void vers_param(VERS_ROW* row, const std::string& name, std::int16_t type, double number, const std::string& text) {
  PARAM_ROW p;
  ParamRowSet(&p, "TVers", 0, 0, 0, name.c_str(), type, number, text.c_str());
  VersRowAddParam(row, p);
}

// Copies the bytes because a value may lie at an unaligned offset, such as a double at 84. There
// is no bounds check, so the caller must have tested the size.
template <class T>
T works_read(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  T v{};
  std::memcpy(&v, bytes.data() + at, sizeof v);
  return v;
}

// Stamps each parameter with the work's number and the current hold2 and hold3. WorkPos must
// therefore be set in the row before the first call.
struct WorkParamSink {
  WORK_ROW* row;
  std::int32_t hold2 = 0, hold3 = 0;
  void number(const char* name, double v) {
    PARAM_ROW p;
    ParamRowSet(&p, "TWorks", row->WorkPos, hold2, hold3, name, 0, v, "");
    WorkRowAddParam(row, p);
  }
  void text(const char* name, const std::string& v) {
    PARAM_ROW p;
    ParamRowSet(&p, "TWorks", row->WorkPos, hold2, hold3, name, 1, 0, v.c_str());
    WorkRowAddParam(row, p);
  }
};

// The work type's own parameters; false when its data are too short.
bool works_type_params(WORK_ROW* row, const std::vector<std::uint8_t>& d) {
  WorkParamSink s{row};
  const std::size_t n = d.size();
  switch (row->Type) {
    case 1: case 2: {
      // The last read is 4 bytes at offset 24, hence 28. The limits in the other cases follow the
      // same way: 40 + 4 gives 44 for type 100.
      if (n < 28) return false;
      const auto id1 = works_read<std::int32_t>(d, 16), id2 = works_read<std::int32_t>(d, 20);
      s.number("coeffH", works_read<double>(d, 0));
      s.number("flWork", works_read<std::uint32_t>(d, 24));
      s.number("id1", id1);
      // A second id equal to the first is stored as 0: 7 and 7 give 7 and 0, while 7 and 9 stay as
      // they are.
      s.number("id2", id2 == id1 ? 0 : id2);
      s.number("sdvH", works_read<double>(d, 8));
      break;
    }
    case 3:
      if (n < 8) return false;
      s.number("Allowance", works_read<double>(d, 0));
      break;
    case 4: {
      if (n < 256) return false;
      const char* text = reinterpret_cast<const char*>(d.data());
      // The text field is 256 bytes and may be full with no closing zero, so strnlen sets the end.
      s.text("Text", std::string(text, strnlen(text, 256)));
      break;
    }
    case 100: {
      if (n < 44) return false;
      const auto bend = works_read<std::int32_t>(d, 0);
      // Anything but 1 is taken as axis 2. The value is stored for bend types 4 and 5; others keep
      // BendType alone.
      const double axis = works_read<std::int32_t>(d, 4) == 1 ? 1 : 2;
      s.number("BendType", bend);
      if (bend == 4) {
        s.number("ArcChord.Caving", works_read<double>(d, 16));
        s.number("ArcChord.Chord", works_read<double>(d, 8));
        s.number("BendAxis", axis);
      } else if (bend == 5) {
        s.number("LinesArc.A", works_read<double>(d, 24));
        s.number("LinesArc.L1", works_read<double>(d, 8));
        s.number("LinesArc.L2", works_read<double>(d, 16));
        s.number("LinesArc.R", works_read<double>(d, 32));
        s.number("LinesArc.Sym", works_read<std::int32_t>(d, 40));
        s.number("BendAxis", axis);
      }
      break;
    }
    // Types without parameters of their own are no failure, but they leave before IsParametric is
    // set.
    default: return true;
  }
  row->IsParametric = 1;
  return true;
}

// Describes polygon data that are a plain run of doubles. bytes must be 8 times the number of
// names, as for kind 1004: 6 names, 48 bytes. Unused names stay null and end the run.
struct PolyNames {
  std::int32_t kind;
  std::size_t bytes;
  const char* names[6];
};
const PolyNames kPolyKinds[] = {
    {500, 16, {"Param 1: HalfDepth", "Param 2: Width"}},
    {501, 32, {"Param 1: Depth", "Param 2: Width", "Param 3: Vert", "Param 4: BoolX"}},
    {502, 8, {"Param 1: Radius"}},
    {503, 24, {"Param 1: Depth", "Param 2: Width", "Param 3: Radius"}},
    {600, 24, {"Param 1: Width", "Param 2: Bend", "Param 3: Radius"}},
    {601, 24, {"Param 1: Width", "Param 2: Height", "Param 3: Radius"}},
    {602, 24, {"Param 1: Length", "Param 2: Width", "Param 3: ExtraLength"}},
    {603, 32, {"Param 1: Length", "Param 2: Width", "Param 3: TopRadius", "Param 4: BottomRadius"}},
    {1000, 16, {"Param 1: Height", "Param 2: Width"}},
    {1001, 16, {"Param 1: Height", "Param 2: Width"}},
    {1002, 32, {"Param 1: Height", "Param 2: Width", "Param 3: SlotX", "Param 4: SlotY"}},
    {1003, 32, {"Param 1: Height", "Param 2: Width", "Param 3: SlotX", "Param 4: SlotY"}},
    {1004, 48,
     {"Param 1: Height", "Param 2: Width", "Param 3: TopRadius", "Param 4: BottomRadius", "Param 5: SlotX",
      "Param 6: SlotY"}},
    {1005, 24, {"Param 1: Height", "Param 2: TopRadius", "Param 3: BottomRadius"}},
    {1006, 40,
     {"Param 1: Height", "Param 2: TopChamferHeight", "Param 3: TopChamferWidth", "Param 4: BottomChamferHeight",
      "Param 5: BottomChamferWidth"}},
};

// The meaning of the three numbers depends on the cut type, and those a type does not use are
// dropped. An unknown type adds nothing here; the caller has already stored it as Cuttype.
void works_side_cut(WorkParamSink& s, std::int32_t cut, double p1, double p2, double p3) {
  switch (cut) {
    case 1: s.number("Param 1: Chamfer X", p1); s.number("Param 2: Chamfer Y", p2); break;
    case 2: case 3:
      s.number("Param 1: Shift X", p1); s.number("Param 2: Shift Y", p2); s.number("Param 3: Radius", p3); break;
    case 4: case 5: case 102: s.number("Param 1: Radius", p1); break;
    case 6: s.number("Param 1: Chamfer 1", p1); s.number("Param 2: Chamfer 2", p2); break;
    case 7:
      s.number("Param 1: Shift X", p1); s.number("Param 2: Shift Y", p2); s.number("Param 3: Shift vert X", p3); break;
    case 100: s.number("Param 1: CutDepth", p1); s.number("Param 2: CutWidth", p2); break;
    case 101:
      s.number("Param 1: TriangDepth", p1); s.number("Param 2: TriangWidth", p2); s.number("Param 3: TrianVert", p3);
      break;
    default: break;
  }
}

// The polygon's parameters; false when its data are too short.
bool works_poly_params(WORK_ROW* row, std::int32_t kind, const std::vector<std::uint8_t>& d) {
  // hold2 is 1 for polygon parameters and 0 for those of the work type, which keeps the two sets
  // apart under the same work.
  WorkParamSink s{row, 1, 0};
  s.number("PanPolyType", kind);
  if (kind == 2 || kind == 3) {
    // The furthest read is ShavSide of side 3, at 256 + 24 = 280, and it ends at 288.
    if (d.size() < 288) return false;
    s.number("Length", works_read<double>(d, 0));
    s.number("Width", works_read<double>(d, 8));
    for (std::size_t i = 0; i < 4; ++i) {
      // From here the side number, 0 to 3, is part of the key, so the same names can repeat for
      // the four sides.
      s.hold3 = static_cast<std::int32_t>(i);
      s.number("CaveSide", works_read<double>(d, 224 + 8 * i));
      s.number("ShavSide", works_read<double>(d, 256 + 8 * i));
      s.number("Gabs.x", works_read<double>(d, 16 + 16 * i));
      s.number("Gabs.y", works_read<double>(d, 24 + 16 * i));
      // The cut records are 36 bytes apart: the type, then three doubles. For side 3 the type is
      // at 80 + 108 = 188 and the numbers at 192, 200 and 208.
      const auto cut = works_read<std::int32_t>(d, 80 + 36 * i);
      s.number("Cuttype", cut);
      works_side_cut(s, cut, works_read<double>(d, 84 + 36 * i), works_read<double>(d, 92 + 36 * i),
                     works_read<double>(d, 100 + 36 * i));
    }
    row->IsParametric = 1;
    return true;
  }
  for (const PolyNames& k : kPolyKinds) {
    if (k.kind != kind) continue;
    if (d.size() < k.bytes) return false;
    // The limit of 6 is needed for kind 1004, whose names fill the array and leave no null to stop
    // at.
    for (std::size_t i = 0; i < 6 && k.names[i]; ++i) s.number(k.names[i], works_read<double>(d, 8 * i));
    row->IsParametric = 1;
    return true;
  }
  // Kind 1 is a contour; its TPaths row comes with the contour writer.
  return true;
}

}  // namespace

void VersRowClear(VERS_ROW* row) { *row = VERS_ROW{}; }

// Returns the number of parameters after adding.
int VersRowAddParam(VERS_ROW* row, const PARAM_ROW& param) {
  row->params.push_back(param);
  return static_cast<int>(row->params.size());
}

// Expects a cleared row, since parameters are appended: a second fill would double them. A full
// one has 46, two for each of the 22 tables and two for the scene.
bool VersRowFill(VERS_ROW* row) {
  char version[520] = {};
  app_product_info(1, version);
  row->Ver = version;
  row->MajorVer = 4;
  row->MinorVer = 0;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // tm counts years from 1900 and months from 0, hence the additions. The time goes in as seconds
  // of the day: 13:05:09 is 47109.
  row->date_valid = localtime_r(&now, &local) &&
                    plat::ole_from_civil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                         local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec, row->CurrentDateTime);
  for (int t = 0; t < MT_COUNT; ++t) {
    vers_param(row, std::string(ModelTableName(t)) + " Major Version", 0, ModelTableMajorVersion(t), "");
    vers_param(row, std::string(ModelTableName(t)) + " Minor Version", 0, ModelTableMinorVersion(t), "");
  }
  const SCENE_INFO* info = scene_file_state.scene_info_current;
  // Without a current scene both texts are written empty. strnlen keeps the read inside the
  // fixed-size fields.
  vers_param(row, "SceneFileName", 1, 0, info ? std::string(info->path, strnlen(info->path, sizeof info->path)) : "");
  vers_param(row, "SceneFileComment", 1, 0, info ? std::string(info->title, strnlen(info->title, sizeof info->title)) : "");
  return true;
}

bool VersRowWrite(const VERS_ROW& row, MODEL_DB* db) {
  MdbRow r(db, MT_VERSION);
  if (!r.added()) return false;
  r.i32("MajorVer", row.MajorVer).i32("MinorVer", row.MinorVer).text("Ver", row.Ver);
  r.date("CurrentDateTime", row.CurrentDateTime, row.date_valid);
  if (!r.Done()) return false;
  for (const PARAM_ROW& p : row.params) ParamRowWrite(p, db, 0);
  return true;
}

void WorkRowClear(WORK_ROW* row) { *row = WORK_ROW{}; }

int WorkRowAddParam(WORK_ROW* row, const PARAM_ROW& param) {
  row->params.push_back(param);
  return static_cast<int>(row->params.size());
}

// Both decoders run before their results are joined, and WorkPos is set first because they use it
// as the key.
bool WorkRowFill(WORK_ROW* row, const MODEL_WORK_DATA& work) {
  row->WorkPos = work.id;
  row->Name = work.name;
  row->Type = work.type;
  const bool type_ok = works_type_params(row, work.data);
  const bool poly_ok = works_poly_params(row, work.poly_kind, work.poly);
  return type_ok && poly_ok;
}

bool WorkRowWrite(const WORK_ROW& row, MODEL_DB* db) {
  MdbRow r(db, MT_WORKS);
  if (!r.added()) return false;
  r.i32("WorkPos", row.WorkPos).text("Name", row.Name).i32("Type", row.Type).flag("IsParametric", row.IsParametric != 0);
  bool ok = r.Done();
  // The write stands before "&& ok", so the remaining parameters are still tried after a failure.
  for (const PARAM_ROW& p : row.params) ok = ParamRowWrite(p, db, 0) && ok;
  return ok;
}

bool ModelDbWriteVersion(MODEL_DB* db) {
  VERS_ROW row;
  return VersRowFill(&row) && VersRowWrite(row, db);
}

// With no works_next hook a message goes to the journal and the result is still true, so a missing
// source of works does not count as an error.
bool ModelDbWriteWorks(MODEL_DB* db) {
  if (!furn_model_seams.scene.works_next) {
    jou_append(txt_load(kWorksMissingText), 1, 0);
    return true;
  }
  bool all = true;
  std::int32_t after = 0;
  for (;;) {
    // The hook gets the id of the previous work and gives the next one. Id 0 is both the start
    // value and the end mark, so no real work may have it.
    MODEL_WORK_DATA work;
    if (!furn_model_seams.scene.works_next(after, &work) || work.id == 0) break;
    // Moved on before the fill, so a work that is skipped is not asked for again.
    after = work.id;
    WORK_ROW row;
    // A work whose data are too short is left out; the next ones still go.
    if (!WorkRowFill(&row, work)) {
      all = false;
      continue;
    }
    all = WorkRowWrite(row, db) && all;
  }
  return all;
}
