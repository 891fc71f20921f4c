/*
 * Checks the registry of mappers and the current-mapper state built on it. A test registers
 * mappers, sorts them and then looks them up, and a lookup by code answers null until that sort
 * has run. Names are compared with the language texts loaded once for the suite. The object side
 * is a pair of lambdas in the global object_services that read a FakeObject, so a test steers the
 * mapper code and the texture bytes directly.
 */
#include "core/params/mapper.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/app/seams.h"
#include "core/tests/test_env.h"
#include "core/text/resfield.h"

namespace {

// An object of the tests: its mapper code (0: none) and texture record.
struct FakeObject {
  std::uint16_t mapper = 0;
  std::uint8_t texture[8] = {};
  bool has_texture = true;
};

class MapperTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }
  void SetUp() override {
    // Registry and services outlive a test, so they are put back here and in TearDown; a leftover
    // mapper would shift the counts and positions checked below.
    mapper_registry_free();
    object_services.mapper_code = [](void* o, std::uint16_t* code) {
      *code = static_cast<FakeObject*>(o)->mapper;
      return *code ? 1 : 0;
    };
    object_services.texture_record = [](void* o) -> const std::uint8_t* {
      auto* f = static_cast<FakeObject*>(o);
      return f->has_texture ? f->texture : nullptr;
    };
  }
  void TearDown() override {
    mapper_registry_free();
    object_services = OBJECT_SERVICES{};
  }

  static std::string name(int code, int variant, int* result = nullptr) {
    // Starting from junk shows that the buffer is written on failure too: variant 13 of mapper
    // 1005 answers 0 and must leave an empty string.
    char out[MAPPER_NAME_SIZE] = "junk";
    const int r = mapper_variant_name(code, variant, out);
    if (result) *result = r;
    return out;
  }
};

TEST_F(MapperTest, CoreMappersAreNamedFromTheirTexts) {
  mapper_register_core();
  const std::uint8_t map[6] = {9, 8, 7, 6, 5, 4};
  // 300 goes in before 20, so position 3 for 300 comes from the sort. The third argument is the
  // default level, brought into 1 to 10: 0 becomes 1 and 12 becomes 10.
  mapper_register(300, nullptr, 0, 4, map);
  mapper_register(20, nullptr, 12, 0, map);
  EXPECT_EQ(mapper_registry_sort(), 1);
  ASSERT_EQ(mapper_count(), 4);
  // Positions count from 1, so 0 and one past the four mappers both answer null.
  EXPECT_EQ(mapper_at(0), nullptr);
  EXPECT_EQ(mapper_at(5), nullptr);
  EXPECT_EQ(mapper_at(1)->code, 1);
  EXPECT_EQ(mapper_at(2)->code, 20);
  EXPECT_EQ(mapper_at(4)->code, 1005);
  EXPECT_EQ(mapper_find(300)->list_position, 3);
  // This map is indexed from 0, so index 6 is position 7, the first one past the six bytes given.
  EXPECT_EQ(mapper_find(300)->map[6], 7);  // positions 7 to 14 map to themselves
  EXPECT_EQ(mapper_find(300)->default_level, 1);
  EXPECT_EQ(mapper_find(20)->default_level, 10);
  EXPECT_EQ(mapper_find(21), nullptr);

  EXPECT_EQ(mapper_variant_count(1005), 13);
  EXPECT_EQ(mapper_variant_count(1), 2);
  EXPECT_EQ(mapper_variant_count(4242), 15);

  int result = -1;
  EXPECT_EQ(name(1005, 1, &result), std::string(txt_res_field(4295, 1)));
  EXPECT_EQ(result, 1);
  EXPECT_FALSE(name(1005, 12).empty());
  EXPECT_EQ(name(1005, 13, &result), "");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(name(1, 1), std::string(txt_res_field(4293, 1)));
  EXPECT_EQ(name(300, 3, &result), "3");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(name(300, 0), "300");
  EXPECT_EQ(name(77, 2), "2");  // not registered: no naming routine
}

TEST_F(MapperTest, NothingIsFoundInAnEmptyOrUnsortedRegistry) {
  EXPECT_EQ(mapper_find(1), nullptr);
  mapper_register_core();
  EXPECT_EQ(mapper_find(1), nullptr);
  mapper_registry_sort();
  EXPECT_NE(mapper_find(1), nullptr);
  mapper_registry_free();
  EXPECT_EQ(mapper_count(), 0);
  EXPECT_EQ(mapper_find(1), nullptr);
}

TEST_F(MapperTest, CurrentStateComesFromTheObject) {
  mapper_register_core();
  const std::uint8_t map[6] = {9, 8, 7, 6, 5, 4};
  mapper_register(300, nullptr, 4, 2, map);
  mapper_registry_sort();

  FakeObject with_mapper;
  with_mapper.mapper = 300;
  // The first byte is the level, here 0, which hands the choice to the mapper's default; the other
  // seven are data. A length of 8 leaves out the literal's terminator.
  std::memcpy(with_mapper.texture, "\0ABCDEFG", 8);
  mapper_current_set(&with_mapper);
  EXPECT_EQ(mapper_current().mapper_current_level, 4);  // the mapper's default level
  ASSERT_NE(mapper_current().mapper_current_map, nullptr);
  // The current map is indexed by position: the six bytes given sit at 1 to 6, and the other
  // entries checked hold their own index.
  EXPECT_EQ(mapper_current().mapper_current_map[0], 0);
  EXPECT_EQ(mapper_current().mapper_current_map[1], 9);
  EXPECT_EQ(mapper_current().mapper_current_map[6], 4);
  EXPECT_EQ(mapper_current().mapper_current_map[7], 7);
  EXPECT_EQ(mapper_current().mapper_current_map[200], 200);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapper_current().mapper_current_data), 7), "ABCDEFG");

  with_mapper.texture[0] = 11;  // out of range
  mapper_current_set(&with_mapper);
  // An out-of-range byte falls back to 1, not to the mapper's default of 4 as a zero byte does.
  EXPECT_EQ(mapper_current().mapper_current_level, 1);

  FakeObject plain;
  plain.texture[0] = 6;
  mapper_current_set(&plain);
  EXPECT_EQ(mapper_current().mapper_current_level, 6);
  EXPECT_EQ(mapper_current().mapper_current_map, nullptr);
  plain.has_texture = false;
  mapper_current_set(&plain);
  EXPECT_EQ(mapper_current().mapper_current_level, 1);

  mapper_current_reset();
  EXPECT_EQ(mapper_current().mapper_current_level, 1);
  EXPECT_EQ(mapper_current().mapper_current_map, nullptr);
  EXPECT_EQ(mapper_current().mapper_current_data[0], 0);
}

}  // namespace
