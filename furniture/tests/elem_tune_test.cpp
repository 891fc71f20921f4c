// Tuning a placed long element: the element is picked by a typed name at the
// prompt; one that cannot be read is reported and asked for again, a read one
// goes through the tuning dialog and is replaced (both recorded through the
// element seams).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/elements/seams.h"
#include "furniture/elements/templates.h"
#include "furniture/tests/furn_macro_fixture.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "macro/obj_refs.h"
#include "macro/value.h"

namespace elem_tune_test {

using macro_test::Feed;

std::vector<std::string> g_lines;
std::vector<ENT_HEADER*> g_replaced;
int g_tuned = 0;

class ElemTuneTest : public furn_test::FurnMacroTest {
 protected:
  void SetUp() override {
    FurnMacroTest::SetUp();
    if (HasFatalFailure()) return;
    g_lines.clear(), g_replaced.clear(), g_tuned = 0;
    msg_saved_ = msg_state;
    msg_state.msg_collect = 0, msg_state.msg_mute = 0;
    msg_seams_ = msg_seams;
    msg_seams.msg_window_add_line = [](const char* text, int) { g_lines.push_back(text); };
    furn_elem_seams.dialogs.tune_dialog_run = [](ElemDesc* d) {
      ++g_tuned;
      d->profile.length = 777;
      return 1;
    };
    furn_elem_seams.placing.replace_object = [](ENT_HEADER* picked) {
      g_replaced.push_back(picked);
      return CurElemDesc.profile.length == 777 ? 3 : 0;
    };
  }
  void TearDown() override {
    furn_elem_seams = FURN_ELEM_SEAMS{};
    msg_seams = msg_seams_;
    msg_state = msg_saved_;
    FurnMacroTest::TearDown();
  }
  // A cornice element (ObjType 1, LongsType 1) in the scene under the name;
  // with a description when readable.
  static ENT_HEADER* cornice(const char* name, bool readable) {
    ENT_HEADER* g = obj_alloc(OT_GROUP);
    elem_attr_set_number(g, "ObjType", 1);
    elem_attr_set_number(g, "LongsType", 1);
    if (readable) {
      ElemDesc d;
      d.kind = ELEM_PROFILE, d.sub_kind = 1, d.profile.length = 1500;
      EXPECT_EQ(ElemDescToBlob(g, &d), 1);
    }
    lst_append_in_slot(0, &scene_state.scene_objects, g);
    EXPECT_TRUE(mac_set_output_target(mac_lookup_var(name, 0, 0)));
    EXPECT_EQ(obj_store_output(g), 1);
    return g;
  }
  MSG_STATE msg_saved_{};
  MSG_SEAMS msg_seams_{};
};

TEST_F(ElemTuneTest, AnUnreadableElementIsReportedAndAskedAgain) {
  cornice("bad", false);
  ENT_HEADER* good = cornice("good", true);
  {
    Feed feed{"bad", "good"};
    EXPECT_EQ(ElemTuneEdit(), 3);
    EXPECT_EQ(macro_test::g_prompts.size(), 2u);
  }
  ASSERT_EQ(g_replaced.size(), 1u);
  EXPECT_EQ(g_replaced[0], good);
  EXPECT_EQ(g_tuned, 1);
  int reported = 0;
  for (const std::string& l : g_lines) reported += l.find(txt_res_field(29467, 0)) != std::string::npos;
  EXPECT_EQ(reported, 1);

  // Stopping at the prompt gives the request's answer; nothing is tuned.
  Feed feed{"<esc>"};
  EXPECT_EQ(ElemTuneEdit(), 0);
  EXPECT_EQ(g_tuned, 1);
}

}  // namespace elem_tune_test
