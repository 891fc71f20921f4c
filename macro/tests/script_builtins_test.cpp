// The script built-ins over the real script host of the program folder, the
// conversion of script results, ChangePInfo over its seam and the prototype
// parameter loader over a record file filtered by the interpreter.
#include <clocale>
#include <cstring>
#include <fstream>
#include <string>

#include "testing/build_paths.h"
#include "core/app/seams.h"
#include "core/binding/libbind.h"
#include "core/records/proto_params.h"
#include "core/records/rcd.h"
#include "macro/script_builtins.h"
#include "macro/tests/macro_test_env.h"
#include "testing/comma_locale.h"
#include "platform/text/codepage.h"
#include "testing/oracle.h"

namespace {

using macro_test::MacroTest;
using macro_test::said;
using macro_test::value_text;

// Runs the script built-ins from macro expressions and checks the value, the messages and the
// release of the script host. SetUp installs the handlers and writes one VBScript and one JScript
// file, which the expressions name by full path; value_text evaluates such an expression and
// shown() then hands over the messages it caused. Other tests skip the host: they convert variants
// directly, call change_pinfo_builtin with references to macro variables, or load prototype
// parameters from a record file built on the spot. The installed room service is global state, so
// TearDown takes it out again.
class ScriptBuiltinsTest : public MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so without this test the
    // set-up would go on over an interpreter that is not ready.
    if (HasFatalFailure()) return;
    mac_script_set_handlers();
    write("t.vbs",
          "Function Twice(x)\r\n Twice = x * 2\r\nEnd Function\r\n"
          "Function Yes()\r\n Yes = True\r\nEnd Function\r\n"
          "Function No()\r\n No = False\r\nEnd Function\r\n"
          "Function Money()\r\n Money = CCur(\"12.5\")\r\nEnd Function\r\n"
          "Function When()\r\n When = DateSerial(1999, 12, 31) + TimeSerial(7, 5, 0)\r\nEnd Function\r\n"
          "Function Word()\r\n Word = \"\xF1\xEB\xEE\xE2\xEE\"\r\nEnd Function\r\n"
          "Function Nothing_()\r\n Nothing_ = Null\r\nEnd Function\r\n");
    write("t.js", "function twice(x) { return x * 2; }\r\n");
  }
  void TearDown() override {
    // The seam outlives a single test. A function left in it would break the check that
    // ChangePInfo fails while no room service is installed.
    app_seams.room_info_change = nullptr;
    MacroTest::TearDown();
  }

  void write(const char* name, const std::string& text) {
    // Binary mode keeps the \r\n and the high bytes as given. The stream is a temporary, so the
    // file is flushed and closed at the end of the statement, before a script host opens it.
    std::ofstream(dir_.str() + name, std::ios::binary) << text;
  }
  std::string at(const char* name) const { return dir_.str() + name; }

  ordel_test::TempFolder dir_{"script_builtins"};
};

