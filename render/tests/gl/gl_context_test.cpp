/*
 * Creates and releases OpenGL contexts through draw_ops, then reads gl_state and EGL to see what
 * is left behind. Display lists belong to the group of contexts, not to one of them: the first
 * creation makes them and the last release clears their bases. Creation itself leaves nothing
 * current, so tests that need GL calls go through the fixture's panel.
 */
#include "render/tests/gl/gl_fixture.h"

namespace {

using gltest::GlTest;

TEST_F(GlTest, TwoContextsShareListsThatOutliveTheFirstAndGoWithTheLast) {
  GL_CTX* a = panel();
  ASSERT_NE(a, nullptr);
  const std::uint32_t colours = gl_state.list_colour_base;
  ASSERT_NE(colours, 0u);
  GL_CTX* b = panel();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(gl_state.list_colour_base, colours);
  EXPECT_TRUE(glIsList(colours + 5));  // the second context sees the first one's lists
  draw_ops.context_release(nullptr, a);
  EXPECT_EQ(gl_state.list_colour_base, colours);
  // glIsList answers for the current context, so b is made current before the lists are looked up
  // again.
  ASSERT_TRUE(draw_ops.make_current(b));
  EXPECT_TRUE(glIsList(colours + 5));
  EXPECT_TRUE(glIsList(gl_state.list_state[2]));
  draw_ops.context_release(nullptr, b);
  EXPECT_EQ(gl_state.list_colour_base, 0u);
  EXPECT_EQ(gl_state.list_state[0], 0u);
  EXPECT_TRUE(gl_state.gl_ctx_list.empty());
  EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
}

TEST_F(GlTest, CreationLeavesNoContextCurrent) {
  GL_CTX* c = draw_ops.context_create(&gltest::g_fake_window, 1);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(gl_state.gl_create_stage, 0);
  EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
  EXPECT_EQ(draw_ops.saved_buffers(nullptr), 0);
}

TEST_F(GlTest, AFailureForcedAtEachStageLeavesThatStageAndNoContextCurrent) {
  struct Case {
    const char* point;
    int stage;
  };
  // The stage is not a running count of the cases: a failed share leaves 4, failed buffers leave
  // 3.
  const Case cases[] = {{"gl.create.display", 1}, {"gl.create.context", 2}, {"gl.create.share", 4},
                        {"gl.create.buffers", 3}};
  for (const Case& c : cases) {
    gl_forget_format();
    plat::fault_arm(c.point, E_FAIL);
    EXPECT_EQ(draw_ops.context_create(&gltest::g_fake_window, 1), nullptr) << c.point;
    EXPECT_EQ(gl_state.gl_create_stage, c.stage) << c.point;
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT) << c.point;
    EXPECT_TRUE(gl_state.gl_ctx_list.empty()) << c.point;
    EXPECT_EQ(gl_state.list_colour_base, 0u) << c.point;
    plat::fault_clear();
  }
  // A failed list generation deletes the lists made so far.
  plat::fault_arm("gl.lists", E_FAIL);
  EXPECT_EQ(draw_ops.context_create(&gltest::g_fake_window, 1), nullptr);
  // The same stage as a failed share, so the number alone does not tell these two failures apart.
  EXPECT_EQ(gl_state.gl_create_stage, 4);
  EXPECT_EQ(gl_state.list_colour_base, 0u);
}

TEST_F(GlTest, MakeCurrentRefusesANullContext) {
  EXPECT_EQ(draw_ops.make_current(nullptr), 0);
  GL_CTX* c = panel();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(gl_state.gl_current_ctx, c);
  EXPECT_GE(gl_state.major, 1);
}

}  // namespace
