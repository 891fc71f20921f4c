/*
 * Drives the OpenGL settings dialog with scripted answers and checks the settings bytes, the
 * registry and the number of passes the dialog loop made. Each script is loaded before
 * settings_dialog runs, and each "dialog" line in it answers one pass. The view the dialog sees
 * comes from g_view through a render hook, so a test decides whether there is an OpenGL view by
 * setting that pointer.
 */
#include "core/msg/tmpl_lookup.h"
#include "core/msg/txt.h"
#include "platform/files/paths.h"
#include "platform/ui/ui_headless.h"
#include "render/tests/gl/gl_fixture.h"

extern int gltest_passes;

namespace {

GL_CTX* g_view = nullptr;
GL_CTX* tested_view() { return g_view; }
int g_topic = 0;
void help_topic(int topic) { g_topic = topic; }

class GlDialogTest : public gltest::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
    tmpl_language_finder_install();
    gltest_passes = 0;
    g_view = nullptr;
    // Set after the base SetUp, which empties render_hooks and would drop it.
    render_hooks.tested_view_context = tested_view;
  }
  void TearDown() override {
    plat::headless_ui().load_answer_script("");
    GlTest::TearDown();
  }
  static void answers(const char* script) { ASSERT_TRUE(plat::headless_ui().load_answer_script(script).empty()); }
  static std::optional<std::string> stored() {
    return plat::registry().read_string(plat::RegRoot::local_machine, glset_key(), "GLSSet");
  }
};

TEST_F(GlDialogTest, OkAfterMovingACriterionWritesTheBlockAndTheNextContextChoosesAgain) {
  GL_CTX* before = draw_ops.context_create(&gltest::g_fake_window, 1);
  ASSERT_NE(before, nullptr);
  ASSERT_NE(gl_state.pf_number, 0);
  answers("dialog\nscroll 331 1\nenter\n");
  draw_ops.settings_dialog();
  EXPECT_EQ(gltest_passes, 1);
  EXPECT_EQ(gl_state.gl_settings.b[7], 1);
  EXPECT_EQ(gl_state.gl_settings.b[8], 0);
  // One digit a byte: the 1 and 0 after the 6 are bytes 7 and 8, exchanged by the scroll.
  EXPECT_EQ(stored().value_or(""), "1220006102345");
  EXPECT_EQ(gl_state.pf_number, 0);
  EXPECT_FALSE(gl_state.buf_methods_built);
}

TEST_F(GlDialogTest, ApplyAndDefaultsReopenAndCancelChangesNothing) {
  // Apply and Defaults each open the dialog again and esc ends the loop, which makes the three
  // passes counted below.
  answers("dialog\nscroll 331 1\npress 1201\ndialog\npress 1202\ndialog\nesc\n");
  draw_ops.settings_dialog();
  EXPECT_EQ(gltest_passes, 3);
  // Apply kept the move, Defaults put the order back; the last pass cancelled.
  EXPECT_EQ(std::memcmp(gl_state.gl_settings.b, gl_settings_defaults.b, 13), 0);
  EXPECT_EQ(plat::registry().read_dword(plat::RegRoot::local_machine, glset_key(), "GLSDef", 7), 0u);

  gl_state.gl_settings.b[5] = GLS_BLUE_FIRST;
  // Copied after byte 5 is changed, so a cancel that fell back to the defaults would fail the
  // comparison.
  const GL_SETTINGS kept = gl_state.gl_settings;
  render_hooks.help_topic = help_topic;
  answers("dialog\nscroll 331 1\ncheck 1252 1\npress 80\nesc\n");
  draw_ops.settings_dialog();
  EXPECT_EQ(std::memcmp(gl_state.gl_settings.b, kept.b, 13), 0);
  EXPECT_EQ(g_topic, 12027);
}

TEST_F(GlDialogTest, TheBuffersPageOnlyWithAnOpenGlView) {
  // The test window: no buffers page, so its controls refuse the step.
  answers("dialog\nselect 1451 0\nenter\n");
  draw_ops.settings_dialog();
  EXPECT_EQ(gl_state.gl_settings.b[3], 0);
  // A view's context: the page is there and its choice lands in byte 3.
  g_view = draw_ops.context_create(&gltest::g_fake_window, 1);
  ASSERT_NE(g_view, nullptr);
  // Entry 0 is read below, so the table must not be empty.
  ASSERT_GT(gl_state.buf_tables[0].count, 0);
  answers("dialog\nselect 1451 0\nenter\n");
  draw_ops.settings_dialog();
  // Byte 3 holds the id of the chosen entry, not its position in the list.
  EXPECT_EQ(gl_state.gl_settings.b[3], gl_state.buf_tables[0].entries[0].id);
}

}  // namespace
