// One prototype parameter of an object changed in its "$ProtoInfo" list, over
// a parameter table written in the test.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/records/rcd.h"
#include "furniture/room/proto_param.h"
#include "furniture/tests/placement_fixture.h"
#include "scene/attr/attr_values.h"
#include "testing/temp_folder.h"

namespace {

class ProtoParamTest : public place_test::PlacementTest {
 protected:
  void SetUp() override {
    PlacementTest::SetUp();
    info_ = attr_def_create("$ProtoInfo", "", ATTR_LINES, 30, 255, 0x02, nullptr);
    ASSERT_GT(info_, 0);
    library_ = folder_.str() + "lib.ptl";
    room_seams.proto_current_library = [] { return library_.c_str(); };
    write_table();
    object_ = keep(cabinet({0, 0, 0}, {600, 500, 700}, 0));
  }
  // Prototype 7: Width (id 1, default 600), Height (id 2, default 400);
  // prototype 9: Depth (id 3, default 16).
  void write_table() {
    const char* names[6] = {"ParID", "ProtoID", "ParName", "ParPrompt", "ParType", "DefValue"};
    const char types[6] = {'N', 'N', 'C', 'C', 'N', 'N'};
    const std::uint8_t widths[6] = {5, 5, 12, 20, 3, 10};
    RCD_FIELD f[6] = {};
    for (int i = 0; i < 6; ++i) {
      std::snprintf(f[i].name, sizeof f[i].name, "%s", names[i]);
      f[i].type = types[i];
      f[i].width = widths[i];
      f[i].decimals = i == 5 ? 2 : 0;
    }
    const struct {
      double id, proto;
      const char* name;
      double value;
    } rows[] = {{3, 9, "Depth", 16}, {1, 7, "Width", 600}, {2, 7, "Height", 400}};
    RCD h{};
    ASSERT_EQ(rcd_create(&h, nullptr, (folder_.str() + "lib.ptp").c_str(), f, 6), 1);
    for (const auto& r : rows) {
      ASSERT_EQ(rcd_blank(&h), 1);
      rcd_put(&h, 0, &r.id);
      rcd_put(&h, 1, &r.proto);
      rcd_put(&h, 2, r.name);
      rcd_put(&h, 5, &r.value);
      ASSERT_EQ(rcd_update(&h), 1);
    }
    ASSERT_EQ(rcd_close(&h), 1);
  }
  void set_info(const std::vector<std::string>& entries) {
    std::string list(1, '\1');
    for (const std::string& e : entries) list += e + '\0';
    list += '\1';
    ASSERT_TRUE(obj_set_attr(info_, object_, list.c_str()));
  }
  std::vector<std::string> info() const {
    std::uint8_t type = 0;
    std::int32_t size = 0;
    const std::int32_t value = obj_attr_find0(info_, object_);
    auto* bytes = static_cast<char*>(value ? attr_value_copy(value, &type, &size) : nullptr);
    std::vector<std::string> out;
    for (std::int32_t at = 1; bytes && at < size && bytes[at] != 1; at += static_cast<std::int32_t>(out.back().size()) + 1)
      out.emplace_back(bytes + at);
    if (bytes) VFree(bytes);
    return out;
  }
  std::int32_t info_ = 0;
  ENT_HEADER* object_ = nullptr;
  ordel_test::TempFolder folder_{"proto_param"};
  static inline std::string library_;
};

TEST_F(ProtoParamTest, TheDefaultDropsThePairAndAnotherValueAppendsIt) {
  set_info({"lib.ptl", "7", "1", "650", "2", "450", "0"});
  // Another value of Height replaces its pair in place.
  ASSERT_EQ(ChangeProtoParameter(object_, "HEIGHT", 420), 1);
  EXPECT_EQ(info(), (std::vector<std::string>{"lib.ptl", "7", "1", "650", "2", "420", "0"}));
  // Width back to its default: the pair goes.
  ASSERT_EQ(ChangeProtoParameter(object_, "width", 600), 1);
  EXPECT_EQ(info(), (std::vector<std::string>{"lib.ptl", "7", "2", "420", "0"}));
  // And away from it again: appended before the closing "0".
  ASSERT_EQ(ChangeProtoParameter(object_, "Width", 2.5), 1);
  EXPECT_EQ(info(), (std::vector<std::string>{"lib.ptl", "7", "2", "420", "1", "2.5", "0"}));
}

TEST_F(ProtoParamTest, WhatDoesNotNameAParameterOfThePrototypeLeavesTheListAlone) {
  const std::vector<std::string> start{"lib.ptl", "7", "1", "650", "0"};
  set_info(start);
  EXPECT_EQ(ChangeProtoParameter(object_, "Depth", 18), 0);  // a parameter of prototype 9
  EXPECT_EQ(ChangeProtoParameter(object_, "Length", 18), 0);
  EXPECT_EQ(info(), start);
  // A list without the prototype number.
  set_info({"lib.ptl"});
  EXPECT_EQ(ChangeProtoParameter(object_, "Width", 700), 0);
  EXPECT_EQ(info(), std::vector<std::string>{"lib.ptl"});
  // No current library, or one without its table.
  set_info(start);
  room_seams.proto_current_library = nullptr;
  EXPECT_EQ(ChangeProtoParameter(object_, "Width", 700), 0);
  library_ = folder_.str() + "other.ptl";
  room_seams.proto_current_library = [] { return library_.c_str(); };
  EXPECT_EQ(ChangeProtoParameter(object_, "Width", 700), 0);
  EXPECT_EQ(info(), start);
}

// A table whose columns carry other names is read by position: wide texts
// where numbers stand are read as texts (none of them a number here), so
// nothing matches and nothing is overrun.
TEST_F(ProtoParamTest, ATableOfOtherColumnsIsReadByPositionWithoutMatching) {
  const char* names[6] = {"Code", "Kind", "Title", "Note", "Group", "Price"};
  RCD_FIELD f[6] = {};
  for (int i = 0; i < 6; ++i) {
    std::snprintf(f[i].name, sizeof f[i].name, "%s", names[i]);
    f[i].type = i == 2 ? 'N' : 'C';
    f[i].width = i == 2 ? 8 : 60;
  }
  library_ = folder_.str() + "wide.ptl";
  RCD h{};
  ASSERT_EQ(rcd_create(&h, nullptr, (folder_.str() + "wide.ptp").c_str(), f, 6), 1);
  const std::string long_text(60, 'W');
  const double number = 7;
  ASSERT_EQ(rcd_blank(&h), 1);
  for (int i : {0, 1, 3, 4, 5}) rcd_put(&h, i, long_text.c_str());
  rcd_put(&h, 2, &number);
  ASSERT_EQ(rcd_update(&h), 1);
  ASSERT_EQ(rcd_close(&h), 1);
  const std::vector<std::string> start{"wide.ptl", "7", "1", "650", "0"};
  set_info(start);
  EXPECT_EQ(ChangeProtoParameter(object_, "Width", 700), 0);
  EXPECT_EQ(info(), start);
}

}  // namespace
