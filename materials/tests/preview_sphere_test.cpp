// The preview sphere the look page and the material table share: a look's
// colours, or an invisible sphere for one without.
#include "materials/dialogs/selectmat_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/classes.h"
#include "platform/com/guid.h"
#include "platform/ui/dlg_template.h"
#include "testing/dispatch_recorder.h"

namespace {

constexpr plat::CLSID kViewer{0x242B1B8E, 0xED92, 0x11D4, {0xB3, 0x35, 0xF8, 0xE5, 0xB4, 0xA7, 0xB5, 0x60}};

bool find_form(const char* name, std::string& xml) {
  xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>Sph</class>
 <widget class="QDialog" name="Sph">
  <property name="geometry"><rect><x>0</x><y>0</y><width>120</width><height>80</height></rect></property>
 </widget>
</ui>)";
  return std::string(name) == "Sph";
}

// The calls the sphere gets for the colours (none: the look has none).
std::vector<std::string> sphere_calls(const MaterialColors* colours) {
  static std::vector<std::string> log;
  static const MaterialColors* given = nullptr;
  log.clear();
  given = colours;
  ordel_test::DispatchRecorderFactory factory(&log);
  std::uint32_t cookie = 0;
  EXPECT_EQ(plat::CoRegisterClassObject(kViewer, &factory, plat::CLSCTX_ALL, &cookie), S_OK);
  plat::tmpl_set_finder(find_form);
  plat::tmpl_host().run_modal(
      nullptr, "Sph",
      [](plat::TmplDialog& d, unsigned m, std::uintptr_t, std::intptr_t, void*) -> std::intptr_t {
        if (m != plat::WM_INITDIALOG) return 0;
        CNvxViewCtrl sphere;
        EXPECT_TRUE(sphere.Create(d, 1038, {0, 0, 60, 60}));
        log.clear();  // what making the control called
        CSelectMatDlg::SetPreviewColours(given, given ? 0 : 1, &sphere);
        d.end(plat::IDOK);
        return 0;
      },
      nullptr, 0);
  plat::tmpl_set_finder(nullptr);
  plat::CoRevokeClassObject(cookie);
  return log;
}

TEST(PreviewSphere, ALookWithoutColoursShowsAnInvisibleSphere) {
  EXPECT_EQ(sphere_calls(nullptr), std::vector<std::string>{"6:1:4=1"});  // transparency 1

  MaterialColors c{};
  c.ambient[0] = 0.5f;
  c.ambient[3] = 0.25f;
  c.diffuse[2] = 1;
  c.shininess = 64;
  // Ambient, diffuse, specular, emission, then its transparency and shininess.
  EXPECT_EQ(sphere_calls(&c), (std::vector<std::string>{"8:1:4=0.5,4=0,4=0", "9:1:4=0,4=0,4=1", "11:1:4=0,4=0,4=0",
                                                        "10:1:4=0,4=0,4=0", "6:1:4=0.25", "7:1:4=64"}));
}

}  // namespace
