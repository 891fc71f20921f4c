// Section drawing tests: the catalogue link open, the marker and note
// definitions made under the names the language gives, and a recording
// drawing document that keeps every call as a line.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "core/text/resfield.h"
#include "furniture/drawing/drawing_doc.h"
#include "furniture/elements/seams.h"
#include "furniture/panels/section_context.h"
#include "furniture/state/module_state.h"
#include "furniture/tests/furn_fixture.h"
#include "scene/attr/attr_table.h"

namespace furn_test {

// The document's calls, one line each: "L x1 y1 x2 y2 style", "C x y r style",
// "T x y width height text", "D p1 p2 p3 orientation flags text", "H angle step", "E".
inline std::vector<std::string>& doc_calls() {
  static std::vector<std::string> calls;
  return calls;
}

inline std::string fmt(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

inline void install_recording_document() {
  doc_calls().clear();
  drawing_doc_seams.add_line = [](void*, double x1, double y1, double x2, double y2, int style) {
    doc_calls().push_back("L " + fmt(x1) + " " + fmt(y1) + " " + fmt(x2) + " " + fmt(y2) + " " +
                          std::to_string(style));
    return 1;
  };
  drawing_doc_seams.add_circle = [](void*, double x, double y, double r, int style) {
    doc_calls().push_back("C " + fmt(x) + " " + fmt(y) + " " + fmt(r) + " " + std::to_string(style));
    return 1;
  };
  drawing_doc_seams.add_text = [](void*, double x, double y, double w, double h, double, int, const char* text) {
    doc_calls().push_back("T " + fmt(x) + " " + fmt(y) + " " + fmt(w) + " " + fmt(h) + " " + text);
    return 1;
  };
  drawing_doc_seams.add_dimension = [](void*, const double p1[2], const double p2[2], const double p3[2], int o,
                                       const char* text, int flags) {
    doc_calls().push_back("D " + fmt(p1[0]) + "," + fmt(p1[1]) + " " + fmt(p2[0]) + "," + fmt(p2[1]) + " " +
                          fmt(p3[0]) + "," + fmt(p3[1]) + " " + std::to_string(o) + " " + std::to_string(flags) +
                          " " + text);
    return 1;
  };
  drawing_doc_seams.begin_hatch = [](void*, int, double angle, double step, double, double, double) {
    doc_calls().push_back("H " + fmt(angle) + " " + fmt(step));
    return 1;
  };
  drawing_doc_seams.end_object = [](void*) {
    doc_calls().push_back("E");
    return 1;
  };
}

class SectionTest : public FurnTest {
 protected:
  void SetUp() override {
    FurnTest::SetUp();
    link_ = ModuleState{};
    link_.link = 1;
    kept_state_ = furn_module_state.furn_state;
    furn_module_state.furn_state = &link_;
    marker_ = blk_create(txt_res_field(5933, 0), "", ATTR_NUMBER, 10, 0, 0, nullptr);
    note_ = blk_create(txt_res_field(5933, 1), "", ATTR_TEXT, 60, 0, 0, nullptr);
    ASSERT_GT(marker_, 0);
    ASSERT_GT(note_, 0);
    kept_doc_ = drawing_doc_seams;
    kept_seams_ = furn_elem_seams.section;
    install_recording_document();
  }
  void TearDown() override {
    drawing_doc_seams = kept_doc_;
    furn_elem_seams.section = kept_seams_;
    furn_module_state.furn_state = kept_state_;
    FurnTest::TearDown();
  }

  void mark(ENT_HEADER* e, double value) {
    ASSERT_TRUE(obj_set_attr(marker_, e, reinterpret_cast<const char*>(&value)));
  }
  void note(ENT_HEADER* e, const char* text) { ASSERT_TRUE(obj_set_attr(note_, e, text)); }

  // A body box from corner lo of the given size.
  ENT_HEADER* box_at(D_POINT lo, D_POINT size) {
    MAT4 m = model_test::identity();
    mat4_translate(&m, &lo);
    CNTR* piece = box_piece(1, 0, size);
    ENT_HEADER* b = body({piece}, m);
    cntr_free(&piece);
    auto* d = ent_data_as<BREP_DATA>(b);
    d->box[0] = D_POINT{0, 0, 0};
    d->box[1] = size;
    return b;
  }

  std::int32_t marker_ = 0, note_ = 0;

 private:
  ModuleState link_{};
  ModuleState* kept_state_ = nullptr;
  DRAWING_DOC_SEAMS kept_doc_{};
  FURN_ELEM_SECTION_SEAMS kept_seams_{};
};

}  // namespace furn_test
