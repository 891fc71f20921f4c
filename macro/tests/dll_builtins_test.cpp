// Calls into plug-ins: the test plug-ins are built into the program's plug-in
// folder (macro/tests/plugin), found there by a bare name or by an absolute path.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "macro/dll_builtins.h"
#include "macro/handles.h"
#include "macro/tests/macro_test_env.h"

namespace {

using macro_test::MacroTest;
using macro_test::said;

class DllBuiltinsTest : public MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    mac_dll_set_handlers();
  }

  // The value as text: strings as they are, numbers formatted, errors as "<error n>".
  std::string value(const std::string& expression) {
    mac_interp.pc = expression.c_str();
    int form = 0;
    if (!mac_eval(&form)) return "<error " + std::to_string(app_state.mac_error_code) + ">";
    const MAC_REF r = mac_pop();
    std::uint8_t tag = 0;
    if (!mac_peek(r, &tag, nullptr, nullptr, 0)) return "?";
    char out[256] = "";
    if (tag == MAC_STRING) return mac_get_string_arg(r, out) ? out : "?";
    if (tag != MAC_NUMBER) return "<tag " + std::to_string(tag) + ">";
    double x = 0;
    if (!mac_get_number(r, &x)) return "?";
    std::snprintf(out, sizeof out, "%g", x);
    return out;
  }

  // The one message shown since the last look, or what was shown instead.
  std::string message() {
    const auto lines = shown();
    if (lines.size() == 1) return lines[0];
    std::string all = std::to_string(lines.size()) + " messages:";
    for (const auto& l : lines) all += " [" + l + "]";
    return all;
  }

  static MAC_ARRAY array(const char* name) {
    MAC_ARRAY a{};
    mac_get_array_arg(mac_lookup_array(name, static_cast<int>(std::strlen(name))), &a);
    return a;
  }

  static std::string libc_path() {
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(&std::strlen), &info);
    return info.dli_fname ? info.dli_fname : "";
  }
};

TEST_F(DllBuiltinsTest, ResultsAndInputsCrossAsVariants) {
  ASSERT_TRUE(mac_define_array("i", 3, 0));
  ASSERT_TRUE(mac_define_array("o", 3, 0));
  ASSERT_TRUE(mac_define_array("m", 2, 2));
  const std::string h = value("h=DllLoad(\"OrdelTestPlugin.dll\")");
  ASSERT_NE(h.find_first_not_of("0123456789"), 0u) << h << " " << message();
  ASSERT_NE(h, "0");

  // More answered than asked for: the output array's three, each of its type.
  EXPECT_EQ(value("DllFunc(h,\"Answer5\",i,o)"), "3");
  EXPECT_EQ(value("o[1]"), "7");
  EXPECT_EQ(value("o[2]"), "\xEE\xEA");  // UTF-16 back to the program's code page
  EXPECT_EQ(value("o[3]"), "-1");
  // Two-dimensional: every element counts.
  EXPECT_EQ(value("DllFunc(h,\"Answer5\",m,m)"), "4");
  EXPECT_EQ(value("m[2,2]"), "200");

  // A number, a text and an element with no value, in that order.
  value("i[1]=1.5");
  value("i[2]=\"abc\"");
  const MAC_REF third = mac_array_elem_ptr(array("i"), 3, 0);
  ASSERT_TRUE(third && mac_store_value(third, MAC_VOID, nullptr));
  EXPECT_EQ(value("DllFunc(h,\"Describe\",i,o)"), "1");
  EXPECT_EQ(value("o[1]"), "R8 1.5|BSTR abc|EMPTY");

  // Nothing taken: the elements keep their values.
  struct {
    const char* function;
    const char* answer;
  } const untaken[] = {{"Answer0", "0"}, {"AnswerNegative", "-2"}};
  for (const auto& c : untaken) {
    value("o[1]=\"keep\"");
    EXPECT_EQ(value(std::string("DllFunc(h,\"") + c.function + "\",i,o)"), c.answer) << c.function;
    EXPECT_EQ(value("o[1]"), "keep") << c.function;
  }
  // An object is not taken (nor touched); a date and a currency become texts.
  EXPECT_EQ(value("DllFunc(h,\"OtherTypes\",i,o)"), "3");
  EXPECT_EQ(value("o[1]"), "keep");
  EXPECT_EQ(value("o[2]"), "01.01.2000 12:00:00");
  EXPECT_EQ(value("o[3]"), "1.2345");
  EXPECT_EQ(message(), "0 messages:");
}

