// The engine's current parameter set filled by the test, over the module's
// macro built-ins' scene (furn_macro_fixture.h) with the panel registries:
// rows by name, changed or taken out, handed to the engine as the table a
// product's macro sees.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "furniture/tests/furn_macro_fixture.h"
#include "furniture/tobj/tobj_lookup.h"
#include "furniture/tobj/tobj_macro.h"
#include "furniture/tobj/tobj_state.h"
#include "geom/model/o_seams.h"
#include "scene/named/named_tables.h"
#include "scene/panel/pnl_registry.h"

namespace furn_test {

class ParamSetTest : public FurnMacroTest {
 protected:
  struct Row {
    std::string name;
    int type;  // 1 a number, 4 a text
    std::string value;
  };

  void SetUp() override {
    FurnMacroTest::SetUp();
    if (HasFatalFailure()) return;
    pnl_registry_init();
    named_tables_seams_install();
    ASSERT_EQ(tobj_state_create(nullptr, nullptr), 1);
    // Library looks are the look numbers plus 1000.
    model_seams.matlib_resolve_look_id = [](std::int32_t n) { return n + 1000; };
    shown();
  }
  void TearDown() override {
    TObjSetMacroTable(0, nullptr, nullptr, nullptr);
    free_cells();
    tobj_state_release();
    tobj_tables_free();
    model_seams.matlib_resolve_look_id = nullptr;
    named_tables_seams_remove();
    pnl_registry_free();
    FurnMacroTest::TearDown();
  }

  void set(const std::string& name, double value) { put(name, 1, number_text(value)); }
  void set(const std::string& name, const char* text) { put(name, 4, text); }
  void drop(const std::string& name) {
    std::erase_if(rows_, [&](const Row& r) { return r.name == name; });
  }
  // The rows become the engine's current set.
  void publish() {
    TObjSetMacroTable(0, nullptr, nullptr, nullptr);
    free_cells();
    for (const Row& r : rows_) {
      names_.push_back(tobj_text_new(r.name));
      types_.push_back(r.type);
      values_.push_back(tobj_cell_new(r.type, r.value.c_str()));
    }
    TObjSetMacroTable(static_cast<int>(names_.size()), names_.data(), values_.data(), types_.data());
  }
  // The stored numbers of the catalogue's (group, id): (value id, number)
  // pairs in ascending value ids.
  static void store(std::int32_t group, std::int32_t id, std::vector<std::pair<std::int32_t, double>> values) {
    std::vector<std::uint8_t> s;
    for (auto [key, value] : values) tobj_stream_number(&s, key, value);
    tobj_stream_end(&s);
    tobj_stored_values_add(group, id, s);
  }
  static int scene_count() {
    int n = 0;
    for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) ++n;
    return n;
  }

  std::vector<Row> rows_;

 private:
  static std::string number_text(double v) {
    char out[64];
    std::snprintf(out, sizeof out, "%.15g", v);
    return out;
  }
  void put(const std::string& name, int type, const std::string& value) {
    for (Row& r : rows_)
      if (r.name == name) {
        r.type = type;
        r.value = value;
        return;
      }
    rows_.push_back({name, type, value});
  }
  void free_cells() {
    for (char* n : names_) std::free(n);
    for (void* v : values_) std::free(v);
    names_.clear();
    values_.clear();
    types_.clear();
  }
  std::vector<char*> names_;
  std::vector<void*> values_;
  std::vector<std::int32_t> types_;
};

}  // namespace furn_test
