// The projection scan: a box body's edges projected into the current view
// by drawing mode, one segment group a piece after the object's header.
#include "render/views/proj_scan.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geom/model/o_list.h"
#include "geom/model/scene_state.h"
#include "geom/tests/model/facet_body.h"
#include "geom/tests/model/model_fixture.h"
#include "render/displist/displist.h"
#include "render/displist/dl_walk.h"
#include "render/views/view_rec.h"

namespace proj_scan_test {

class ProjScanTest : public model_test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    views_init();
    VIEW_REC& v = views_state.view_array[0];
    v.flags = VIEW_DRAWN;
    mat4_identity(&v.proj.to_view);  // from above
    mat4_identity(&v.proj.to_world);
    view_set_current(0);
    MAT4 m;
    mat4_identity(&m);
    box_ = facet_body::body(facet_body::box({0, 0, 0}, {10, 10, 5}), m);
    ASSERT_NE(box_, nullptr);
    lst_init(&scene_state.scene_objects);
    lst_append(&scene_state.scene_objects, box_);
  }
  void TearDown() override {
    views_free();
    ModelTest::TearDown();
  }
  // Headers, groups and the total length of the current view's segments.
  struct Seen {
    int headers = 0, groups = 0;
    double length = 0;
  };
  static Seen seen() {
    Seen s;
    dl_walk(views_state.view_current->display_list.chunks.first, [&s](DlCode code, const std::uint8_t* payload) {
      if (code == DL_OBJECT) ++s.headers;
      if (code != DL_SEGGROUP) return true;
      ++s.groups;
      const DlSegGroup g = dl_decode_seggroup(payload);
      for (int i = 0; i < g.count; ++i) {
        std::uint8_t item[DL_SEGITEM_SIZE];
        bstream_read(DL_SEGITEM_SIZE, item);
        const DlSegItem it = dl_decode_segitem(item);
        s.length += std::hypot(it.p[2] - it.p[0], it.p[3] - it.p[1]);
      }
      return true;
    });
    bstream_reader_reset();
    return s;
  }

  ENT_HEADER* box_ = nullptr;
};

TEST_F(ProjScanTest, EdgesByDrawingMode) {
  struct Case {
    int mode;
    double length;
  } cases[] = {
      {0, 40},  // the outline: the top face's edges, none between two faces turned away
      {3, 80},  // and the flagged (sharp) ones: the bottom's coincide with the top's
      {1, 80},  // the flagged ones alone
  };
  for (const Case& c : cases) {
    displist_reset(&views_state.view_current->display_list);
    // The object alone, and the whole list (the one box) alike.
    ASSERT_EQ(c.mode == 1 ? proj_scan_run(&scene_state.scene_objects, c.mode, nullptr, 0)
                          : proj_scan_run(nullptr, c.mode, box_, 0),
              1)
        << c.mode;
    const Seen s = seen();
    EXPECT_EQ(s.headers, 1) << c.mode;
    EXPECT_EQ(s.groups, 1) << c.mode;
    EXPECT_NEAR(s.length, c.length, 1e-4) << c.mode;
  }
}

}  // namespace proj_scan_test