TEST_F(DllBuiltinsTest, FailuresShowTheirMessageAndKeepTheModule) {
  ASSERT_TRUE(mac_define_array("i", 1, 0));
  ASSERT_TRUE(mac_define_array("o", 1, 0));
  ASSERT_NE(value("h=DllLoad(\"OrdelTestPlugin\")"), "<error 0>") << message();
  struct {
    const char* call;
    std::string message;
  } const cases[] = {
      {"DllFunc(h,\"NoSuch\",i,o)", said(13805, "NoSuch")},
      // Found by the loader in a dependency, not defined by the plug-in.
      {"DllFunc(h,\"strlen\",i,o)", said(13805, "strlen")},
      {"DllFunc(h,\"Throws\",i,o)", said(13807, "Throws")},
      {"DllFunc(h,\"BadDate\",i,o)", said(5196, "DllFunc")},
      {"DllFunc(h,\"LongText\",i,o)", said(5196, "DllFunc")},
      {"DllFunc(h,\"Answer5\",5,o)", said(13806)},
      {"DllFunc(h,\"Answer5\",i,\"o\")", said(13806)},
      {"DllFunc(h,5,i,o)", said(5196, "DllFunc")},
      {"DllFunc(\"h\",\"Answer5\",i,o)", said(5196, "DllFunc")},
      {"DllFunc(0,\"Answer5\",i,o)", said(13804, "not a loaded module")},
      {"DllFunc(h+1,\"Answer5\",i,o)", said(13804, "not a loaded module")},
      {"DllLoad(5)", said(5196, "DllLoad")},
      {"DllFree(0)", said(5196, "DllFree")},
      {"DllFree(\"h\")", said(5196, "DllFree")},
      {"DllFuncExec(1,\"Answer5\",i,o)", said(5196, "DllFuncExec")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(value(c.call), "<error 0>") << c.call;
    EXPECT_EQ(message(), c.message) << c.call;
    // The module stays usable after every failure.
    EXPECT_EQ(value("DllFunc(h,\"Answer5\",i,o)"), "1") << c.call;
  }
  EXPECT_EQ(value("DllFree(h)"), "1");
  EXPECT_EQ(mac_handle_count(), 0);
  // A freed handle is stale.
  for (const char* call : {"DllFree(h)", "DllFunc(h,\"Answer5\",i,o)"}) {
    EXPECT_EQ(value(call), "<error 0>") << call;
    EXPECT_EQ(message(), said(13804, "not a loaded module")) << call;
  }
}

TEST_F(DllBuiltinsTest, OnlyMarkedPluginsFromThePluginFolderOrAnAbsolutePathLoad) {
  const std::string folder = mac_plugin_folder();
  const std::string libc = libc_path();
  ASSERT_FALSE(libc.empty());
  struct {
    std::string name;
    bool loads;
    std::string reason;  // a part of the message
  } const cases[] = {
      {"OrdelTestPlugin.dll", true, ""},
      {"ordeltestplugin.DLL", true, ""},  // by name without regard to case
      {folder + "libOrdelTestPlugin.so", true, ""},
      {folder + "OrdelTestPlugin.dll", true, ""},
      {"OrdelNoMarkPlugin.dll", false, "no OrdelMacroPluginVersion"},
      {"OrdelOldPlugin.dll", false, "plug-in version 2"},
      {libc, false, "no OrdelMacroPluginVersion"},
      {"c", false, "libc.so: not in the plug-in folder"},  // never the system's search
      {"Missing.dll", false, "libMissing.so: not in the plug-in folder"},
      {"plugins/libOrdelTestPlugin.so", false, "relative path"},
      {"plugins\\\\OrdelTestPlugin.dll", false, "relative path"},  // a macro text doubles its backslash
      {"", false, "empty name"},
  };
  for (const auto& c : cases) {
    const std::string got = value("DllLoad(\"" + c.name + "\")");
    const std::string said_now = message();
    std::string shown_name = c.name;
    if (const auto at = shown_name.find("\\\\"); at != std::string::npos) shown_name.erase(at, 1);
    if (c.loads) {
      EXPECT_NE(got, "<error 0>") << c.name << ": " << said_now;
      EXPECT_EQ(said_now, "0 messages:") << c.name;
    } else {
      EXPECT_EQ(got, "<error 0>") << c.name;
      EXPECT_EQ(said_now.rfind(said(13804, shown_name.empty() ? "" : shown_name + ": "), 0), 0u) << said_now;
      EXPECT_NE(said_now.find(c.reason), std::string::npos) << c.name << ": " << said_now;
    }
  }
  EXPECT_EQ(mac_handle_count(), 4);
  // What a macro left open goes when the last level ends.
  mac_level_end();
  EXPECT_EQ(mac_handle_count(), 0);
}

TEST_F(DllBuiltinsTest, ExecLoadsCallsAndReleases) {
  ASSERT_TRUE(mac_define_array("i", 1, 0));
  ASSERT_TRUE(mac_define_array("o", 3, 0));
  EXPECT_EQ(value("DllFuncExec(\"OrdelTestPlugin.dll\",\"Answer5\",i,o)"), "3");
  EXPECT_EQ(value("o[3]"), "-1");
  EXPECT_EQ(message(), "0 messages:");
  EXPECT_EQ(value("DllFuncExec(\"OrdelTestPlugin.dll\",\"NoSuch\",i,o)"), "<error 0>");
  EXPECT_EQ(message(), said(13805, "NoSuch"));
  EXPECT_EQ(value("DllFuncExec(\"Missing.dll\",\"Answer5\",i,o)"), "<error 0>");
  EXPECT_EQ(message().rfind(said(13804, "Missing.dll: "), 0), 0u);
  EXPECT_EQ(mac_handle_count(), 0);
}

}  // namespace
