// The program's control and server wrappers over the class table: members
// called by dispatch id with their argument types, the material library
// editor failing cleanly while its class is absent, and the registry reader.
#include "ui/controls/com_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/classes.h"
#include "platform/com/guid.h"
#include "platform/settings/registry.h"
#include "platform/text/codepage.h"
#include "platform/types/comerror.h"
#include "testing/dispatch_recorder.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"
#include "ui/controls/test_registry.h"

namespace com_controls_test {

// Tests the wrappers that call controls and servers by dispatch id, using a recording factory
// instead of real classes. Offering a class id registers that factory; a wrapper then creates its
// object, and each call is appended to this log as id, flags and typed arguments, which the tests
// compare as text. The log is global because the fixture's factory writes into it, so SetUp clears
// it. The registry tests work on a file in a temporary folder, selected before anything is read or
// written.
std::vector<std::string> g_log;

// The smallest form the dialog host can open: an empty dialog for the controls to be put on.
const char* kForm = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>Ctl</class>
 <widget class="QDialog" name="Ctl">
  <property name="geometry"><rect><x>0</x><y>0</y><width>200</width><height>100</height></rect></property>
 </widget>
</ui>)";

// Fills in the form for whatever name is asked, but reports it found only for "Ctl".
bool find_form(const char* name, std::string& xml) {
  xml = kForm;
  return std::string(name) == "Ctl";
}

class ComControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::set_registry_file(folder_.str() + "registry.reg");
    plat::tmpl_set_finder(find_form);
    g_log.clear();
  }
  // The registrations point at factory_, a member of the fixture, so they are revoked before it is
  // destroyed. The registry file is let go while its folder still exists.
  void TearDown() override {
    for (std::uint32_t c : cookies_) plat::CoRevokeClassObject(c);
    plat::tmpl_set_finder(nullptr);
    plat::set_registry_file("");
  }
  // Makes the class available for the rest of the test and keeps the cookie that TearDown needs to
  // withdraw it.
  void offer(const plat::CLSID& clsid) {
    std::uint32_t cookie = 0;
    ASSERT_EQ(plat::CoRegisterClassObject(clsid, &factory_, plat::CLSCTX_ALL, &cookie), S_OK);
    cookies_.push_back(cookie);
  }
  // Runs f on a headless dialog's WM_INITDIALOG.
  template <class F>
  static void in_dialog(F f) {
    // The dialog procedure captures nothing, so it reaches f through this static pointer. Each
    // callable type has its own copy, and run_modal returns before f goes out of scope.
    static F* run = nullptr;
    run = &f;
    plat::tmpl_host().run_modal(
        nullptr, "Ctl",
        [](plat::TmplDialog& d, unsigned m, std::uintptr_t, std::intptr_t, void*) -> std::intptr_t {
          // The dialog ends as soon as f has run. A failed ASSERT inside f leaves only f, so the
          // dialog still closes.
          if (m == plat::WM_INITDIALOG) (*run)(d), d.end(plat::IDOK);
          return 0;
        },
        nullptr, 0);
  }
  ordel_test::TempFolder folder_{"com_controls"};
  ordel_test::HeadlessBoxes boxes_;
  ordel_test::DispatchRecorderFactory factory_{&g_log};
  std::vector<std::uint32_t> cookies_;
};

// The class id that CNvxViewCtrl asks for: Create fails until it is offered.
constexpr plat::CLSID kNvx{0x242B1B8E, 0xED92, 0x11D4, {0xB3, 0x35, 0xF8, 0xE5, 0xB4, 0xA7, 0xB5, 0x60}};

TEST_F(ComControlsTest, ControlsAreMadeOnTheDialogAndCalledByIdWithTheirTypes) {
  // Absent classes: nothing is added and the wrappers stay unbound.
  in_dialog([](plat::TmplDialog& d) {
    CNvxViewCtrl nvx;
    EXPECT_FALSE(nvx.Create(d, 300, {0, 0, 50, 50}));
    EXPECT_FALSE(d.has_item(300));
    // A call on an unbound wrapper throws and does not pass silently.
    EXPECT_THROW(nvx.Nvx_SetSphTransparent(0.5f), plat::ComError);
  });
  offer(kNvx);
  in_dialog([](plat::TmplDialog& d) {
    CNvxViewCtrl nvx;
    ASSERT_TRUE(nvx.Create(d, 300, {0, 0, 50, 50}));
    nvx.Nvx_SetSphTransparent(0.5f);
    nvx.Nvx_SetSphShininnes(0.25f);
    // Whole numbers such as 1 and 0 are also sent as floats, so they are logged with type 4.
    nvx.Nvx_SetSphColorF(1, 0.5f, 0);
    nvx.Nvx_SetSphDiffuseF(0, 0, 1);
    nvx.Nvx_SetSphEmissionF(0, 1, 0);
    nvx.Nvx_SetSphSpecularF(1, 1, 1);
    CNvxViewCtrl again;
    // A second wrapper can attach to the control already on the dialog by its item number. This
    // makes no call, so the log holds just the six from above.
    EXPECT_TRUE(again.Bind(d, 300));
  });
  // Floats go as VT_R4 (4); methods have flags 1.
  EXPECT_EQ(g_log, (std::vector<std::string>{"6:1:4=0.5", "7:1:4=0.25", "8:1:4=1,4=0.5,4=0", "9:1:4=0,4=0,4=1",
                                             "10:1:4=0,4=1,4=0", "11:1:4=1,4=1,4=1"}));
}