TEST_F(ScriptBuiltinsTest, EachBuiltInRunsItsScriptAndGivesTheHostBack) {
  const std::string vbs = at("t.vbs"), js = at("t.js"), missing = at("none.vbs");
  // An empty message means that no particular text is expected, not that the call must be silent:
  // see the check in the loop.
  struct Case {
    std::string expression, value, message;
  } cases[] = {
      {"fvbsscript(\"" + vbs + "\",\"Twice\",\"21\")", "42", ""},
      {"fvbsscript(\"" + vbs + "\",\"Yes\",\"\")", "1", ""},
      {"fvbsscript(\"" + vbs + "\",\"No\",\"\")", "0", ""},
      {"fvbsscript(\"" + vbs + "\",\"Money\",\"\")", "12.5", ""},
      {"fvbsscript(\"" + vbs + "\",\"When\",\"\")", "31.12.1999 7:05:00", ""},
      {"fvbsscript(\"" + vbs + "\",\"Word\",\"\")", "\xF1\xEB\xEE\xE2\xEE", ""},
      {"fjsscript(\"" + js + "\",\"twice\",\"4\")", "8", ""},
      {"ftxtscript(\"VBScript\",\"Twice\",\"5\",\"Function Twice(x): Twice = x * 2: End Function\")", "10", ""},
      // A type the macro has no value for, and failing calls.
      {"fvbsscript(\"" + vbs + "\",\"Nothing_\",\"\")", "<error 0>", said(13803, "Nothing_")},
      {"fmdbscript(\"" + vbs + "\",\"m\",\"f\",\"\")", "-1", said(13803, "f")},
      {"fprjscript(\"" + vbs + "\",\"f\",\"\")", "<error 0>", said(13803, "f")},
      {"fvbsscript(\"" + missing + "\",\"f\",\"\")", "<error 0>", said(12529, missing)},
      {"fjsscript(\"" + missing + "\",\"f\",\"\")", "<error 0>", said(12529, missing)},
      // Arguments of the wrong kind: error 8 and the built-in's name.
      {"fvbsscript(\"" + vbs + "\",5,\"\")", "<error 8>", ""},
      {"fmdbscript(\"" + vbs + "\",\"m\",\"f\",1)", "<error 8>", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(value_text(c.expression), c.value);
    // Taken right after the evaluation, since the later size check counts the messages of this one
    // expression.
    const auto lines = shown();
    if (c.message.empty()) {
      // A case with a proper value must show nothing, while an "<error" value may come with a
      // message. The streamed front() is evaluated only on failure, when lines cannot be empty.
      EXPECT_TRUE(lines.empty() || c.value.rfind("<error", 0) == 0) << lines.front();
    } else {
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines.front(), c.message);
      EXPECT_EQ(lines.size(), 1u);
    }
    // Checked for failing calls too, such as a missing file or a wrong argument: no path may keep
    // the script library loaded.
    EXPECT_EQ(script_library_loads(), 0);
  }
}

