// The outline export walk: body pieces projected onto the export plane and
// handed to the writer, the filter, a writer that fails and a user break.
#include "scene/export/outline_export.h"

#include <gtest/gtest.h>

#include <string>

#include "core/msg/lang_text.h"
#include "geom/kernel/geo_progress.h"
#include "geom/model/o_types.h"
#include "geom/solid/cntr.h"
#include "geom/tests/model/model_fixture.h"

namespace {

using model_test::ModelTest;

// Walks boxes and a line through outline_export_walk with record as the writer, which gathers what
// it sees in a Written reached through the exporter's target. The projected face does not come as
// an argument: record reads it from solid_state.cntr_work during the call. The maxima and the call
// count build up over the walk, while colour, count and output keep the last call's values.
struct Written {
  int calls = 0;
  int fail_at = -1;
  double max_z = 0;
  double max_x = 0;
  int colour = -1;
  std::int32_t count = 0, output = 0;
};

int record(void* target, std::int32_t count, int colour, std::int32_t output) {
  auto* w = static_cast<Written*>(target);
  ++w->calls;
  w->colour = colour;
  w->count = count;
  w->output = output;
  const CNTR* r = solid_state.cntr_work;
  // Vertices are numbered from 1 to nv, so index 0 is left out.
  for (int i = 1; i <= r->nv; ++i) {
    w->max_z = std::max(w->max_z, std::fabs(r->verts[i].z));
    w->max_x = std::max(w->max_x, r->verts[i].x);
  }
  // calls has already been raised, so a fail_at of 1 fails the first call; -1 never matches.
  return w->calls == w->fail_at ? 0 : 1;
}

class OutlineExportTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    lst_init(&list_);
    exporter_ = OUTLINE_EXPORT{};
    exporter_.target = &written_;
    exporter_.writer = &record;
    // Seen from the side: x kept, the world z becomes the plane's y.
    mat4_identity(&exporter_.view);
    mat4_rotate_axis(&exporter_.view, 1, -90);
  }
  void TearDown() override {
    obj_destroy_list(&list_);
    // The break hook is global and would stop walks in later tests.
    geo_progress.user_break = nullptr;
    ModelTest::TearDown();
  }
  void boxes(int n) {
    for (int i = 0; i < n; ++i) {
      CNTR* piece = box_piece(1, 3.0 * i, {1, 1, 2});
      ENT_HEADER* b = body({piece});
      cntr_free(&piece);
      b->colour = static_cast<std::uint8_t>(20 + i);
      lst_append(&list_, b);
    }
    lst_append(&list_, line({0, 0, 0}, {1, 1, 1}));
  }
  ENT_LIST list_{};
  Written written_;
  OUTLINE_EXPORT exporter_{};
};

TEST_F(OutlineExportTest, EveryBodyFaceIsProjectedAndWritten) {
  boxes(2);
  ASSERT_EQ(outline_export_walk(&list_, &exporter_, 7, 9), 1);
  EXPECT_EQ(written_.calls, 12);  // six faces each; the line's outline waits for its builder
  EXPECT_EQ(written_.max_z, 0);
  // The second box starts at x = 3 and is 1 wide, hence 4.
  EXPECT_DOUBLE_EQ(written_.max_x, 4);
  EXPECT_EQ(written_.colour, 21);
  EXPECT_EQ(written_.count, 7);
  EXPECT_EQ(written_.output, 9);
}

TEST_F(OutlineExportTest, TheFilterSkipsAndAFailingWriterFails) {
  boxes(3);
  exporter_.node_filter = [](ENT_HEADER* object, OMOD_WALK*) { return object->colour == 21 ? 3 : 1; };
  ASSERT_EQ(outline_export_walk(&list_, &exporter_, 0, 0), 1);
  // 18 faces less the 6 of the box with colour 21, for which the filter returns 3.
  EXPECT_EQ(written_.calls, 12);
  written_ = Written{};
  written_.fail_at = 1;
  exporter_.node_filter = nullptr;
  EXPECT_EQ(outline_export_walk(&list_, &exporter_, 0, 0), 0);
  EXPECT_EQ(written_.calls, 1);
}

TEST_F(OutlineExportTest, ABreakStopsTheWalkWith13003) {
  boxes(3);
  geo_progress.user_break = [] { return 1; };
  EXPECT_EQ(outline_export_walk(&list_, &exporter_, 0, 0), 1);
  // A broken walk still returns 1; the count of 6 out of 18 and the message show that it ended
  // early.
  EXPECT_EQ(written_.calls, 6);  // the first body's faces
  const std::string text = txt_load(13003);
  bool shown = false;
  for (const std::string& l : lines()) shown = shown || l.find(text) != std::string::npos;
  EXPECT_TRUE(shown);
}

}  // namespace
