// Joining option lists: room for the end mark, null lists, the joined copy.
#include "ui/prompts/optlist.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "frame/commands/cmdreg.h"

namespace {

// Joins two option id lists, into a caller's array or a newly allocated one, and checks both the
// count and the ids. This helper reads a list up to its end mark, which it needs to find, and
// leaves the mark out.
std::vector<std::int32_t> as_vector(const std::int32_t* list) {
  std::vector<std::int32_t> v;
  while (*list != IDLIST_END) v.push_back(*list++);
  return v;
}

TEST(OptionLists, JoinedWhenTheyFitAndEmptyWhenTheEndMarkHasNoRoom) {
  const std::int32_t a[] = {17002, 17110, IDLIST_END}, b[] = {17368, IDLIST_END};
  std::int32_t out[4];
  EXPECT_EQ(optlist_concat(a, b, out, 4), 3);
  EXPECT_EQ(as_vector(out), (std::vector<std::int32_t>{17002, 17110, 17368}));
  EXPECT_EQ(optlist_concat(nullptr, b, out, 4), 1);
  EXPECT_EQ(as_vector(out), (std::vector<std::int32_t>{17368}));
  EXPECT_EQ(optlist_concat(a, nullptr, out, 4), 2);
  EXPECT_EQ(as_vector(out), (std::vector<std::int32_t>{17002, 17110}));
  // A value other than the mark goes in first, so that the last check proves the refused call
  // itself wrote an empty list.
  out[0] = 1;
  EXPECT_EQ(optlist_concat(a, b, out, 3), 0);  // three ids, no room for the mark
  EXPECT_EQ(out[0], IDLIST_END);

  std::int32_t* joined = nullptr;
  ASSERT_EQ(optlist_join_alloc(&joined, a, b), 3);
  ASSERT_NE(joined, nullptr);
  EXPECT_EQ(as_vector(joined), (std::vector<std::int32_t>{17002, 17110, 17368}));
  std::free(joined);
}

}  // namespace
