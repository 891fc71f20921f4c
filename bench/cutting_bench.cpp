// The cutting table "J7Ras.dbf" of 5,000 sheet details written by
// WriteCuttingDbf (the scene walked, the units numbered, the rules applied,
// the records written through the record files), against shapelib writing the
// same 42 fields from the same attributes with DBFCreateEx (code page 866),
// DBFAddField and DBFWrite*Attribute. Both tables are read back and compared
// record by record first.
#include <benchmark/benchmark.h>
#include <shapefil.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "frame/registration/ui_register.h"
#include "frame/seams.h"
#include "furniture/attrs/attr_defs.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/model/cut_dbf.h"
#include "furniture/model/cut_rules.h"
#include "furniture/model/unit_numbers.h"
#include "furniture/tests/dbf_read.h"
#include "furniture/panels/cut2_services.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "scene/attr/attr_defs.h"
#include "scene/tools/sample_scene.h"

namespace {

// Writes the same cutting table in two ways and times both: WriteCuttingDbf, and shapelib_table,
// which fills the fields from the scene's attributes through shapelib. scene() builds the shared
// global scene once and must run before check_same(), because both writers walk that scene.
// check_same() then writes both files once, reads them back and compares them field by field, so
// the timed loops start from tables known to agree. Both files go to one temporary folder and are
// written again in every iteration.
constexpr int kDetails = 5000;

std::string folder() {
  static const std::string f = [] {
    const std::filesystem::path p = std::filesystem::temp_directory_path() / "ordel_cutting_bench";
    std::filesystem::create_directories(p);
    return p.string() + "/";
  }();
  return f;
}

// The scene: 5,000 top-level sheet details with sizes, names and numbers.
void scene() {
  static const bool ready = [] {
    if (!sample_model_setup()) return false;
    // The define hook is set and registration opened before AddModuleAttributes runs, and
    // registration is closed straight after. The named attributes set in the loop below come after
    // that.
    frame_seams.attributes.define = &attr_def_create;
    ui_registration_open = 1;
    AddModuleAttributes();
    ui_registration_open = 0;
    // The periods differ so that sizes, direction, count and name vary in many combinations.
    // Detail 401, for example, is 301 by 301 with PanDir 2, ZUDCount 2 and the name "Side".
    for (int i = 0; i < kDetails; ++i) {
      ENT_HEADER* g = obj_alloc(OT_GROUP);
      mat4_identity(&ent_data_as<COMPOSITE_DATA>(g)->placement);
      lst_append_in_slot(0, &scene_state.scene_objects, g);
      elem_attr_set_text(g, "UnitCode", "20");
      elem_attr_set_number(g, "GroupID", 17);
      elem_attr_set_number(g, "XUnit", 300 + i % 400);
      elem_attr_set_number(g, "YUnit", 200 + i % 300);
      elem_attr_set_number(g, "ZUnit", 16);
      elem_attr_set_number(g, "PanDir", i % 3);
      elem_attr_set_number(g, "ZUDCount", 1 + i % 4);
      elem_attr_set_text(g, "ElemName", i % 2 ? "Side" : "Shelf");
    }
    CuttingOrderSet("B-5000");
    return true;
  }();
  if (!ready) bench_differ("the scene could not be made");
}

// Reads a numeric attribute, giving the fallback when the object has no such number.
double number(const ENT_HEADER* o, const char* name, double fallback) {
  double v = 0;
  return elem_attr_get_number(o, name, &v) ? v : fallback;
}

// The same fields from the same attributes through shapelib.
bool shapelib_table(const std::string& path) {
  DBFHandle h = DBFCreateEx(path.c_str(), "866");
  if (!h) return false;
  // The columns are created in the order of kCuttingDbfFields, and the rows below are written by
  // position, so the two orders must match.
  for (const DbfOutField& f : kCuttingDbfFields)
    DBFAddField(h, f.name, f.type == 'C' ? FTString : FTDouble, f.width, f.decimals);
  // The numbering has to come before the loop, which reads PorNumber from each object. It is
  // repeated in every call, so its cost is part of the time measured.
  RenumberUnitsForExport();
  int row = 0;
  const std::string order = CuttingOrderText;
  const std::string title = ScenePathBaseName();
  for (ENT_HEADER* o = scene_state.scene_objects.first; o; o = o->links[0].next, ++row) {
    const int mode = CuttingTurnMode(o, CUT_FORMAT_DBF);
    double x = number(o, "XUnit", 0), y = number(o, "YUnit", 0);
    // Turn mode 1 exchanges the sides: a detail of 301 by 200 is written as 200 by 301.
    if (mode == 1) std::swap(x, y);
    std::string name;
    elem_attr_get_text(o, "ElemName", &name);
    double por = 0;
    const bool numbered = elem_attr_get_number(o, "PorNumber", &por) != 0;
    // k is the column and moves on by one with every write; the writes add up to 42. A branch that
    // has no value still writes a null, since skipping it would shift the later fields into the
    // wrong columns.
    int k = 0;
    DBFWriteStringAttribute(h, row, k++, std::to_string(mode).c_str());
    DBFWriteStringAttribute(h, row, k++, order.c_str());
    DBFWriteDoubleAttribute(h, row, k++, 0);
    DBFWriteStringAttribute(h, row, k++, std::to_string(CuttingWhole(por)).c_str());
    DBFWriteDoubleAttribute(h, row, k++, x);
    DBFWriteDoubleAttribute(h, row, k++, y);
    DBFWriteNULLAttribute(h, row, k++);  // MAT
    DBFWriteNULLAttribute(h, row, k++);  // MATID
    DBFWriteNULLAttribute(h, row, k++);  // TMAT
    DBFWriteNULLAttribute(h, row, k++);  // TMATID
    DBFWriteDoubleAttribute(h, row, k++, number(o, "ZUnit", 0));
    // A detail without a count is written as one piece.
    DBFWriteDoubleAttribute(h, row, k++, number(o, "ZUDCount", 1));
    DBFWriteStringAttribute(h, row, k++, name.empty() ? " " : name.c_str());
    for (int g = 0; g < 8; ++g) DBFWriteStringAttribute(h, row, k++, "");
    for (int e = 0; e < 4; ++e) DBFWriteDoubleAttribute(h, row, k++, 0);
    // Null and 0 are different contents in a DBF field, so these four cannot be merged with the
    // zeros above.
    for (int e = 0; e < 4; ++e) DBFWriteNULLAttribute(h, row, k++);
    DBFWriteNULLAttribute(h, row, k++);  // UTK
    // The scene's base name and the unit number joined by a point: "Kitchen" and 12 would give
    // "Kitchen.12".
    if (numbered) DBFWriteStringAttribute(h, row, k++, (title + "." + std::to_string(CuttingWhole(por))).c_str());
    else DBFWriteNULLAttribute(h, row, k++);
    DBFWriteNULLAttribute(h, row, k++);  // RN
    DBFWriteNULLAttribute(h, row, k++);  // SN
    DBFWriteStringAttribute(h, row, k++, "");
    for (int n = 0; n < 6; ++n) DBFWriteDoubleAttribute(h, row, k++, 0);
    for (int n = 0; n < 2; ++n) {
      if (numbered) DBFWriteDoubleAttribute(h, row, k++, CuttingWhole(por));
      else DBFWriteNULLAttribute(h, row, k++);
    }
  }
  // Closing writes out the last record and the header, so it belongs to the timed work and must
  // precede any reading of the file.
  DBFClose(h);
  return true;
}

void check_same() {
  static const bool checked = [] {
    const std::string ours = folder() + "J7Ras.dbf", theirs = folder() + "shp.dbf";
    bench_require(WriteCuttingDbf(ours.c_str()) == 1, "WriteCuttingDbf failed");
    bench_require(shapelib_table(theirs), "shapelib could not write its table");
    // Both files go through the same reader, so the comparison is of field values and not of raw
    // file bytes.
    const auto a = furn_test::read_dbf(ours, nullptr, ""), b = furn_test::read_dbf(theirs, nullptr, "");
    bench_require(a.size() == kDetails && b.size() == kDetails, "the tables do not hold 5,000 records each");
    // Goes through the fields of our record and looks each up by name in shapelib's. count is
    // asked before at, also in the message, because at throws for a missing name.
    for (std::size_t i = 0; i < a.size(); ++i)
      for (const auto& [name, value] : a[i])
        bench_require(b[i].count(name) && b[i].at(name) == value,
                      "record " + std::to_string(i + 1) + " field " + name + ": " + value + " against " +
                          (b[i].count(name) ? b[i].at(name) : std::string("none")));
    return true;
  }();
  (void)checked;
}

void BM_write_cutting_dbf(benchmark::State& state) {
  // The scene and the comparison come before the loop, so neither is timed.
  scene();
  check_same();
  const std::string path = folder() + "J7Ras.dbf";
  for (auto _ : state) benchmark::DoNotOptimize(WriteCuttingDbf(path.c_str()));
}

void BM_shapelib_dbf(benchmark::State& state) {
  scene();
  check_same();
  const std::string path = folder() + "shp.dbf";
  // Each pass creates the file anew, fields included, just as the other side writes its whole
  // table.
  for (auto _ : state) benchmark::DoNotOptimize(shapelib_table(path));
}

BENCHMARK(BM_write_cutting_dbf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_shapelib_dbf)->Unit(benchmark::kMillisecond);

// The limit is 2: writing through the record files may take up to twice shapelib's time.
[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"J7Ras.dbf of 5,000 details / shapelib", "BM_write_cutting_dbf", "BM_shapelib_dbf", {}, 2}),
};

}  // namespace
