// Default and replaced extensions, and blanks trimmed.
#include "core/text/pathname.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Only a dot in the last part of the path counts, and not as its first character: "v1.2" and
// ".profile" have no extension. A closing dot does count, so "plan." gets no default.
TEST(PathName, Extensions) {
  struct Case {
    const char* path;
    const char* ext;
    const char* want_default;
    const char* want_replace;
  };
  const Case cases[] = {
      {"/work/plan", "dxf", "/work/plan.dxf", "/work/plan.dxf"},
      {"/work/plan", ".dxf", "/work/plan.dxf", "/work/plan.dxf"},
      {"/work/plan.stl", "dxf", "/work/plan.stl", "/work/plan.dxf"},
      {"/work/v1.2/plan", "wrl", "/work/v1.2/plan.wrl", "/work/v1.2/plan.wrl"},
      {"C:\\v1.2\\plan", "wrl", "C:\\v1.2\\plan.wrl", "C:\\v1.2\\plan.wrl"},
      {"/work/plan.a.b", "", "/work/plan.a.b", "/work/plan.a"},
      {"/work/.profile", "txt", "/work/.profile.txt", "/work/.profile.txt"},
      {"plan.", "dxf", "plan.", "plan.dxf"},
  };
  // Both functions edit the path in place, so each gets its own copy.
  for (const Case& c : cases) {
    char a[64], b[64];
    std::strcpy(a, c.path);
    std::strcpy(b, c.path);
    EXPECT_EQ(path_default_ext(a, sizeof a, c.ext), 1);
    EXPECT_EQ(path_replace_ext(b, sizeof b, c.ext), 1);
    EXPECT_STREQ(a, c.want_default) << c.path;
    EXPECT_STREQ(b, c.want_replace) << c.path;
  }
}

TEST(PathName, ResultThatDoesNotFitLeavesThePath) {
  char p[10] = "/a/plan";
  // "/a/plan.dxf" needs 12 bytes with its terminator, and there are 10.
  EXPECT_EQ(path_default_ext(p, sizeof p, "dxf"), 0);
  EXPECT_STREQ(p, "/a/plan");
  EXPECT_EQ(path_replace_ext(p, sizeof p, ".s"), 1);  // nine characters and the terminator
  EXPECT_STREQ(p, "/a/plan.s");
}

TEST(PathName, TrimBlanks) {
  // Only blanks at the ends go; tabs, and blanks inside the text, stay.
  const char* cases[][2] = {{"  a  ", "a"}, {"    ", ""}, {"\ta b\t", "\ta b\t"}, {"", ""}, {" x y", "x y"}};
  for (auto& c : cases) {
    char t[16];
    std::strcpy(t, c[0]);
    EXPECT_STREQ(text_trim_blanks(t), c[1]) << '"' << c[0] << '"';
  }
}

}  // namespace
