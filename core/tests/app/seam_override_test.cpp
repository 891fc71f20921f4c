// A table lent for a scope: nested scopes put back what each found, for a
// whole table and for one slot of it.
#include "core/app/seam_override.h"

#include <gtest/gtest.h>

namespace {

struct Hooks {
  int (*one)() = nullptr;
  int (*two)() = nullptr;
};
Hooks g_hooks;

int one_a() { return 1; }
int one_b() { return 2; }
int two_a() { return 3; }

TEST(SeamOverride, NestedScopesPutBackWhatEachFound) {
  g_hooks = Hooks{&one_a, nullptr};
  {
    const SeamOverride<Hooks> table(g_hooks, Hooks{&one_b, &two_a});
    EXPECT_EQ(g_hooks.one, &one_b);
    {
      const SeamOverride<int (*)()> slot(g_hooks.one, nullptr);
      EXPECT_EQ(g_hooks.one, nullptr);
      EXPECT_EQ(g_hooks.two, &two_a);
    }
    EXPECT_EQ(g_hooks.one, &one_b);
    {
      const SeamOverride<Hooks> inner(g_hooks, Hooks{});
      EXPECT_EQ(g_hooks.two, nullptr);
    }
    EXPECT_EQ(g_hooks.two, &two_a);
  }
  EXPECT_EQ(g_hooks.one, &one_a);
  EXPECT_EQ(g_hooks.two, nullptr);
}

}  // namespace
