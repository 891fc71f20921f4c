// draftinfo typed at the command prompt: the entries of the four kinds as
// stored in the draft record, the refused values, renaming and deleting, and
// the definitions file written and read back.
#include "commands/program/draftinfo_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/tests/modelling/modelling_env.h"
#include "scene/drafting/draft_info.h"
#include "testing/temp_folder.h"
#include "ui/prompts/value_prompts.h"

namespace {

using macro_test::said;
using modelling_test::Feed;
using modelling_test::ModellingTest;

// Points the draft record's file path into a temporary folder for the length of a test, so the
// definitions file the command writes lands there. A record is made only when none exists, and
// made_ remembers that, so TearDown frees only what SetUp made.
class DraftinfoTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    // A fatal failure in the base SetUp returns only from the base, so it has to be looked at here
    // before the record is touched.
    if (HasFatalFailure()) return;
    made_ = !drafting_state.draft_info;
    if (made_) {
      ASSERT_NE(draft_info_create(), nullptr);
    }
    // The whole buffer is kept, DRAFT_PATH_SIZE bytes, so TearDown can put it back byte for byte.
    std::memcpy(saved_path_, drafting_state.draft_info->file_path, sizeof saved_path_);
    std::snprintf(drafting_state.draft_info->file_path, sizeof saved_path_, "%s", (work_.str() + "j7.dti").c_str());
    // Taking the messages here leaves a test with only those of its own commands.
    shown();
  }
  void TearDown() override {
    // The path goes back while the record still exists; after draft_info_free there would be
    // nothing to write it into.
    std::memcpy(drafting_state.draft_info->file_path, saved_path_, sizeof saved_path_);
    if (made_) draft_info_free();
    ModellingTest::TearDown();
  }
  // The stored entry of that name in the list; empty when there is none.
  static std::vector<std::uint8_t> entry(int list, const char* name) {
    std::int32_t block = 0;
    // A zero block number counts as not found, the same as a failed search.
    if (!draft_list_find(list, name, &block) || !block) return {};
    std::int32_t n = 0;
    // The copy belongs to the caller, so it is moved into a vector and released with std::free.
    std::uint8_t* bytes = draft_block_copy(block, &n);
    std::vector<std::uint8_t> out(bytes, bytes + n);
    std::free(bytes);
    return out;
  }
  // Reals lie at unaligned offsets such as 11 and 19, hence the memcpy in place of a cast. The
  // length is not checked: callers assert the entry's size first.
  static double real_at(const std::vector<std::uint8_t>& e, int at) {
    double v = 0;
    std::memcpy(&v, e.data() + at, 8);
    return v;
  }
  bool made_ = false;
  char saved_path_[DRAFT_PATH_SIZE] = {};
  ordel_test::TempFolder work_{"draftinfo"};
};

TEST_F(DraftinfoTest, AValueOutOfItsRangeIsRefusedWithTheRangeAndAskedAgain) {
  int v = -1;
  {
    // The braces end this Feed before the one below begins. The 200 is above 126 and refused, then
    // 5 is taken by the same call.
    Feed feed({"200", "5"});
    EXPECT_EQ(draft_ask_byte(126, &v, 0), 3);
  }
  EXPECT_EQ(v, 5);
  const std::vector<std::string> lines = shown();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), said(13335, range_words(0, 126)));
  EXPECT_TRUE(has(lines, 13335));
  // The last argument is the lowest value allowed, so -127 is the very edge of this range.
  Feed feed({"-127"});
  EXPECT_EQ(draft_ask_byte(127, &v, -127), 3);
  EXPECT_EQ(v, -127);
}

