/*
 * Checks the records that carry parameters as numbers, texts and object ids, each with three keys
 * and a code. Getters search the arrays of a call block or a bridge block by code and clear their
 * output on a miss. The arrays are also archived through a memory stream, where a count from 65535
 * up takes a longer form. The last test feeds a list to the routines that spread defaults to the
 * room and the module, with services that log to a shared list.
 */
#include "core/params/unipar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/app/seams.h"
#include "core/files/bfs.h"

namespace {

TEST(UniParTest, TextsKeepAtMost255Characters) {
  const std::string long_text(300, 'x');
  _StrUniPar r;
  // A length of 0 means the whole text, and a negative one keeps nothing. Text holds 256 bytes,
  // which leaves 255 for characters beside the terminator.
  struct Case {
    int n;
    std::size_t kept;
  } cases[] = {{0, 255}, {300, 255}, {255, 255}, {10, 10}, {-5, 0}};
  for (const Case& c : cases) {
    unipar_str_init(&r, 1, 2, 3, 4, long_text.c_str(), c.n);
    EXPECT_EQ(std::strlen(r.Text), c.kept) << c.n;
  }
  EXPECT_EQ(r.Key3, 3);
  EXPECT_EQ(r.ParCode, 4);
}

TEST(UniParTest, GettersTakeTheFirstRecordOfTheCode) {
  _NumUniPar nums[3];
  unipar_num_init(&nums[0], 0, 0, 0, 5, 1.5);
  unipar_num_init(&nums[1], 0, 0, 0, 7, -2.75);
  unipar_num_init(&nums[2], 0, 0, 0, 5, 9.0);
  _StrUniPar strs[2];
  unipar_str_init(&strs[0], 0, 0, 0, 3, "Орех светлый", 0);
  unipar_str_init(&strs[1], 0, 0, 0, 3, "second", 0);
  _OidUniPar oids[2];
  OID a{}, b{};
  a.kind = 11;
  b.kind = 22;
  unipar_oid_init(&oids[0], 0, 0, 0, 8, &a);
  unipar_oid_init(&oids[1], 0, 0, 0, 9, &b);
  // Both blocks point at the same arrays, so the getters for either kind must agree. Codes 5 and 3
  // occur twice to show that the first record wins.
  const UNIPAR_CALL_BLOCK call{0, 3, 2, 2, nums, strs, oids};
  const UNIPAR_BRIDGE_BLOCK bridge{{}, 3, 2, 2, nums, strs, oids};

  double d = -1;
  std::int32_t i = -1;
  EXPECT_EQ(unipar_get_num(&call, 5, &d), 1);
  EXPECT_EQ(d, 1.5);
  EXPECT_EQ(unipar_get_double(&bridge, 5, &d), 1);
  EXPECT_EQ(d, 1.5);
  EXPECT_EQ(unipar_get_int(&call, 7, &i), 1);
  // The fraction is cut towards zero: -2.75 gives -2, where rounding down would give -3.
  EXPECT_EQ(i, -2);
  EXPECT_EQ(unipar_get_int2(&bridge, 6, &i), 0);
  // A miss overwrites the output with 0, so a caller has to look at the result to tell it from a
  // stored 0.
  EXPECT_EQ(i, 0);
  EXPECT_EQ(unipar_get_num(&call, 6, &d), 0);
  EXPECT_EQ(d, 0);

  char buffer[300];
  // Here a positive length includes the terminator, so 5 leaves four characters; a negative one
  // counts characters alone, so -6 leaves six.
  EXPECT_EQ(unipar_get_text(&call, 3, buffer, 5), 1);
  EXPECT_STREQ(buffer, "Орех");
  EXPECT_EQ(unipar_get_text(&call, 3, buffer, -6), 1);
  EXPECT_STREQ(buffer, "Орех с");
  EXPECT_EQ(unipar_get_text(&call, 4, buffer, 50), 0);
  EXPECT_STREQ(buffer, "");
  // For the bridge block a positive length counts characters alone: 4 leaves four. A length of 0
  // takes the whole text.
  EXPECT_EQ(unipar_get_text2(&bridge, 3, buffer, 4), 1);
  EXPECT_STREQ(buffer, "Орех");
  EXPECT_EQ(unipar_get_text2(&bridge, 3, buffer, 0), 1);
  EXPECT_STREQ(buffer, "Орех светлый");
  // The fill shows where the copy stops: a length of -300 asks for more than the record has, and
  // byte 256 must still be '#'.
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(unipar_get_text2(&bridge, 3, buffer, -300), 1);  // the record's 256 bytes
  EXPECT_EQ(std::memcmp(buffer, strs[0].Text, 256), 0);
  EXPECT_EQ(buffer[256], '#');
  std::string text;
  EXPECT_EQ(unipar_find_text(&call, 3, text), 1);
  EXPECT_EQ(text, "Орех светлый");
  EXPECT_EQ(unipar_find_text2(&bridge, 99, text), 0);
  EXPECT_EQ(text, "");

  OID out{};
  EXPECT_EQ(unipar_get_str_obj(&call, 9, &out), 1);
  EXPECT_EQ(out.kind, 22u);
  EXPECT_EQ(unipar_get_str_typed(&bridge, 1, &out), 0);
  EXPECT_EQ(out.kind, 0u);
  EXPECT_EQ(unipar_find_oid(&call, 9), 1);
  // The answer is a position, so 0 would be a valid hit and -1 stands for none.
  EXPECT_EQ(unipar_find_oid(&call, 10), -1);
}

// Archived and read back through a memory stream: the count's form, the bytes
// per element and the elements.
template <class T>
std::pair<std::uint32_t, OCArray<T>> round_trip(const OCArray<T>& array) {
  BFS s{};
  EXPECT_EQ(bfs_open_mem(&s, nullptr, 1 << 20), 1);
  // Serialize works in both directions, 1 to write and 0 to read, and so is not const; the cast is
  // for the writing call.
  EXPECT_EQ(const_cast<OCArray<T>&>(array).Serialize(&s, 1), 1);
  // Taken before the seek, while the position still marks the end of what was written.
  const std::uint32_t length = bfs_tell(&s);
  bfs_seek(&s, 0);
  OCArray<T> back;
  EXPECT_EQ(back.Serialize(&s, 0), 1);
  bfs_close_mem(&s, nullptr, nullptr);
  return {length, std::move(back)};
}

TEST(UniParTest, ArraysRoundTripAcrossTheLongCount) {
  // The values straddle the limit of the short count. 0xFFFF is the escape that announces a
  // four-byte count, so 65535 itself needs the long form: 2 + 4 = 6 bytes, against 2 for 65534.
  for (int n : {65534, 65535, 65536}) {
    OCArray<_NumUniPar> nums;
    nums.SetSize(n);
    for (int i = 0; i < n; ++i) unipar_num_init(&nums[i], i, -i, 7, i % 13, i * 0.5);
    const auto [length, back] = round_trip(nums);
    const std::uint32_t head = n < 0xFFFF ? 2 : 6;
    EXPECT_EQ(length, head + 24u * static_cast<std::uint32_t>(n)) << n;
    ASSERT_EQ(back.GetSize(), n);
    EXPECT_EQ(back[n - 1].Key1, n - 1);
    EXPECT_EQ(back[n - 1].Value, (n - 1) * 0.5);
    EXPECT_EQ(back[12345].Key2, -12345);
  }
  OCArray<_StrUniPar> strs;
  _StrUniPar s;
  unipar_str_init(&s, 1, 2, 3, 4, "Дуб", 0);
  s.Text[200] = 'z';  // bytes after the terminator are not written
  strs.Add(s);
  OCArray<_OidUniPar> oids;
  _OidUniPar o;
  OID id{{0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}}, 77};
  unipar_oid_init(&o, 5, 6, 7, 8, &id);
  oids.Add(o);
  const auto [str_length, str_back] = round_trip(strs);
  // One text record takes 16 bytes for the keys and the code plus all 256 of the text. An id
  // record takes the same 16 plus 16 for the GUID and 4 for the kind, so 36.
  EXPECT_EQ(str_length, 2u + 272u);
  EXPECT_STREQ(str_back[0].Text, "Дуб");
  EXPECT_EQ(str_back[0].Text[200], '\0');
  const auto [oid_length, oid_back] = round_trip(oids);
  EXPECT_EQ(oid_length, 2u + 36u);
  EXPECT_EQ(oid_back[0].Oid.guid, id.guid);
  EXPECT_EQ(oid_back[0].Oid.kind, 77u);
}

