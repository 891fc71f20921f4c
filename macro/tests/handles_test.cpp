// The handle table: numbers, not addresses, checked on every use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macro/handles.h"

namespace {

std::vector<std::string> g_handles_closed;
void handles_note_close(void* object) { g_handles_closed.push_back(static_cast<const char*>(object)); }

TEST(MacHandles, StaleForeignAndMadeUpNumbersAreRefused) {
  g_handles_closed.clear();
  static char a[] = "a", b[] = "b", c[] = "c";
  const double ha = mac_handle_open(MAC_HANDLE_MODULE, a, &handles_note_close);
  const double hb = mac_handle_open(MAC_HANDLE_CONNECTION, b, &handles_note_close);
  ASSERT_GT(ha, 0);
  ASSERT_GT(hb, 0);
  EXPECT_EQ(mac_handle_object(MAC_HANDLE_MODULE, ha), a);
  EXPECT_EQ(mac_handle_object(MAC_HANDLE_CONNECTION, ha), nullptr);  // another kind
  for (double made_up : {0.0, -1.0, ha + 0.5, ha + 1000.0, 1e300})
    EXPECT_EQ(mac_handle_object(MAC_HANDLE_MODULE, made_up), nullptr) << made_up;

  EXPECT_TRUE(mac_handle_close(MAC_HANDLE_MODULE, ha));
  EXPECT_FALSE(mac_handle_close(MAC_HANDLE_MODULE, ha));
  // The slot is taken again, under a new number: the old one stays dead.
  const double hc = mac_handle_open(MAC_HANDLE_MODULE, c, &handles_note_close);
  EXPECT_NE(hc, ha);
  EXPECT_EQ(mac_handle_object(MAC_HANDLE_MODULE, ha), nullptr);
  EXPECT_EQ(mac_handle_object(MAC_HANDLE_MODULE, hc), c);
  EXPECT_EQ(mac_handle_count(0), 2);

  mac_handles_close_all();  // the newest first
  EXPECT_EQ(g_handles_closed, (std::vector<std::string>{"a", "c", "b"}));  // c opened after b
  EXPECT_EQ(mac_handle_count(0), 0);
  EXPECT_EQ(mac_handle_object(MAC_HANDLE_CONNECTION, hb), nullptr);
}

}  // namespace
