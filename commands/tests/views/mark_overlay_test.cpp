// The marked object of the object lists over a real scene model: the overlay
// slot while a mark is set, the label sizes and whose axes are labelled.
#include "render/views/mark_overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/tests/modelling/modelling_env.h"
#include "geom/model/o_light.h"
#include "render/redraw/redraw.h"

namespace {

using modelling_test::ModellingTest;

// One captured call of the label hook. The point is copied by value, so it can be compared after
// the drawing that passed it is over, and the order in g_labels is the order of drawing.
struct Label {
  std::string text;
  int size;
  D_POINT at;
};
std::vector<Label> g_labels;

// Marks a real spot light while a hook stands in for label drawing and records each call. The hook
// captures nothing, so its records go to the global g_labels, which SetUp empties for each test.
class MarkOverlayTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    g_labels.clear();
    kept_ = mark_state;
    mark_state.draw_label = [](int, const D_POINT* at, const D_POINT*, const char* text, int size,
                               const std::uint8_t*) {
      g_labels.push_back({text, size, *at});
      return 1;
    };
    light_ = light_at({4, 0, 0});
  }
  // The mark state goes back first: it was copied before the light existed, so no mark is left on
  // the light when it is destroyed. Restoring it does not touch the redraw slot, which is
  // therefore cleared separately.
  void TearDown() override {
    mark_state = kept_;
    redraw_seams.overlay = nullptr;
    obj_destroy(light_, nullptr);
    if (owner_) obj_destroy(owner_, nullptr);
    ModellingTest::TearDown();
  }
  static ENT_HEADER* light_at(D_POINT p) {
    ENT_HEADER* e = obj_alloc(OT_LIGHT);
    const D_POINT d{0, 0, 2};
    light_init(ent_data_as<LIGHT_DATA>(e), LIGHT_SPOT, &p, nullptr);
    light_set_direction(ent_data_as<LIGHT_DATA>(e), &d, 0);
    return e;
  }
  MARK_STATE kept_;
  ENT_HEADER* light_ = nullptr;
  ENT_HEADER* owner_ = nullptr;
};

TEST_F(MarkOverlayTest, ANullObjectLeavesTheMarkAndTheSlot) {
  mark_object_set(light_, 1);
  EXPECT_EQ(mark_state.object, light_);
  EXPECT_EQ(mark_state.mode, MARK_HIGHLIGHT);
  EXPECT_EQ(redraw_seams.overlay, &mark_object_draw);
  // With no object, neither the off call nor the axes call may change anything: object, mode and
  // slot stay as the first call left them. Only the off call that names the light empties both.
  mark_object_set(nullptr, 0);
  mark_object_set_axes(nullptr, 1);
  EXPECT_EQ(mark_state.object, light_);
  EXPECT_EQ(mark_state.mode, MARK_HIGHLIGHT);
  EXPECT_EQ(redraw_seams.overlay, &mark_object_draw);
  mark_object_set(light_, 0);
  EXPECT_EQ(mark_state.object, nullptr);
  EXPECT_EQ(redraw_seams.overlay, nullptr);
}

TEST_F(MarkOverlayTest, AxisSizeZeroGivesTwentyAndOwnLabelsEighteen) {
  // Own labels come out two smaller than the stored label size: 0 becomes 20 and they are drawn at
  // 18; in the next test 24 gives 22.
  mark_state.axis_text_size = 0;
  mark_object_set_axes(light_, 1);
  EXPECT_EQ(mark_state.label_size, 20);
  g_labels.clear();  // what the capture drew
  mark_object_draw(-1);
  ASSERT_EQ(g_labels.size(), 3u);
  for (const Label& l : g_labels) EXPECT_EQ(l.size, 18) << l.text;
  EXPECT_EQ(g_labels[0].text, "X");
  EXPECT_EQ(g_labels[2].text, "Z");
  // The labels sit at the frame's unit points: X one along from the light.
  const D_POINT at_light = light_get(ent_data_as<LIGHT_DATA>(light_)).position;
  EXPECT_NEAR(vec3_distance(&g_labels[0].at, &at_light), 1, 1e-9);
}

TEST_F(MarkOverlayTest, OwnerLabelsOnlyInModeSevenAndOnlyWithAnOwner) {
  mark_state.axis_text_size = 24;
  mark_object_set_axes(light_, 1);
  g_labels.clear();
  mark_object_draw(-1);
  EXPECT_EQ(g_labels.size(), 3u);  // no owner: its own labels alone
  g_labels.clear();
  owner_ = light_at({0, 9, 0});
  // The link alone is not enough: the light is marked again in mode 3 and still gets three labels,
  // so it is the mode, not the owner, that decides.
  light_->owner = owner_;
  mark_object_set_axes(light_, 1);
  g_labels.clear();
  mark_object_draw(-1);
  EXPECT_EQ(g_labels.size(), 3u);  // mode 3 leaves the owner out
  g_labels.clear();
  mark_object_set_owner_axes(light_, 1);
  EXPECT_EQ(mark_state.mode, 7);
  g_labels.clear();
  mark_object_draw(-1);
  // Three labels for the owner at the full size 24, then three for the light at 22, so index 3 is
  // the first of the light's own.
  ASSERT_EQ(g_labels.size(), 6u);
  EXPECT_EQ(g_labels[0].size, 24);  // the owner's first
  EXPECT_EQ(g_labels[3].size, 22);
  // Unlinked again, because TearDown destroys the light and its owner one by one.
  light_->owner = nullptr;
}

}  // namespace
