/*
 * Checks how the settings block is parsed, saved and loaded, what the information texts contain,
 * and what happens when the file or the dialog template fails. A block is 13 bytes, written to the
 * registry as one character each, next to a flag for customised settings and the renderer's name.
 * Loading uses the stored block when that name matches, and a preset goes before the registry.
 */
#include <filesystem>
#include <fstream>

#include "platform/libraries/boundary.h"
#include "platform/ui/dlg_template.h"
#include "render/tests/gl/gl_fixture.h"

extern int gltest_passes;

namespace {

using gltest::GlTest;

TEST(RenderSettings, StoredBlockRejectionRules) {
  gl_state.gl_settings = gl_settings_defaults;
  struct Case {
    const char* text;
    bool accepted;
  };
  // The refused texts each break one rule: the length, a value too high for its place, a byte 6
  // other than 6, or a last group that is not an order of 0 to 5. 012344 repeats the 4, and 012346
  // has a 6 in place of the 5.
  const Case cases[] = {
      {"1224006012345", true},  {"122400601234", false},  {"12240060123450", false},
      {"2224006012345", false}, {"1324006012345", false}, {"1227006012345", false},
      {"1224005012345", false}, {"1224006012344", false}, {"1224006012346", false},
      {"1220036543210", true},
  };
  for (const Case& c : cases) {
    GL_SETTINGS out = gl_settings_defaults;
    EXPECT_EQ(glset_parse(c.text, out), c.accepted) << c.text;
  }
  GL_SETTINGS out{};
  // The character after '9' is ':', so the byte reads as 10.
  ASSERT_TRUE(glset_parse("12240:6012345", out));  // the flags byte beyond '9'
  EXPECT_EQ(out.b[5], 10);
}

TEST_F(GlTest, RegistryRoundTripOfACustomisedBlockAndOfTheDefaults) {
  plat::Registry& reg = plat::registry();
  glset_probe_renderer();
  ASSERT_FALSE(gl_state.renderer_name.empty());
  const std::string key = glset_key();
  EXPECT_EQ(key, "Software\\Vorn\\RendInfo\\24");
  gl_state.gl_settings.b[3] = 4;
  gl_state.gl_settings.b[5] = GLS_NO_PBUFFER | GLS_BLUE_FIRST;
  std::swap(gl_state.gl_settings.b[7], gl_state.gl_settings.b[10]);
  const GL_SETTINGS saved = gl_state.gl_settings;
  glset_save();
  EXPECT_EQ(reg.read_dword(plat::RegRoot::local_machine, key, "GLSDef", 7), 1u);
  // Byte 3 is the 4, the two flags together make the 9, and the last six digits show the 0 and 3
  // exchanged.
  EXPECT_EQ(*reg.read_string(plat::RegRoot::local_machine, key, "GLSSet"), "1224096312045");
  // Reset first, so the match below can come from nothing but the registry.
  gl_state.gl_settings = gl_settings_defaults;
  glset_load();
  EXPECT_EQ(std::memcmp(gl_state.gl_settings.b, saved.b, 13), 0);
  // Another renderer's block is not used.
  reg.write_string(plat::RegRoot::local_machine, key, "GLHard", "another card");
  gl_state.gl_settings = gl_settings_defaults;
  glset_load();
  EXPECT_EQ(std::memcmp(gl_state.gl_settings.b, gl_settings_defaults.b, 13), 0);
  // The defaults: GLSDef 0 and no new GLSSet.
  reg.delete_value(plat::RegRoot::local_machine, key, "GLSSet");
  // The old block is deleted before this save, so its absence afterwards shows that defaults do
  // not write one.
  glset_save();
  EXPECT_EQ(reg.read_dword(plat::RegRoot::local_machine, key, "GLSDef", 7), 0u);
  EXPECT_FALSE(reg.read_string(plat::RegRoot::local_machine, key, "GLSSet").has_value());
  // A preset takes its block without the registry.
  gl_state.gl_settings_preset = 3;
  glset_load();
  EXPECT_EQ(gl_state.gl_settings.b[3], 4);
  EXPECT_EQ(gl_state.pf_number, 0);
}

TEST_F(GlTest, InformationTextAndFormatReport) {
  GL_CTX* c = draw_ops.context_create(&gltest::g_fake_window, 1);
  ASSERT_NE(c, nullptr);
  const std::string info = gl_info_text(c);
  const std::string strings = gl_info_strings(c);
  // rfind with position 0 tests for a prefix.
  EXPECT_EQ(info.rfind("VENDOR:", 0), 0u);
  EXPECT_EQ(strings.rfind("VENDOR:", 0), 0u);
  EXPECT_NE(strings.find("\r\nGL_EXTENSIONS:\r\n"), std::string::npos);
  EXPECT_EQ(strings.find("WGL_EXTENSIONS"), std::string::npos);
  EXPECT_NE(info.find(std::string(34, '=')), std::string::npos);
  EXPECT_NE(info.find("PFD_DRAW_TO_WINDOW"), std::string::npos);
  const std::string one = gl_pf_describe(gl_state.pf_number);
  EXPECT_EQ(one.rfind("Color  Red  Green  Blue  Alfa  Depth  Stencil\r\n", 0), 0u);
  EXPECT_EQ(gl_pf_describe(100000), "BAD DESCRIBE !!!");
  // The reports need a context to question the driver, but must not leave one current.
  EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
}

TEST_F(GlTest, TheSavedInformationTextReplacesTheFileOnlyWhenWhole) {
  GL_CTX* c = draw_ops.context_create(&gltest::g_fake_window, 1);
  ASSERT_NE(c, nullptr);
  const std::string path = (folder_.path() / "J7GlInfo.txt").string();
  ASSERT_TRUE(gl_info_save(path, gl_info_text(c)));
  std::ifstream in(path, std::ios::binary);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first.rfind("VENDOR:", 0), 0u);
  // A write that fails mid-way (the disk full) keeps the old file and says so.
  plat::fault_arm("file.write", E_FAIL);
  EXPECT_FALSE(gl_info_save(path, "new"));
  plat::fault_clear();
  std::ifstream again(path, std::ios::binary);
  // The first line is still that of the old report, not "new".
  std::getline(again, first);
  EXPECT_EQ(first.rfind("VENDOR:", 0), 0u);
}

TEST_F(GlTest, AMissingDialogTemplateEndsTheDialogLoop) {
  // No template finder: "GL_TEST" cannot be loaded; the loop ends after one pass.
  plat::tmpl_set_finder(nullptr);
  // Reset by hand, since the plain GlTest fixture does not touch this counter.
  gltest_passes = 0;
  draw_ops.settings_dialog();
  EXPECT_EQ(gltest_passes, 1);
  const GL_SETTINGS before = gl_state.gl_settings;
  // A dialog that never opened must leave the settings as they were.
  EXPECT_EQ(std::memcmp(before.b, gl_settings_defaults.b, 13), 0);
}

}  // namespace