TEST(UniParTest, ACountBeyondTheBytesIsRefused) {
  // The escape, a count of 70,000 and one element's bytes.
  std::vector<std::uint8_t> bytes = {0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00};
  // The count is stored low byte first: 70 11 01 00 is 0x11170 = 70,000. With 24 bytes behind it,
  // one element is there, so the count has to be refused before the array is resized.
  bytes.resize(bytes.size() + 24);
  BFS s{};
  ASSERT_EQ(bfs_open_mem(&s, nullptr, 4096), 1);
  bfs_write(&s, static_cast<std::uint32_t>(bytes.size()), bytes.data());
  bfs_seek(&s, 0);
  OCArray<_NumUniPar> array;
  // One element beforehand, so that a refused read which emptied or resized the array would show.
  array.Add({});
  EXPECT_EQ(array.Serialize(&s, 0), 0);
  EXPECT_EQ(array.GetSize(), 1);  // left as it was
  bfs_close_mem(&s, nullptr, nullptr);
}

// The module's services as a recording stand-in.
std::vector<std::string> g_calls;

TEST(UniParTest, DefaultsGoToTheRoomAndTheModule) {
  g_calls.clear();  // an earlier run's calls
  module_defaults_services.room_defaults_reset = [](void*) { g_calls.push_back("room reset"); };
  module_defaults_services.room_defaults_set = [](void*, int code, double v) {
    g_calls.push_back("room " + std::to_string(code) + "=" + std::to_string(static_cast<int>(v)));
  };
  module_defaults_services.module_defaults2_reset = [](void*) { g_calls.push_back("module reset"); };
  module_defaults_services.module_defaults2_set = [](void*, int code, double v) {
    g_calls.push_back("module " + std::to_string(code) + "=" + std::to_string(static_cast<int>(v)));
  };
  module_defaults_services.mapping_apply1 = [](void*, const OCArray<_NumUniPar>* l) {
    g_calls.push_back("mapping1 " + std::to_string(l->GetSize()));
  };
  module_defaults_services.mapping_apply2 = [](void*, const OCArray<_NumUniPar>* l) {
    g_calls.push_back("mapping2 " + std::to_string(l->GetSize()));
  };
  OCArray<_NumUniPar> list;
  // Each row is Key1, Key2, Key3, code and value. Key2 must be 1; Key1 then picks the room (1) or
  // the module (2). The third row has Key2 2 and reaches neither, while the fourth has Key3 5 and
  // still reaches the room.
  const int rows[][5] = {{1, 1, 0, 10, 100}, {2, 1, 0, 11, 110}, {1, 2, 0, 12, 120}, {1, 1, 5, 13, 130}};
  for (const auto& r : rows) {
    _NumUniPar p;
    unipar_num_init(&p, r[0], r[1], r[2], r[3], r[4]);
    list.Add(p);
  }
  unipar_apply_defaults1(&list, nullptr);
  unipar_apply_defaults2(&list, nullptr);
  // Without a list the defaults are reset and no mapping is applied.
  unipar_apply_defaults1(nullptr, nullptr);
  unipar_apply_defaults2(nullptr, nullptr);
  // The mapping services get the whole list, hence 4, after the single values have gone out.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"room 10=100", "room 13=130", "mapping1 4", "module 11=110",
                                                "mapping2 4", "room reset", "module reset"}));
  // Empties the services for the tests that follow and shows that unset ones are skipped.
  module_defaults_services = MODULE_DEFAULTS_SERVICES{};
  unipar_apply_defaults1(&list, nullptr);  // nothing to call
}

}  // namespace