TEST_F(ComControlsTest, MaterialLibraryEditorIsMinusOneWhileAbsent) {
  EXPECT_EQ(material_library_edit(nullptr, "/tmp/a.mlb"), -1);
  // Registered and offered, the editor's first member takes the owner's number and the path.
  const plat::CLSID lib{0x1A2027F9, 0x395D, 0x4D6D, {0x8F, 0x8D, 0x8E, 0x22, 0x46, 0x19, 0xA0, 0xFF}};
  // Registering ties the program id to the class id, and offering supplies the factory behind it.
  // Before these two steps the editor answered -1.
  ASSERT_EQ(plat::register_class("Texvault.RariZedLib", lib, "Texvault.dll"), S_OK);
  offer(lib);
  EXPECT_EQ(material_library_edit(nullptr, "/tmp/a.mlb"), 0);
  // One call to member 1: a null owner goes as the number 0 in a VT_I4 (3), and the path as a
  // VT_BSTR (8).
  EXPECT_EQ(g_log, (std::vector<std::string>{"1:1:3=0,8=/tmp/a.mlb"}));
}

TEST_F(ComControlsTest, RegistryReaderFindsServersWithOrWithoutBraces) {
  plat::Registry& r = plat::registry();
  ASSERT_EQ(r.write_string(plat::RegRoot::classes_root, "CLSID\\{ABC}\\InprocServer32", "", "Glimvue.dll"),
            plat::RegStatus::ok);
  ASSERT_EQ(r.write_string(plat::RegRoot::classes_root, "Glimvue.NvxViewCtrl\\CLSID", "", "{ABC}"),
            plat::RegStatus::ok);
  ASSERT_EQ(r.write_dword(plat::RegRoot::classes_root, "Odd\\CLSID", "", 7), plat::RegStatus::ok);
  // Starts at another root on purpose: the class keys were written under classes_root, and the
  // lookups have to find them there.
  CTestRegistry reader(plat::RegRoot::current_user);
  std::string path = "old";
  // The key is stored with braces, so the bare "ABC" has to have them added before it is looked
  // up.
  for (const char* id : {"{ABC}", "ABC"})
    EXPECT_EQ(reader.clsid_server_path(path, id), "Glimvue.dll") << id;
  // set_root returns the root it replaces, which shows that the lookup had moved the reader to
  // classes_root and left it there.
  EXPECT_EQ(reader.set_root(plat::RegRoot::current_user), plat::RegRoot::classes_root);
  EXPECT_EQ(reader.clsid_server_path(path, "{DEF}"), "");
  std::string clsid = "kept";
  EXPECT_EQ(reader.progid_to_clsid_text("Glimvue.NvxViewCtrl", clsid), 1);
  EXPECT_EQ(clsid, "{ABC}");
  clsid = "kept";
  // A failed lookup returns 0 and leaves the caller's text as it was; the number stored under
  // "Odd" counts as a failure too.
  EXPECT_EQ(reader.progid_to_clsid_text("NoSuch.Thing", clsid), 0);
  EXPECT_EQ(reader.progid_to_clsid_text("Odd", clsid), 0);  // not a text
  EXPECT_EQ(clsid, "kept");
  // The key name carries no root, so this read relies on the lookups above having left the reader
  // at classes_root. Unlike the text lookup it accepts the number and reports its type and 4
  // bytes.
  EXPECT_EQ(reader.read_value("Odd\\CLSID", ""), 1);
  EXPECT_EQ(reader.type(), plat::REG_DWORD);
  EXPECT_EQ(reader.data().size(), 4u);
}

}  // namespace com_controls_test