TEST_F(ScriptBuiltinsTest, ErrorNamesOfWrongArguments) {
  const std::string vbs = at("t.vbs");
  // The detail is not simply the name used in the expression: fmdbscript and ftxtscript both leave
  // DBGETVALUE.
  const struct {
    std::string expression;
    const char* name;
  } cases[] = {
      {"fvbsscript(\"" + vbs + "\",5,\"\")", "FVBSScript"},
      {"fjsscript(1,\"f\",\"\")", "FJSScript"},
      {"fprjscript(\"" + vbs + "\",\"f\",2)", "FPrjScript"},
      {"fmdbscript(3,\"m\",\"f\",\"\")", "DBGETVALUE"},
      {"ftxtscript(\"VBScript\",\"f\",\"\",4)", "DBGETVALUE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(value_text(c.expression), "<error 8>");
    EXPECT_STREQ(app_state.mac_error_detail, c.name);
    EXPECT_EQ(script_library_loads(), 0);
  }
}

TEST_F(ScriptBuiltinsTest, ResultConversion) {
  // Currency is an integer count of ten-thousandths, so -12345 gives -1.2345. A date counts days
  // from 30 December 1899, so 36525 is 31.12.1999, and a whole number of days gives no time of
  // day. The last text goes from UTF-16 to Windows-1251 bytes.
  const struct {
    plat::Variant v;
    const char* value;
  } cases[] = {
      {plat::Variant::from_i2(-7), "-7"},
      {plat::Variant::from_i4(70000), "70000"},
      {plat::Variant::from_r4(0.5f), "0.5"},
      {plat::Variant::from_r8(2.25), "2.25"},
      {plat::Variant::from_ui1(200), "200"},
      {plat::Variant::from_bool(true), "1"},
      {plat::Variant::from_bool(false), "0"},
      {plat::Variant::from_cy(-12345), "-1.2345"},
      {plat::Variant::from_date(36525.0), "31.12.1999"},
      {plat::Variant::from_text(u"\u0451\u043B\u043A\u0430"), "\xB8\xEB\xEA\xE0"},
  };
  // A decimal comma in the process's locale changes nothing.
  bool comma_checked = false;
  {
    const testing_locale::CommaLocale comma(ordel_test::build_path(ORDEL_TEST_LOCPATH).c_str());
    // Copied out because comma ends with this block, while the requirement on it is checked at the
    // end of the test.
    comma_checked = comma.active();
    for (const auto& c : cases) {
      SCOPED_TRACE(c.value);
      const MAC_REF r = script_result_to_value(c.v, "f");
      ASSERT_NE(r, 0);
      ASSERT_TRUE(mac_push(r));
      mac_interp.pc = "";
      std::uint8_t tag = 0;
      const MAC_REF top = mac_pop();
      mac_get_type_tag(top, &tag);
      char out[256] = "";
      // Dates and texts must arrive as strings to match the table; the other types are read as
      // numbers and formatted here.
      if (tag == MAC_STRING) {
        ASSERT_TRUE(mac_get_string_arg(top, out));
      } else {
        double x = 0;
        ASSERT_TRUE(mac_get_number(top, &x));
        std::snprintf(out, sizeof out, "%.10g", x);
        // snprintf itself follows the locale and writes 0.5 as "0,5" here, so the comma comes from
        // this test's formatting and is turned back before the comparison.
        for (char& ch : out)
          if (ch == ',') ch = '.';
      }
      EXPECT_STREQ(out, c.value);
    }
  }

  // An empty variant, an error and a 64-bit integer have no macro value, whatever they hold: even
  // the 1 is refused. The conversion returns 0 and shows message 13803 but sets no error code,
  // which is why the script test above expects "<error 0>" for Null.
  for (const plat::Variant& v : {plat::Variant(), plat::Variant::from_error(0), plat::Variant::from_i8(1)}) {
    EXPECT_EQ(script_result_to_value(v, "Fn"), 0);
    EXPECT_EQ(app_state.mac_error_code, MAC_ERR_NONE);
    EXPECT_EQ(shown(), std::vector<std::string>{said(13803, "Fn")});
  }
  // Left to the end so that the conversions above are checked even where no decimal-comma locale
  // is found.
  ORDEL_REQUIRE_ORACLE(comma_checked) << "no decimal-comma locale here, nor built in " << ordel_test::build_path(ORDEL_TEST_LOCPATH);
}

TEST_F(ScriptBuiltinsTest, ChangePInfoGoesThroughTheRoomServices) {
  // Static storage lets the lambda below write it without a capture.
  static std::string g_seen;
  const std::int32_t object = 0x1234;
  const MAC_REF o = mac_lookup_var("o", 0, 0), s = mac_lookup_var("s", 0, 0), n = mac_lookup_var("n", 0, 0);
  ASSERT_TRUE(mac_store_value(o, MAC_OBJECT, &object));
  ASSERT_TRUE(mac_store_value(s, MAC_STRING, "width"));
  const double x = 600;
  ASSERT_TRUE(mac_store_value(n, MAC_NUMBER, &x));
  MAC_REF args[] = {o, s, n};
  // Reference 0 is a failed call and becomes "<fail>", which keeps it apart from a valid result
  // whose number is 0.
  const auto result = [](int r) {
    if (r == 0) return std::string("<fail>");
    double v = 0;
    mac_get_number(r, &v);
    return std::to_string(static_cast<int>(v));
  };

  // No service is installed yet, so the call fails with message 5367 although its arguments are
  // right.
  EXPECT_EQ(result(change_pinfo_builtin(157, 3, args)), "<fail>");
  EXPECT_EQ(shown(), std::vector<std::string>{said(5367)});

  app_seams.room_info_change = [](const void* obj, const char* name, double value) {
    std::int32_t id = 0;
    // The service gets a pointer to the object's bytes, not its number; the four bytes copied out
    // are 0x1234, seen below as 4660.
    std::memcpy(&id, obj, sizeof id);
    g_seen = std::to_string(id) + " " + name + " " + std::to_string(static_cast<int>(value));
    return value > 0 ? 1 : 0;
  };
  EXPECT_EQ(result(change_pinfo_builtin(157, 3, args)), "1");
  EXPECT_EQ(g_seen, "4660 width 600");
  const double negative = -1;
  ASSERT_TRUE(mac_store_value(n, MAC_NUMBER, &negative));
  // The service's 0 for a value of -1 comes back as the number 0, not as a failure.
  EXPECT_EQ(result(change_pinfo_builtin(157, 3, args)), "0");

  // Arguments of other kinds never reach the room services.
  g_seen.clear();
  // The service is still installed and would fill g_seen, so the empty string at the end proves
  // that the kinds are checked before the call.
  MAC_REF swapped[] = {s, o, n};
  EXPECT_EQ(change_pinfo_builtin(157, 3, swapped), 0);
  MAC_REF text_last[] = {o, s, s};
  EXPECT_EQ(change_pinfo_builtin(157, 3, text_last), 0);
  EXPECT_EQ(g_seen, "");
}

TEST_F(ScriptBuiltinsTest, PrototypeParametersOfOnePrototype) {
  const std::string path = at("p.dbf");
  RCD h{};
  RCD_FIELD f[4] = {};
  const char* names[] = {"PROTOID", "PARNAME", "DEFVALUE", "PARID"};
  const char types[] = {'N', 'C', 'N', 'N'};
  const int widths[] = {6, 20, 10, 6};
  for (int k = 0; k < 4; ++k) {
    std::snprintf(f[k].name, sizeof f[k].name, "%s", names[k]);
    f[k].type = types[k];
    f[k].width = static_cast<std::uint8_t>(widths[k]);
    // Two decimals for DEFVALUE alone, enough for 450.5 to read back exactly.
    f[k].decimals = k == 2 ? 2 : 0;
  }
  ASSERT_EQ(rcd_create(&h, nullptr, path.c_str(), f, 4), 1);
  const struct {
    double proto;
    const char* name;
    const char* def;  // null: blank
    double id;
  } rows[] = {{7, "Width", "600", 1}, {8, "Other", "1", 9}, {7, "DEPTH", "450.5", 2},
              {7, "Broken", nullptr, 3}, {7, "After", "1", 4}};
  for (const auto& r : rows) {
    // Blanking first clears what the previous row put, so the row without a default keeps a blank
    // DEFVALUE instead of the 450.5 before it.
    ASSERT_EQ(rcd_blank(&h), 1);
    rcd_put(&h, 0, &r.proto);
    rcd_put(&h, 1, r.name);
    if (r.def) {
      const double d = std::atof(r.def);
      rcd_put(&h, 2, &d);
    }
    rcd_put(&h, 3, &r.id);
    ASSERT_EQ(rcd_update(&h), 1);
  }
  // Closed before loading, because the loader is given the path and not this handle.
  rcd_close(&h);

  BARR entries{};
  // The element size must be that of PROTO_PARAM, as the elements are cast to it below.
  ASSERT_TRUE(barr_init(&entries, sizeof(PROTO_PARAM)));
  // Stops at the record whose value does not read.
  EXPECT_EQ(proto_params_load(&entries, path.c_str(), 7), 2);
  ASSERT_EQ(entries.count, 2);
  const auto* first = static_cast<const PROTO_PARAM*>(barr_at(&entries, 0));
  const auto* second = static_cast<const PROTO_PARAM*>(barr_at(&entries, 1));
  // Names come back in lower case, as macro variable names do.
  EXPECT_STREQ(first->name, "width");
  EXPECT_EQ(first->default_value, 600);
  EXPECT_EQ(first->par_id, 1);
  EXPECT_EQ(first->proto_id, 7);
  EXPECT_EQ(std::string(first->file), path);
  EXPECT_STREQ(second->name, "depth");
  EXPECT_EQ(second->default_value, 450.5);
  // The result counts the entries added by this call, and they go behind the earlier ones: 2 + 1 +
  // 0 + 0 makes the final count of 3. No match and a missing file both give 0.
  EXPECT_EQ(proto_params_load(&entries, path.c_str(), 8), 1);
  EXPECT_EQ(proto_params_load(&entries, path.c_str(), 99), 0);
  EXPECT_EQ(proto_params_load(&entries, at("none.dbf").c_str(), 7), 0);
  EXPECT_EQ(entries.count, 3);
  barr_free(&entries);
}

}  // namespace