TEST_F(DraftinfoTest, EntriesOfTheFourKindsAreStoredUnderTheirNames) {
  type({"draftinfo", "linetype", "\"L0\"", "0", "\"L2\"", "2", "5", "-2.5", "done",
        "arrow", "\"A1\"", "5", "-3", "4", "1", "2", "1", "2", "-5", "7", "127", "0", "done",
        "hatch", "\"H2\" 2 1 3", "4", ",", "done",
        "shape", "\"S1\"", "9", "1", "1", "2", "3", "4", "5", "6", "1", "1", "2", "3", "4", "-127", "0", "done",
        "<esc>"});
  const std::vector<std::uint8_t> l0 = entry(DRAFT_LIST_LINETYPES, "L0");
  // The name takes 9 bytes, padded with zeros, and byte 9 is the count, so an entry with no values
  // is 10 bytes long.
  ASSERT_EQ(l0.size(), 10u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(l0.data())), "L0");
  EXPECT_EQ(l0[9], 0);
  const std::vector<std::uint8_t> l2 = entry(DRAFT_LIST_LINETYPES, "L2");
  // 10 bytes of name and count, then two reals of 8 bytes: 10 + 2 * 8 = 26.
  ASSERT_EQ(l2.size(), 26u);
  EXPECT_EQ(real_at(l2, 10), 5);
  EXPECT_EQ(real_at(l2, 18), -2.5);

  const std::vector<std::uint8_t> a1 = entry(DRAFT_LIST_ARROWS, "A1");
  // Negative answers are stored as signed bytes: -5 becomes 0xFB and -3 becomes 0xFD. The 4 stands
  // ahead of the -3 although it was typed after it.
  const std::vector<std::uint8_t> a1_expected = {'A', '1', 0, 0, 0, 0, 0, 0, 0, 5, 0xFB, 1, 2, 7, 4, 0xFD, 1,
                                                 2, 1, 2, 0xFB, 7, 127, 0};
  EXPECT_EQ(a1, a1_expected);

  // The factor 2 multiplies every value of a group but its first.
  const std::vector<std::uint8_t> h2 = entry(DRAFT_LIST_HATCHES, "H2");
  // Byte 9 holds the number of groups, and each group is a count byte and its reals: 1 + 2 * 8 for
  // the first, 1 + 8 for the second.
  ASSERT_EQ(h2.size(), 10u + 1 + 16 + 1 + 8);
  EXPECT_EQ(h2[9], 2);
  EXPECT_EQ(h2[10], 2);
  EXPECT_EQ(real_at(h2, 11), 1);
  // Typed as 3, stored as 3 * 2 = 6; the 4 below opens its own group and stays 4.
  EXPECT_EQ(real_at(h2, 19), 6);
  EXPECT_EQ(h2[27], 1);
  EXPECT_EQ(real_at(h2, 28), 4);

  const std::vector<std::uint8_t> s1 = entry(DRAFT_LIST_SYMBOLS, "S1");
  // The bytes after the name follow the order of the answers, with -127 as 0x81.
  const std::vector<std::uint8_t> s1_expected = {'S', '1', 0, 0, 0, 0, 0, 0, 0, 9, 1, 1, 2, 3, 4, 5, 6,
                                                 1, 1, 2, 3, 4, 0x81, 0};
  EXPECT_EQ(s1, s1_expected);
}

TEST_F(DraftinfoTest, AHatchEndedBeforeItsFirstGroupIsNotStored) {
  // A whole hatch first: the same run stores what it is given.
  type({"draftinfo", "hatch", "\"H1\" 2 1 3", "4", ",", "\"H0\"", "", ","});
  EXPECT_EQ(entry(DRAFT_LIST_HATCHES, "H1").size(), 10u + 1 + 16 + 1 + 8);
  EXPECT_TRUE(entry(DRAFT_LIST_HATCHES, "H0").empty());
}

TEST_F(DraftinfoTest, RenamingDeletingAndTheFileReadBack) {
  // Renaming NONE is answered with message 13332. The Esc that follows does not take L0 back,
  // since the next run renames it.
  type({"draftinfo", "linetype", "\"L0\"", "0", "rename", "\"NONE\"", "<esc>"});
  EXPECT_TRUE(has(shown(), 13332));
  // L0 becomes LX, L1 gets the single value 3, and L9 is made and deleted again in one run.
  type({"draftinfo", "linetype", "rename", "\"L0\"", "\"LX\"", "\"L1\"", "1", "3", "\"L9\"", "0",
        "delete", "\"L9\"", "done", "done"});
  EXPECT_TRUE(entry(DRAFT_LIST_LINETYPES, "L0").empty());
  ASSERT_EQ(entry(DRAFT_LIST_LINETYPES, "LX").size(), 10u);
  EXPECT_TRUE(entry(DRAFT_LIST_LINETYPES, "L9").empty());
  EXPECT_TRUE(std::filesystem::exists(work_.str() + "j7.dti"));

  // The file holds what the record held: read back into a cleared record.
  draft_list_remove(DRAFT_LIST_LINETYPES, [] {
    std::int32_t b = 0;
    draft_list_find(DRAFT_LIST_LINETYPES, "LX", &b);
    return b;
  }());
  // Once LX is known to be gone, finding it below can only be the work of the file.
  ASSERT_TRUE(entry(DRAFT_LIST_LINETYPES, "LX").empty());
  int error = 0;
  ASSERT_EQ(draft_info_read(&error), 1) << error;
  EXPECT_EQ(entry(DRAFT_LIST_LINETYPES, "LX").size(), 10u);
  const std::vector<std::uint8_t> l1 = entry(DRAFT_LIST_LINETYPES, "L1");
  ASSERT_EQ(l1.size(), 18u);
  EXPECT_EQ(real_at(l1, 10), 3);
}

}  // namespace
