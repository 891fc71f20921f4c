/*
 * Exercises the values behind attribute definitions: how they are stored in a record or in the
 * heap, shared, ordered, measured, compared, shown as text and handed to other modules. Most tests
 * make a definition with def, store through put and read back by value number, with 0 standing for
 * no value. The later tests go through the seams, where macros, the object model and report files
 * reach the same table by function pointers that must be installed first and removed afterwards.
 * The last one compares the bytes of a definition in both file formats.
 */
#include "scene/attr/attr_values.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/app/seams.h"
#include "core/files/bfs.h"
#include "core/records/report.h"
#include "core/text/textutil.h"
#include "geom/model/o_seams.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_seams.h"
#include "scene/file/scene_read.h"

namespace {

class AttrValuesTest : public ::testing::Test {
 protected:
  // No attribute sets are created here, as these tests refer to values directly by number.
  void SetUp() override {
    text_init_tables();
    blk_create_stores();
  }
  void TearDown() override { blk_free_stores(); }

  // The counter is static so that each call gets a fresh name, A1, A2 and so on. A repeated name
  // would return the existing definition, or its negative number for another type, instead of a
  // new one.
  static std::int32_t def(int type, int options = 0, int width = 10, int precision = 3) {
    static int made = 0;
    const std::string name = "A" + std::to_string(++made);
    return blk_create(name.c_str(), "", type, width, precision, options, nullptr);
  }
  // Gives 0 for a refused value instead of failing the test, so that refusals can be checked too.
  static std::int32_t put(std::int32_t definition, const void* data) {
    std::int32_t v = 0;
    return attr_find_value(definition, data, &v) ? v : 0;
  }
  static std::int32_t put_number(std::int32_t definition, double x) { return put(definition, &x); }
  static double number(std::int32_t value) {
    double x = -1;
    EXPECT_TRUE(attr_value_get(value, &x, sizeof x));
    return x;
  }
  // Returns the stored bytes with their closing NUL, which is why the expected strings are built
  // with an explicit length, one more than the text has characters.
  static std::string bytes(std::int32_t value) {
    std::string out(attr_value_length(attr_value_record(value)), '\0');
    EXPECT_TRUE(attr_value_get(value, out.data(), static_cast<std::int32_t>(out.size())));
    return out;
  }
  // The buffer has room for the longest text and one more byte; the text is copied into the
  // returned string before the buffer goes away.
  static std::string shown(std::int32_t definition, std::int32_t value, int plain = 0) {
    char text[ATTR_TEXT_MAX + 1];
    return attr_value_to_text(definition, value, plain, text, sizeof text);
  }
  static std::vector<std::int32_t> list_of(std::int32_t definition) {
    std::vector<std::int32_t> out;
    for (std::int32_t v = blk_at(definition)->values.first; v; v = attr_value_link(v)) out.push_back(v);
    return out;
  }
};

TEST_F(AttrValuesTest, AValueListSharesEqualValuesAndKeepsThemInOrder) {
  const std::int32_t listed = def(ATTR_NUMBER, ATTR_FLAG_LIST), plain = def(ATTR_NUMBER);
  // Stored in the order 5, 1, 3 so that the list can come out as 1, 3, 5 only if each value is
  // inserted at its sorted place.
  const std::int32_t five = put_number(listed, 5), one = put_number(listed, 1), three = put_number(listed, 3);
  EXPECT_EQ(put_number(listed, 3), three);
  EXPECT_EQ(list_of(listed), std::vector<std::int32_t>({one, three, five}));
  // Without the list flag nothing is looked up: each store makes a new record, even for equal
  // numbers.
  EXPECT_NE(put_number(plain, 3), put_number(plain, 3));
  EXPECT_EQ(list_of(plain).size(), 2u);

  // Texts compare as unsigned bytes: Cyrillic after Latin; yes/no by truth only.
  const std::int32_t words = def(ATTR_TEXT, ATTR_FLAG_LIST);
  // The bytes of the Cyrillic letter are 0x80 or above. Compared as signed char they would be
  // negative and sort before the Latin letters.
  const std::int32_t ya = put(words, "я"), b = put(words, "b"), a = put(words, "a");
  EXPECT_EQ(list_of(words), std::vector<std::int32_t>({a, b, ya}));
  const std::int32_t flags = blk_create("Flag", "", ATTR_YESNO, 4, 0, 0, nullptr);
  // The first byte is the truth and any nonzero one means yes, so 1 and 5 give the same value and
  // the text after it does not count.
  const char yes[ATTR_YESNO_SIZE] = "\x01Да", other_yes[ATTR_YESNO_SIZE] = "\x05yes";
  EXPECT_EQ(put(flags, yes), put(flags, other_yes));
}

// At most ten bytes stay in the record: a text of nine characters with its NUL.
TEST_F(AttrValuesTest, ShortValuesStayInTheRecordLongerOnesGoToTheHeap) {
  const std::int32_t t = def(ATTR_TEXT, 0, 15, 80);
  // Nine characters and the NUL take 10 bytes and stay in the record; ten characters take 11 and
  // go to the heap, whose total therefore becomes 11.
  const std::int32_t nine = put(t, "123456789"), ten = put(t, "1234567890");
  EXPECT_EQ(attr_value_record(nine)->storage, 10);
  EXPECT_EQ(attr_value_record(ten)->storage, ATTR_IN_HEAP);
  EXPECT_EQ(attr_table.heap.total, 11);
  EXPECT_EQ(bytes(ten), std::string("1234567890", 11));
  EXPECT_EQ(attr_value_record(put_number(def(ATTR_NUMBER), 1e300))->storage, 8);
  // Both texts are shorter than the 80 the definition started with, so its precision is left
  // alone; the 100 characters stored next raise it.
  EXPECT_EQ(blk_at(t)->precision, 80);
  const std::string longer(100, 'w');
  put(t, longer.c_str());
  EXPECT_EQ(blk_at(t)->precision, 100);  // the longest text stored
}

// Values are bounded where they enter, and a read never writes past the buffer.
TEST_F(AttrValuesTest, OutOfBoundsValuesAreRefusedAndReadsFitTheBuffer) {
  const std::int32_t t = def(ATTR_TEXT), y = def(ATTR_YESNO), l = def(ATTR_LINES);
  // The limit counts the NUL: ATTR_TEXT_MAX - 1 characters just fit, and one more is too many.
  const std::string max_text(ATTR_TEXT_MAX - 1, 'x'), long_text(ATTR_TEXT_MAX, 'x');
  EXPECT_NE(put(t, max_text.c_str()), 0);
  EXPECT_EQ(put(t, long_text.c_str()), 0);
  // Every byte of the array is filled, so the text after the truth byte has no NUL within the size
  // of a yes/no.
  const char unended[ATTR_YESNO_SIZE] = {1, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'};
  EXPECT_EQ(put(y, unended), 0);
  // Builds a text list of exactly ATTR_VALUE_MAX bytes: the opening mark, elements of 99 letters
  // and a NUL, then the closing mark. The resize cuts the last element short, so it loses its NUL.
  std::string list = "\x01";
  while (list.size() < ATTR_VALUE_MAX - 2) list += std::string(99, 'e') + '\0';
  list.resize(ATTR_VALUE_MAX - 1);
  list += '\x01';
  EXPECT_EQ(attr_value_measure(ATTR_LINES, list.data(), ATTR_VALUE_MAX), 0);  // its last element has no NUL
  // Puts a NUL just before the closing mark. The size is unchanged, and the list is now well
  // formed at the largest size allowed.
  list[list.size() - 2] = '\0';
  EXPECT_EQ(attr_value_measure(ATTR_LINES, list.data(), ATTR_VALUE_MAX), ATTR_VALUE_MAX);
  EXPECT_NE(put(l, list.data()), 0);
  std::string beyond(ATTR_VALUE_MAX, 'z');
  EXPECT_EQ(put(l, beyond.c_str()), 0);
  // Two values were accepted, the longest text and the full list; the three refused ones took no
  // record.
  EXPECT_EQ(attr_table.values.count, 2);

  const std::int32_t v = put(t, "twelve chars");
  // The text needs 13 bytes with its NUL, one more than this buffer. The read is refused as a
  // whole instead of being cut, and the old content stays.
  char small[12] = "untouched";
  EXPECT_FALSE(attr_value_get(v, small, sizeof small));
  EXPECT_STREQ(small, "untouched");
  char fits[13];
  EXPECT_TRUE(attr_value_get(v, fits, sizeof fits));
  EXPECT_STREQ(fits, "twelve chars");
}

// A heap position is checked on use: one outside the heap is not read.
TEST_F(AttrValuesTest, AHeapPositionOutsideTheHeapIsNotRead) {
  const std::int32_t t = def(ATTR_TEXT);
  const std::int32_t v = put(t, "a text in the heap");
  ATTR_VALUE r{};
  // Keeps the true record so that it can be put back after the damaged copy has been tried.
  attr_value_fetch(v, &r);
  ATTR_VALUE bad = r;
  // The 19 bytes of this text are all the heap holds, so there is no chunk with index 1 and the
  // changed position points outside the heap.
  const std::int32_t chunk = 1;
  std::memcpy(bad.data + 4, &chunk, 4);
  attr_value_put(v, &bad);
  char out[ATTR_TEXT_MAX];
  EXPECT_FALSE(attr_value_get(v, out, sizeof out));
  std::uint8_t type = 0;
  EXPECT_EQ(attr_value_copy(v, &type, nullptr), nullptr);
  // With the true position back, the same value can be read again, which shows that the position
  // alone caused the refusals.
  attr_value_put(v, &r);
  std::int32_t size = 0;
  // The copy is a separate block that the caller frees; its size counts the NUL, 18 characters and
  // one byte.
  void* copy = attr_value_copy(v, &type, &size);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::string(static_cast<char*>(copy), size), std::string("a text in the heap", 19));
  EXPECT_EQ(type, ATTR_TEXT);
  VFree(copy);
}

// Values of 1,000 bytes in the heap; some are freed, then one more is stored.
TEST_F(AttrValuesTest, TheHeapIsCompactedAboveThirtyPerCentGarbageOverMoreThanTwoChunks) {
  struct Case {
    int values;
    int freed;
    bool compacts;
  };
  // Garbage is weighed against the whole heap: 9,000 of 30,000 bytes is not above 30 per cent,
  // 10,000 of 30,000 is. With 16,000 bytes the heap is too small to be compacted, whatever its
  // share of garbage.
  const Case cases[] = {
      {30, 9, false},   // exactly 30 per cent
      {16, 12, false},  // 75 per cent, but within two chunks
      {30, 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values);
    // Empties the table between cases, since garbage and heap total are checked as absolute
    // numbers.
    blk_clear();
    const std::int32_t l = def(ATTR_LINES);
    std::vector<std::int32_t> values;
    std::vector<std::string> kept;
    for (int i = 0; i < c.values; ++i) {
      // 998 letters, a digit and the NUL make 1,000 bytes. Letter and digit together repeat only
      // after 130 values, so each text is different and a mix-up between two values would show.
      const std::string text = std::string(998, static_cast<char>('A' + i % 26)) + std::to_string(i % 10);
      values.push_back(put(l, text.c_str()));
    }
    // Spreads the freed values over the heap: with 30 values and 10 freed it takes 0, 3, 6 up to
    // 27. As the first value is always among them, the remaining ones have to move when the heap
    // is compacted.
    for (int i = 0; i < c.freed; ++i) attr_value_mark_free(attr_value_record(values[i * c.values / c.freed]));
    std::vector<ATTR_VALUE> before;
    for (std::int32_t v : values) {
      before.push_back(*attr_value_record(v));
      // Freed records are no longer marked as in the heap, so kept holds the texts of the
      // remaining values, in the order the loop below meets them.
      if (attr_value_record(v)->storage == ATTR_IN_HEAP) kept.push_back(bytes(v));
    }
    EXPECT_EQ(attr_table.garbage, c.freed * 1000);
    // Marking values free only counts the garbage; compaction takes place when the next value is
    // stored, so this call triggers it.
    const std::int32_t last = put(l, "one more value");
    EXPECT_EQ(attr_table.garbage, c.compacts ? 0 : c.freed * 1000);
    // The new text adds 14 characters and a NUL. Compacted, the third case ends at 20 * 1000 + 15
    // = 20015 bytes; the first stays at 30015.
    EXPECT_EQ(attr_table.heap.total, (c.compacts ? c.values - c.freed : c.values) * 1000 + 15);
    std::size_t k = 0;
    bool moved = false;
    for (std::size_t i = 0; i < values.size(); ++i) {
      const ATTR_VALUE* r = attr_value_record(values[i]);
      if (r->storage != ATTR_IN_HEAP) continue;
      EXPECT_EQ(bytes(values[i]), kept[k++]);
      // For a value in the heap the record's data holds its position. Compaction rewrites that
      // position while the value number stays valid, so holders of numbers notice nothing.
      moved = moved || std::memcmp(r->data, before[i].data, sizeof r->data) != 0;
    }
    EXPECT_EQ(k, kept.size());
    EXPECT_EQ(moved, c.compacts);
    EXPECT_EQ(bytes(last), std::string("one more value", 15));
  }
}

TEST_F(AttrValuesTest, DisplayTextByType) {
  const std::int32_t n = def(ATTR_NUMBER, 0, 8, 3), colour = def(ATTR_NUMBER, ATTR_FLAG_COLOUR);
  const std::int32_t y = def(ATTR_YESNO), l = def(ATTR_LINES), t = def(ATTR_TEXT);
  const char yes[ATTR_YESNO_SIZE] = "\x01Да";
  struct Case {
    std::int32_t definition;
    std::int32_t value;
    int plain;
    std::string text;
  };
  // Plain text pads to the definition's width of 8 and writes all 3 decimals; otherwise trailing
  // zeros and padding are left out. A colour is shown as its three bytes, lowest first, without
  // the fraction. A list shows its first element that is not empty.
  const Case cases[] = {
      {n, put_number(n, 12.5), 0, "12.5"},
      {n, put_number(n, 12.5), 1, "  12.500"},
      {colour, put_number(colour, 0x030201 + 0.75), 0, "1 2 3"},
      {y, put(y, yes), 0, "Да"},
      {l, put(l, "\x01\0\0second\0third\0\x01"), 0, "second"},
      {l, put(l, "\x01\0\0\x01"), 0, ""},  // every element empty
      {l, put(l, "\x01\x01"), 0, ""},      // no element
      {l, put(l, "single"), 0, "single"},
      {t, put(t, "text"), 0, "text"},
      {t, 0, 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(c.definition, c.value, c.plain), c.text) << c.text;
  // Display text is cut to fit, three characters and a NUL here, unlike attr_value_get, which
  // refuses a small buffer.
  char cut[4];
  EXPECT_STREQ(attr_value_to_text(t, put(t, "longer"), 0, cut, sizeof cut), "lon");
}

TEST_F(AttrValuesTest, TextListsToValuesAndBack) {
  const std::int32_t l = def(ATTR_LINES), n = def(ATTR_NUMBER, 0, 10, 2);
  // Starts at -1 so that the 0 for an empty list is seen to be written.
  std::int32_t v = -1;
  ASSERT_TRUE(attr_value_from_text_list(nullptr, 0, l, &v));
  EXPECT_EQ(v, 0);
  const char* one[] = {"only"};
  ASSERT_TRUE(attr_value_from_text_list(one, 1, l, &v));
  // A single text is stored as it is, without the marks around a list.
  EXPECT_EQ(bytes(v), std::string("only", 5));
  const char* three[] = {"a", "", "bc"};
  ASSERT_TRUE(attr_value_from_text_list(three, 3, l, &v));
  // The mark, "a" with NUL, a lone NUL for the empty element, "bc" with NUL and the closing mark
  // make 8 bytes. The literal is split because the letter a would otherwise be read as part of the
  // hex escape.
  EXPECT_EQ(bytes(v), std::string("\x01" "a\0\0bc\0\x01", 8));

  std::vector<std::string> lines;
  // Captures nothing, so it can be passed as a plain function pointer; the vector arrives through
  // the first argument.
  auto collect = [](void* out, const char* text) {
    static_cast<std::vector<std::string>*>(out)->push_back(text);
    return 1;
  };
  ASSERT_TRUE(attr_value_list_text(l, v, collect, &lines));
  EXPECT_EQ(lines, std::vector<std::string>({"a", "", "bc"}));
  lines.clear();
  // A value that is not a list is delivered as one line, its display text.
  ASSERT_TRUE(attr_value_list_text(n, put_number(n, 2.25), collect, &lines));
  EXPECT_EQ(lines, std::vector<std::string>({"2.25"}));
}

TEST_F(AttrValuesTest, ComparisonsByType) {
  const std::int32_t n = def(ATTR_NUMBER), l = def(ATTR_LINES);
  const std::int32_t two = put_number(n, 2), three = put_number(n, 3);
  const double two_again = 2;
  // The result is 0 for equal and 1 for different, as with strcmp, not a truth value. No value,
  // number 0, differs from any data.
  EXPECT_EQ(attr_value_equals(two, &two_again), 0);
  EXPECT_EQ(attr_value_equals(three, &two_again), 1);
  EXPECT_EQ(attr_value_equals(0, &two_again), 1);
  EXPECT_EQ(attr_value_compare_ids(two, three), -1);
  EXPECT_EQ(attr_value_compare_ids(three, three), 0);
  const std::int32_t list = put(l, "x");
  EXPECT_EQ(attr_value_equals(list, "x"), 1);  // lists are never equal
}

// The attribute values as a macro variable of the value's own tag.
TEST_F(AttrValuesTest, AValueBecomesAMacroVariableOfItsTag) {
  // Static because the two handlers below are plain function pointers and cannot capture a local.
  // It outlives the test, hence the clear when the test runs again in the same process.
  static std::vector<std::pair<std::string, int>> calls;
  calls.clear();
  app_seams.mac_assign_var = [](const char* name, int tag, const void*) {
    calls.emplace_back(name, tag);
    return 1;
  };
  app_seams.mac_define_var = [](const char* name) {
    calls.emplace_back(name, 0);
    return 1;
  };
  const std::int32_t t = def(ATTR_TEXT), n = def(ATTR_NUMBER), y = def(ATTR_YESNO), l = def(ATTR_LINES);
  const char no[ATTR_YESNO_SIZE] = {};
  EXPECT_TRUE(attr_to_macro_var(t, put(t, "x")));
  EXPECT_TRUE(attr_to_macro_var(n, put_number(n, 1)));
  EXPECT_TRUE(attr_to_macro_var(y, put(y, no)));
  EXPECT_TRUE(attr_to_macro_var(l, put(l, "\x01x\0\x01")));
  // With no value there is nothing to assign, so the variable is merely defined; the handler
  // records that call with tag 0.
  EXPECT_TRUE(attr_to_macro_var(l, 0));
  const std::vector<std::pair<std::string, int>> expected = {{blk_at(t)->name, 6},  {blk_at(n)->name, 5},
                                                             {blk_at(y)->name, 18}, {blk_at(l)->name, 17},
                                                             {blk_at(l)->name, 0}};
  EXPECT_EQ(calls, expected);
  // The seams are global, so they are emptied before the test ends. With no handler in place the
  // conversion reports failure.
  app_seams.mac_assign_var = nullptr;
  app_seams.mac_define_var = nullptr;
  EXPECT_FALSE(attr_to_macro_var(t, 0));
}

// What the object model and the report files see of the table.
TEST_F(AttrValuesTest, TheSeamsReachTheTable) {
  // Fills the function pointers through which model_seams and named_definitions reach the table;
  // the calls below depend on it.
  attr_seams_install();
  const double seven = 7;
  const std::int32_t n = blk_create("$Lamps", "Светильники", ATTR_NUMBER, 10, 3, ATTR_FLAG_LIST, &seven);
  std::int32_t found = 0, fallback = 0;
  ASSERT_TRUE(model_seams.attr_def_by_name("$LAMPS", &found));
  EXPECT_EQ(found, n);
  ASSERT_TRUE(model_seams.attr_def_default(n, &fallback));
  double x = 0;
  // Four bytes cannot hold a double, so the size check applies through the seam as well.
  EXPECT_FALSE(model_seams.attr_value_get(fallback, &x, 4));
  ASSERT_TRUE(model_seams.attr_value_get(fallback, &x, sizeof x));
  EXPECT_EQ(x, 7);

  REP_ATTR_DEF d{};
  std::strcpy(d.name, "Length");
  std::strcpy(d.text, "Длина детали");
  d.value_type = ATTR_NUMBER;
  d.options[0] = ATTR_FLAG_COLOUR;
  d.options[1] = 12;
  d.word = 2;
  const int length = named_definitions.define(&d);
  ASSERT_GT(length, n);
  EXPECT_EQ(named_definitions.find_by_name("length"), length);
  // The record's fields in the definition's order: flags, width, decimals.
  EXPECT_EQ(blk_at(length)->flags, ATTR_FLAG_COLOUR);
  EXPECT_EQ(blk_at(length)->width, 12);
  EXPECT_EQ(blk_at(length)->precision, 2);
  const double a = 1.5, b = 2.5;
  ASSERT_TRUE(named_definitions.add_value(length, &a, 8, 0));
  // The last argument makes this value the default. Indexes count from 0, so the second value
  // gives a default index of 1.
  ASSERT_TRUE(named_definitions.add_value(length, &b, 8, 1));
  EXPECT_FALSE(named_definitions.add_value(length, &b, 4, 0));  // fewer bytes than a number
  // The refused call above left no value behind.
  EXPECT_EQ(named_definitions.value_count(length), 2);
  EXPECT_EQ(named_definitions.default_index(length), 1);
  std::int32_t size = 0;
  const void* second = named_definitions.value(length, 1, &size);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(size, 8);
  EXPECT_EQ(std::memcmp(second, &b, 8), 0);
  const REP_ATTR_DEF* view = named_definitions.at(length);
  ASSERT_NE(view, nullptr);
  EXPECT_STREQ(view->text, "Длина детали");
  EXPECT_EQ(view->options[0], ATTR_FLAG_COLOUR | ATTR_FLAG_DEFAULT);  // the default came with a value
  EXPECT_EQ(view->options[1], 12);
  EXPECT_EQ(view->word, 2);
  EXPECT_EQ(named_definitions.count(), 2);
  // A deleted definition gives null through the seam, where blk_at would end the program.
  blk_delete(n);
  EXPECT_EQ(named_definitions.at(n), nullptr);
  attr_seams_remove();
  EXPECT_EQ(model_seams.attr_value_get, nullptr);
}

// A definition keeps its flags, display width and decimals through both
// stores of definitions: a report file writes its record with the same bytes
// after name and title as the scene file's record (type, flags, width, u16
// decimals), and reading either gives the definition back.
TEST_F(AttrValuesTest, ReportFilesAndSceneFilesHoldADefinitionAlike) {
  attr_seams_install();
  // 300 decimals do not fit in one byte, so a format that kept just the low byte would be found
  // out.
  const std::int32_t len = blk_create("Len", "Length", ATTR_NUMBER, 9, 300, ATTR_FLAG_LIST, nullptr);
  ASSERT_GT(len, 0);
  // A copy, because the definition is deleted twice below and its flags are still needed for
  // comparison.
  const ATTR_DEF made = *blk_at(len);
  // The decimals are written low byte first: 300 is 0x012C, giving 0x2C and then 0x01.
  const std::string fields = std::string(1, ATTR_NUMBER) + char(made.flags) + char(9) + char(300 & 0xFF) + char(300 >> 8);
  // The report file's bytes.
  REPORT r;
  rep_init(&r);
  r.first_definition = len;
  ASSERT_EQ(bfs_open_mem(&r.stream, nullptr, 4096), 1);
  ASSERT_EQ(rep_file_write(&r), 1);
  void* block = nullptr;
  std::int32_t size = 0;
  // Closing hands the written block and its size to the caller, who frees the block once its bytes
  // are copied.
  bfs_close_mem(&r.stream, &block, &size);
  const std::string report(static_cast<const char*>(block), static_cast<std::size_t>(size));
  VFree(block);
  rep_free(&r);
  // Each string is preceded by its length with the NUL counted: 4 for "Len" and 7 for "Length".
  const std::string head = std::string("\x04Len", 4) + '\0' + "\x07Length" + '\0';
  const std::size_t at = report.find(head);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(report.substr(at + head.size(), fields.size()), fields);
  // Read back through the report's path, and through the scene file's.
  const REP_ATTR_DEF view = *named_definitions.at(len);
  // Without this, define would find the existing name and the test would prove nothing about
  // reading the record.
  blk_delete(len);
  const int again = named_definitions.define(&view);
  ASSERT_GT(again, 0);
  EXPECT_EQ(blk_at(again)->flags, made.flags);
  EXPECT_EQ(blk_at(again)->width, 9);
  EXPECT_EQ(blk_at(again)->precision, 300);
  blk_delete(again);
  const std::string body = head + fields + std::string(1, '\0') + std::string(1, '\0') + std::string(2, '\0') +
                           std::string(4, '\0');
  scene_file_state.scene_reader.code = 13638;
  BFS s{};
  void* bytes = VMalloc(static_cast<std::int32_t>(body.size()));
  std::memcpy(bytes, body.data(), body.size());
  ASSERT_EQ(bfs_open_mem(&s, bytes, static_cast<std::int32_t>(body.size())), 1);
  EXPECT_EQ(scene_read_attr_data(&s), 1);
  bfs_close(&s);
  // The reader state is global; resetting it keeps the code set above from affecting later reads.
  scene_file_state.scene_reader = SCENE_READER_STATE{};
  const std::int32_t read = blk_find_by_name("Len");
  ASSERT_GT(read, 0);
  EXPECT_EQ(blk_at(read)->flags, made.flags);
  EXPECT_EQ(blk_at(read)->width, 9);
  EXPECT_EQ(blk_at(read)->precision, 300);
  attr_seams_remove();
}

}  // namespace
