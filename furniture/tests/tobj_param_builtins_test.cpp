// IsStdPrm, GetStdPrm and GetValPrm over the description of the object whose
// attributes are being evaluated, called as a macro calls them.
#include <gtest/gtest.h>

#include <string>

#include "core/msg/lang_text.h"
#include "core/text/resfield.h"
#include "furniture/tests/main_db_copy.h"
#include "furniture/tobj/tobj_descr.h"
#include "furniture/tobj/tobj_engine.h"
#include "furniture/tobj/tobj_state.h"
#include "geom/model/o_attr.h"
#include "macro/tests/macro_scene_env.h"
#include "platform/text/numfmt.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_seams.h"
#include "scene/attr/attr_table.h"

namespace {

// Checks three macro built-ins that answer by name about one parameter of a parametric object. The
// fixture gives a scene line a hand-written description; the helper evaluates the quoted name
// through the interpreter, hands the popped value to the built-in and turns the answer into text.
// The built-ins find their object through the global tobj_eval_object, so it must be set before
// the first call.
class TObjParamBuiltinsTest : public furn_test::MainDbCopyOver<macro_test::MacroSceneTest> {
 protected:
  void SetUp() override {
    MainDbCopyOver::SetUp();
    if (HasFatalFailure()) return;
    blk_create_stores();
    attr_seams_install();
    ASSERT_GT(blk_create(txt_load(5810), txt_load(5805), ATTR_LINES, 30, 255, 2, nullptr), 0);
    ASSERT_EQ(TObjEngineStartup(), 1);
    object_ = macro_test::scene_line(0);
    // The length 21 keeps the zero bytes inside the literal: 11 bytes before the article, 5 for it
    // at one byte per letter, then 100 between two zeros. In W's row 650 is the current value and
    // the closing 600 the standard one; H's row has no standard part.
    const std::string bytes = std::string("\x01;TObj;100;ШК600\0" "100\0", 21) + "1;W=650;L;1;600" + '\0' +
                              "5;Decor=\"Дуб\";;5;\"Бук\"" + '\0' + "1;H=720" + '\0' + '\x01';
    ASSERT_TRUE(obj_set_attr(tobj_descr_definition(), object_, bytes.data()));
  }
  void TearDown() override {
    // Otherwise the global would go on pointing at a line of the scene being torn down.
    tobj_eval_object = nullptr;
    TObjEngineRelease();
    attr_seams_remove();
    blk_free_stores();
    MainDbCopyOver::TearDown();
  }
  // The built-in's answer to the name, as value_text words it.
  static std::string call(int code, const char* name) {
    const std::string quoted = std::string("\"") + name + "\"";
    // The interpreter reads from this buffer, so quoted must outlive mac_eval.
    mac_interp.pc = quoted.c_str();
    int form = 0;
    if (!mac_eval(&form)) return "<eval>";
    MAC_REF args[1] = {mac_pop()};
    const MAC_REF r = tobj_param_builtin(code, 1, args);
    if (!r) return "<fail>";
    std::uint8_t tag = 0;
    mac_get_type_tag(r, &tag);
    char out[256] = "";
    if (tag == MAC_STRING) return mac_get_string_arg(r, out) ? out : "?";
    double x = 0;
    mac_get_number(r, &x);
    std::snprintf(out, sizeof out, "%g", x);
    return out;
  }
  ENT_HEADER* object_ = nullptr;
};

TEST_F(TObjParamBuiltinsTest, ValuesAndStandardValuesByName) {
  tobj_eval_object = object_;
  // W is not standard, as 650 differs from 600. H counts as standard and 533 falls back to its
  // current 720; the lower-case h finds it too.
  const struct {
    int code;
    const char* name;
    const char* value;
  } cases[] = {
      {532, "W", "0"},   {532, "h", "1"},     {533, "W", "600"},     {534, "W", "650"},
      {533, "H", "720"}, {533, "Decor", "Бук"}, {534, "Decor", "Дуб"},
  };
  for (const auto& c : cases) EXPECT_EQ(call(c.code, c.name), c.value) << c.code << " " << c.name;
  EXPECT_TRUE(shown().empty());

  EXPECT_EQ(call(534, "D"), "<fail>");
  EXPECT_EQ(shown(), std::vector<std::string>{
                         macro_test::said(13001, plat::c_format(txt_load(5838), "D", "ШК600", 100))});
  tobj_eval_object = nullptr;
  EXPECT_EQ(call(532, "W"), "<fail>");
  EXPECT_EQ(shown(), std::vector<std::string>{
                         macro_test::said(13001, plat::c_format(txt_res_field(5351, 2), "IsStdPrm"))});
}

}  // namespace
