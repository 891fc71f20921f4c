// A program's own resources, compiled in from tests/embedded/ as a program's
// build compiles them, and found as the program finds them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/ui/dlg_template.h"
#include "platform/ui/embedded_res.h"

namespace {

TEST(EmbeddedResources, TextsInWindows1251ById) {
  const plat::EmbeddedResources& res = plat::program_resources();
  // "О программе" and "Первая строка" in Windows-1251, escapes resolved.
  EXPECT_EQ(res.text(101), "\xCE \xEF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE5\t\xE2\xE5\xF0\xF1\xE8\xFF 1");
  EXPECT_EQ(res.text(104), "\xCF\xE5\xF0\xE2\xE0\xFF \xF1\xF2\xF0\xEE\xEA\xE0\n\xE2\xF2\xEE\xF0\xE0\xFF");
  std::string_view s;
  for (int id : {0, 100, 102, 105, 70000}) EXPECT_FALSE(res.text(id, s)) << id;
  EXPECT_EQ(res.text(103), "");
}

TEST(EmbeddedResources, TemplatesAndPictures) {
  const plat::EmbeddedResources& res = plat::program_resources();
  std::string ui;
  for (const char* name : {"#102", "102"}) {
    ui.clear();
    ASSERT_TRUE(res.find_template(name, ui)) << name;
    // The form stays UTF-8.
    EXPECT_NE(ui.find("name=\"D102\""), std::string::npos);
    EXPECT_NE(ui.find("\xD0\x9E\xD0\xBA\xD0\xBD\xD0\xBE"), std::string::npos);
  }
  EXPECT_TRUE(res.find_template("Named", ui));
  for (const char* name : {"#100", "named", "#Named", "Marks", ""}) EXPECT_FALSE(res.find_template(name, ui)) << name;

  std::string_view png;
  ASSERT_TRUE(res.picture("Marks", png));
  EXPECT_EQ(png.substr(0, 8), std::string_view("\x89PNG\r\n\x1a\n", 8));
  EXPECT_FALSE(res.picture("Named", png));

  // Installed, they serve every template request of the dialog host.
  res.install_template_finder();
  ui.clear();
  EXPECT_TRUE(plat::tmpl_find("#102", ui));
  EXPECT_FALSE(plat::tmpl_find("#100", ui));
  plat::tmpl_set_finder(nullptr);
  EXPECT_FALSE(plat::tmpl_find("#102", ui));
}

}  // namespace
