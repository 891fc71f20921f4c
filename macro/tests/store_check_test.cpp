// SklValid over the handle tables and the objects' records; MatIDByPath
// through the material library's seam.
#include <gtest/gtest.h>

#include <cstring>

#include "core/containers/htab.h"
#include "macro/tests/macro_sample_env.h"

namespace {

using macro_test::value_text;

class StoreCheckTest : public macro_test::MacroSampleTest {
 protected:
  void TearDown() override {
    app_seams.mat_lib_find_look_by_name = nullptr;
    htab_tables_free();
    MacroSampleTest::TearDown();
  }
};

TEST_F(StoreCheckTest, RecordsMustResolve) {
  EXPECT_EQ(value_text("SklValid()"), "0");  // an empty store, no records
  std::int32_t handle = 0;
  HTAB_OBJECT* object = htab_new_object(&handle);
  ASSERT_NE(object, nullptr);
  std::int32_t sub = 0;
  ASSERT_NE(htab_alloc_sub(object, 0, nullptr), nullptr);
  ASSERT_NE(htab_alloc_sub(object, 1, &sub), nullptr);
  l_[1]->handle = static_cast<std::uint32_t>(handle);
  EXPECT_EQ(value_text("SklValid()"), "0");
  EXPECT_EQ(skl_counts_get().handles, 2);

  // A version item naming no other version, then a sub-handle of the wrong kind.
  HTAB_VERSION item{0, 0, sub, 0};
  ASSERT_TRUE(barr_append(&object->versions, &item));
  EXPECT_EQ(skl_check(), 8);
  static_cast<HTAB_VERSION*>(barr_at(&object->versions, 0))->other = sub;
  EXPECT_EQ(skl_check(), 10);

  // A record that no longer resolves.
  htab_release_object(handle);
  EXPECT_EQ(value_text("SklValid()"), "5");
  l_[1]->handle = 9999;
  EXPECT_EQ(skl_check(), 5);
}

// A list whose links run in a circle fails the check of its step instead of
// walking for ever.
TEST_F(StoreCheckTest, ACycleFailsItsStep) {
  std::int32_t first = 0, second = 0, sub = 0;
  htab_new_object(&first);
  HTAB_OBJECT* object = htab_new_object(&second);
  ASSERT_NE(htab_alloc_sub(object, 0, nullptr), nullptr);
  ASSERT_NE(htab_alloc_sub(object, 1, &sub), nullptr);
  ASSERT_EQ(skl_check(), 0);
  const auto head = [](HTAB_TABLE* t, std::int32_t h) { return static_cast<HTAB_HEAD*>(barr_at(&t->entries, h - 1)); };

  HTAB_HEAD* sub_head = head(&object->sub, sub);
  sub_head->next = sub;
  EXPECT_EQ(skl_check(), 3);
  sub_head->next = 0;

  HTAB_HEAD* last = head(htab_global_table(), second);
  last->next = first;
  EXPECT_EQ(skl_check(), 4);
  last->next = 0;
  EXPECT_EQ(skl_check(), 0);
}

TEST_F(StoreCheckTest, MaterialsByNameAskTheLibrary) {
  EXPECT_EQ(value_text("MatIDByPath(\"Oak\")"), "0");
  app_seams.mat_lib_find_look_by_name = [](const char* name) { return std::strcmp(name, "Oak") == 0 ? 12 : 0; };
  EXPECT_EQ(value_text("MatIDByPath(\"Oak\")"), "12");
  EXPECT_EQ(value_text("MatIDByPath(\"Pine\")"), "0");
  EXPECT_EQ(value_text("MatIDByPath(3)"), "<error 8>");
}

}  // namespace
