// Prototype parameter values: the prototype number, an overridden value, a
// default by name and by number from the object's own prototype, a missing
// attribute, and names that are not there never reading the table again.
#include "macro/proto_builtins.h"

#include <filesystem>
#include <string>

#include "core/records/rcd.h"
#include "geom/model/o_attr.h"
#include "macro/tests/macro_sample_env.h"
#include "scene/attr/attr_defs.h"
#include "testing/temp_folder.h"

namespace {

using macro_test::value_text;

std::string g_folder;

class ProtoBuiltinsTest : public macro_test::MacroSampleTest {
 protected:
  void SetUp() override {
    MacroSampleTest::SetUp();
    if (HasFatalFailure()) return;
    mac_proto_builtins_install();
    protopar_cache_free();
    g_folder = folder_.path().string() + "/";
    array_builtin_seams.proto_library_folder = [](const char*, char* out) {
      std::snprintf(out, 260, "%s", g_folder.c_str());
      return 1;
    };
    write_table();
    const std::int32_t def = attr_def_create("$ProtoInfo", "", ATTR_LINES, 30, 255, 0x02, nullptr);
    ASSERT_GT(def, 0);
    // Library "lib.ptl", prototype 7, parameter 1 set to 650.
    static const char info[] = "\x01lib.ptl\0" "7\0" "1\0" "650\0" "0\0" "\x01";
    ASSERT_TRUE(obj_set_attr(def, l_[0], info));
  }
  void TearDown() override {
    array_builtin_seams = ARRAY_BUILTIN_SEAMS{};
    protopar_cache_free();
    MacroSampleTest::TearDown();
  }
  void write_table() {
    RCD_FIELD f[4] = {};
    const char* names[4] = {"ProtoID", "ParName", "DefValue", "ParID"};
    const char types[4] = {'N', 'C', 'N', 'N'};
    const std::uint8_t widths[4] = {5, 12, 10, 5};
    for (int i = 0; i < 4; ++i) {
      std::snprintf(f[i].name, sizeof f[i].name, "%s", names[i]);
      f[i].type = types[i];
      f[i].width = widths[i];
      f[i].decimals = i == 2 ? 2 : 0;
    }
    const struct {
      double proto;
      const char* name;
      double value, id;
    } rows[] = {{7, "Width", 600, 1}, {7, "Height", 400, 2}, {9, "Depth", 16, 3}, {0, "Depth", 18, 3}};
    RCD h{};
    ASSERT_EQ(rcd_create(&h, nullptr, (g_folder + "lib.ptp").c_str(), f, 4), 1);
    for (const auto& r : rows) {
      ASSERT_EQ(rcd_blank(&h), 1);
      rcd_put(&h, 0, &r.proto);
      rcd_put(&h, 1, r.name);
      rcd_put(&h, 2, &r.value);
      rcd_put(&h, 3, &r.id);
      ASSERT_EQ(rcd_update(&h), 1);
    }
    rcd_close(&h);
  }
  ordel_test::TempFolder folder_{"proto"};
};

TEST_F(ProtoBuiltinsTest, ValuesComeFromTheObjectThenItsPrototypesDefaults) {
  struct Case {
    const char* expression;
    const char* result;
    const char* value;  // of v afterwards; null: not looked at
  };
  const Case cases[] = {
      {"getprotoval(l1,\"\",v)", "1", "7"},          // the prototype number
      {"getprotoval(l1,\"width\",v)", "1", "650"},   // the object's own value
      {"getprotoval(l1,\"HEIGHT\",v)", "1", "400"},  // the prototype's default
      {"getprotoval(l1,2.9,v)", "1", "400"},         // by number, truncated
      {"getprotoval(l1,3,v)", "0", nullptr},         // another prototype's parameter
      {"getprotoval(l2,\"width\",v)", "0", nullptr},  // no $ProtoInfo
      {"getprotoval(l1,l2,v)", "0", nullptr},        // neither a number nor a text
      {"getprotoval(\"x\",1,v)", "<error 8>", nullptr},
  };
  let({"v=0"});
  for (const Case& c : cases) {
    EXPECT_EQ(value_text(c.expression), c.result) << c.expression << " " << app_state.mac_error_detail;
    if (c.value) {
      EXPECT_EQ(value_text("v"), c.value) << c.expression;
    }
  }
  // The prototype's rows are cached: a missing name does not read the table again.
  std::filesystem::remove(g_folder + "lib.ptp");
  EXPECT_EQ(value_text("getprotoval(l1,\"Missing\",v)"), "0");
  EXPECT_EQ(value_text("getprotoval(l1,\"Height\",v)"), "1");
  protopar_cache_free();
  EXPECT_EQ(value_text("getprotoval(l1,\"Height\",v)"), "0");
}

}  // namespace
