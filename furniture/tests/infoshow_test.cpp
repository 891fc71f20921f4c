// The information dialog on panels built from descriptions, with a stand-in
// catalogue bridge for the band lists and a plain box per contour element
// for the display bodies: the nodes it keeps, where each body goes, the
// highlight, the answers through the entry function, and a scene that is as
// it was once the dialog is gone.
#include "furniture/dialogs/infoshow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/break_check.h"
#include "furniture/tests/infoshow_fixture.h"
#include "macro/tests/macro_test_env.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui_headless.h"
#include "ui/dialogs/dlg_entries.h"

namespace {

using namespace infoshow_test;

TEST_F(InfoShowTest, NodesAndBodiesFollowBandsAndFixings) {
  // P1: edge 1 on band 12's only variant, edge 2 on band 11 of any variant,
  // edge 3 on a variant band 13 does not list. P2: every edge on 11/112, and
  // fixings 5 and an unknown 9 on its edges 1 and 2.
  ENT_HEADER* p1 = panel({{1, 12, 121}, {2, 11, 0}, {3, 13, 999}});
  ENT_HEADER* p2 = panel({{-1, 11, 112}}, {{5, 1}, {9, 2}});
  ASSERT_TRUE(p1 && p2);
  const std::vector<int> before = scene_shape();
  {
    COrdelInfoShowDlg d;
    ASSERT_EQ(COrdelInfoShowDlg::Current(), &d);
    ASSERT_EQ(d.FillTree(chosen_.first), 1);
    EXPECT_EQ(g_bodies_made, 8 + 2);

    EXPECT_EQ(bodies_in(d, 1, 0, 12, 121), 1);
    EXPECT_EQ(bodies_in(d, 1, 0, 12, 0), -1);  // one variant: no any-variant node
    EXPECT_EQ(bodies_in(d, 1, 0, 11, 0), 1);
    EXPECT_EQ(bodies_in(d, 1, 0, 11, 112), 4);  // edge -1 moved every edge
    // Pruned: band 13 and its variants, 11's first variant, fixing 6.
    for (auto [id, sub] : {std::pair{13, -1}, {13, 131}, {13, 0}, {11, 111}})
      EXPECT_EQ(bodies_in(d, 1, 0, id, sub), -1) << id << " " << sub;
    EXPECT_EQ(bodies_in(d, 2, 0, 6, -1), -1);
    EXPECT_EQ(bodies_in(d, 2, 0, 5, -1), 1);
    // The unlisted variant stays without a band; the unknown fixing under its category.
    EXPECT_EQ(bodies_in(d, 1, 1, 0, -1), 2);  // P1's edges 3 and 4
    EXPECT_EQ(bodies_in(d, 2, 0, 0, -1), 1);
    EXPECT_EQ(int(d.Bodies().size()), 10);

    // Tags and owners.
    for (ENT_HEADER* b : d.Bodies()) {
      INFO_BODY_TAG t;
      ASSERT_EQ(InfoBodyTagGet(b, &t), 1);
      EXPECT_TRUE(b->owner == p1 || b->owner == p2);
      EXPECT_EQ(b->blob[0] | b->blob[1] << 8, 22);
    }
    INFO_BODY_TAG t;
    const int n = d.FindNode(1, 0, 12, 121);
    ASSERT_EQ(InfoBodyTagGet(d.Entries()[std::size_t(n)].objects->front(), &t), 1);
    EXPECT_EQ(t, (INFO_BODY_TAG{1, t.element, 1, 12, 121}));

    // A second body of P1's no-band edge with the same tag is one body.
    ENT_HEADER* again = box_body(nullptr, 0, 0, 0, 0, nullptr, 5);
    const ENT_HEADER* kept = d.Entries()[std::size_t(d.FindNode(1, 1, 0, -1))].objects->front();
    ASSERT_EQ(InfoBodyTagGet(kept, &t), 1);
    ASSERT_EQ(InfoBodyTagSet(again, t), 1);
    again->owner = p1;
    d.AddBody(p1, again, 1, 1, t.element, t.edge, 0, -1);
    EXPECT_EQ(bodies_in(d, 1, 1, 0, -1), 2);

    // A band node highlights its variants' bodies; moving on clears them.
    auto selected = [&d] {
      int n = 0;
      for (ENT_HEADER* b : d.Bodies()) n += (b->flags2 & ENT2_SELECTED) ? 1 : 0;
      return n;
    };
    d.SelectNode(-1, d.FindNode(1, 0, 11, -1));
    EXPECT_EQ(selected(), 5);
    d.SelectNode(d.FindNode(1, 0, 11, -1), d.FindNode(2, 0, 0, -1));
    EXPECT_EQ(selected(), 2);
  }
  // Every body made was destroyed, and the scene and the panels hold what they held.
  EXPECT_EQ(COrdelInfoShowDlg::Current(), nullptr);
  EXPECT_EQ(g_destroyed, g_bodies_made);
  EXPECT_EQ(scene_shape(), before);
  drop_scene();
}

TEST_F(InfoShowTest, WithoutBodiesOrBandsNothingIsLeft) {
  ENT_HEADER* p = panel({{1, 11, 111}});
  ASSERT_NE(p, nullptr);
  furn_model_seams.panels.element_body = nullptr;
  {
    COrdelInfoShowDlg d;
    d.FillTree(chosen_.first);
    EXPECT_TRUE(d.Entries().empty());
  }
  // A failing list leaves the band nodes out; the edges stay without a band.
  furn_model_seams.panels.element_body = &box_body;
  OBdbFunc.pMaterial = nullptr;
  {
    COrdelInfoShowDlg d;
    d.FillTree(chosen_.first);
    EXPECT_EQ(bodies_in(d, 1, 1, 0, -1), 4);
    EXPECT_EQ(d.FindNode(1, 0, 11, -1), -1);
    // A second dialog while one exists is refused.
    COrdelInfoShowDlg other;
    EXPECT_EQ(COrdelInfoShowDlg::Current(), &d);
    EXPECT_EQ(other.CreateWindow(chosen_.first), nullptr);
  }
  EXPECT_EQ(g_destroyed, g_bodies_made);
  // The user's break stops the walk before the panel: no bodies, the tree as far as it got.
  user_break_arm();
  user_break_key('C', true);
  {
    COrdelInfoShowDlg d;
    EXPECT_EQ(d.FillTree(chosen_.first), 0);
    EXPECT_TRUE(d.Bodies().empty());
  }
  user_break_prompt();
  drop_scene();
}

TEST_F(InfoShowRunTest, TheEntryAnswersByButtonAndCleansUp) {
  ASSERT_NE(panel({{2, 11, 112}}), nullptr);
  const std::vector<int> before = scene_shape();
  macro_test::CommandInputScope command;
  struct Case {
    const char* steps;
    int result;
  } const cases[] = {
      {"dialog\nnode 701 Описание элемента|Кромки|Кромка 11|Вариант 2\npress 1\n", 3},
      {"dialog\npress 2\n", 0},
      {"dialog\nesc\n", 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(plat::headless_ui().load_answer_script(plat::cp1251_to_utf8(c.steps)).empty()) << c.steps;
    EXPECT_EQ(RunInfoShowDialog(nullptr, &chosen_), c.result) << c.steps;
    EXPECT_EQ(COrdelInfoShowDlg::Current(), nullptr);
    EXPECT_EQ(g_destroyed, g_bodies_made);
    EXPECT_EQ(scene_shape(), before);
  }
  EXPECT_EQ(g_bodies_made, 3 * 4);
  drop_scene();
}

}  // namespace
