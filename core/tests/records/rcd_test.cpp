/*
 * Exercises the record-file layer on real dBASE tables in a temporary folder: creating, opening,
 * moving, reading, appending, deleting, searching and filtering. Tables come either from
 * rcd_create or from hand_table, which lays out the bytes itself so that the reader is not checked
 * only against the writer. Searches work through two hooks: the record layer assigns field values
 * to variables with assign, then evaluate tests the condition on them. Both hooks share the map in
 * vars(), which the fixture clears before each test. Tests that check stored bytes close the table
 * before they read the file back.
 */
#include "core/records/rcd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/app/seams.h"
#include "core/msg/txt.h"
#include "core/tests/capture.h"
#include "core/tests/test_env.h"
#include "core/text/textutil.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "testing/run_program.h"
#include "testing/oracle.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A stand-in evaluator: conditions "NAME op value" (op = < >; value a number or
// 'text'), over the variables the record file assigns; ';' makes a text more
// than one expression.
struct Value {
  // 5 marks a number, kept in number; for other nonzero codes assign fills text instead.
  int type;
  double number;
  std::string text;
};
// Keys are upper-case names, so a condition may write name or NAME for the same field.
std::map<std::string, Value>& vars() {
  static std::map<std::string, Value> v;
  return v;
}
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(text_to_upper(c));
  return s;
}

int assign(const char* name, int type, const void* value) {
  // Type 0 takes the value away, so a later condition on that name finds no variable instead of an
  // old value.
  if (type == 0) {
    vars().erase(upper(name));
    return 1;
  }
  Value v{type, 0, ""};
  if (type == 5)
    std::memcpy(&v.number, value, sizeof v.number);
  else
    v.text = static_cast<const char*>(value);
  vars()[upper(name)] = v;
  return 1;
}

// Returns a new VMalloc block holding 1.0 or 0.0, or null with error code 12 when the text has no
// operator or names an unknown variable. A ';' only sets the more flag; the first expression is
// still evaluated.
void* evaluate(const char* text, int* type, int* size, int* more) {
  const std::string t = text;
  *more = t.find(';') != std::string::npos;
  // When no operator is found, substr takes the whole text as the name, and the check below
  // returns before op is used as an index.
  const std::size_t op = t.find_first_of("=<>");
  const std::string name = upper(t.substr(0, op));
  auto it = vars().find(name);
  if (op == std::string::npos || it == vars().end()) {
    app_state.mac_error_code = 12;
    return nullptr;
  }
  const std::string literal = t.substr(op + 1);
  int cmp;
  if (literal[0] == '\'') {
    // The quotes are dropped: 'BETA' is six characters, and four are taken from index 1. Case is
    // ignored, so it equals both "beta" and "Beta".
    cmp = text_cmp_nocase(it->second.text.c_str(), literal.substr(1, literal.size() - 2).c_str());
  } else {
    // atof stops at the first character that is not part of a number, so "1;QTY<3" reads as 1.
    const double x = std::atof(literal.c_str());
    cmp = it->second.number < x ? -1 : it->second.number > x ? 1 : 0;
  }
  const bool yes = t[op] == '=' ? cmp == 0 : t[op] == '<' ? cmp < 0 : cmp > 0;
  auto* out = static_cast<double*>(VMalloc(sizeof(double)));
  *out = yes ? 1 : 0;
  *type = 5;
  *size = 8;
  return out;
}

// A file that cannot be read comes back as an empty vector, so the size checks in the tests catch
// it.
Bytes read_file(const std::string& path) {
  const auto text = plat::read_file(path).value_or("");
  return Bytes(text.begin(), text.end());
}
void write_file(const std::string& path, const Bytes& b) {
  plat::write_file_atomic(path, std::string(b.begin(), b.end()));
}

RCD_FIELD field(const char* name, char type, int width, int decimals = 0) {
  RCD_FIELD f{};
  // At most size - 1 characters are copied into the zeroed name, which keeps it terminated.
  std::memcpy(f.name, name, std::min(std::strlen(name), sizeof f.name - 1));
  f.type = type;
  f.width = static_cast<std::uint8_t>(width);
  f.decimals = static_cast<std::uint8_t>(decimals);
  return f;
}

// One record of that table: flag, NAME (8, cut or padded), QTY (5, right-aligned).
// Literals of the tests are Windows-1251 (the program's code page); a table holds 866.
std::string to866(const std::string& text) {
  std::string out = text;
  // Both code pages use one byte per character, so the converted text has the same length.
  plat::cp1251_to_866_buf(text.data(), out.data(), text.size());
  return out;
}

// The result is 14 bytes: ONE and 1.5 give the flag, "ONE" with five spaces after it, and "  1.5".
std::string rec(char flag, const std::string& name, const std::string& qty) {
  std::string n = name.substr(0, 8);
  n.resize(8, ' ');
  std::string q = qty.substr(0, 5);
  q.insert(0, 5 - q.size(), ' ');
  return flag + n + q;
}

// A table written byte by byte from the format's description: version 3, two
// fields (NAME C 8, QTY N 5.1), the given records (deletion flag included).
Bytes hand_table(const std::vector<std::string>& records, bool end_mark = true) {
  Bytes b(32, 0);
  b[0] = 0x03;
  // The header keeps the year as years since 1900, so this is 17 May 2024.
  b[1] = 124, b[2] = 5, b[3] = 17;
  // Only the low byte of the record count is set, which is enough for up to 255 records.
  b[4] = static_cast<std::uint8_t>(records.size());
  b[8] = 97, b[9] = 0;   // 32 + 2 * 32 + 1
  b[10] = 14, b[11] = 0;  // 1 + 8 + 5
  auto descriptor = [&](const char* name, char type, int width, int decimals) {
    Bytes d(32, 0);
    // The terminator is not copied; the zeroed descriptor supplies it.
    std::memcpy(d.data(), name, std::strlen(name));
    d[11] = static_cast<std::uint8_t>(type);
    d[16] = static_cast<std::uint8_t>(width);
    d[17] = static_cast<std::uint8_t>(decimals);
    b.insert(b.end(), d.begin(), d.end());
  };
  descriptor("NAME", 'C', 8, 0);
  descriptor("QTY", 'N', 5, 1);
  // The terminator of the field list falls at offset 96, just before the first record at 97.
  b.push_back(0x0D);
  for (const std::string& r : records) b.insert(b.end(), r.begin(), r.end());
  if (end_mark) b.push_back(0x1A);
  return b;
}

class RecordFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // A table not opened has no file: closing it must not close descriptor 0.
    h_.stream.handle = -1;
    text_init_tables();
    vars().clear();
    // The seams are global and outlive the fixture, so TearDown has to clear them again.
    app_seams.mac_assign_var = assign;
    app_seams.mac_eval_any_arg = evaluate;
  }
  void TearDown() override {
    // Several tests have already closed h_ by now, so this relies on a second close being
    // harmless.
    rcd_close(&h_);
    app_seams.mac_assign_var = nullptr;
    app_seams.mac_eval_any_arg = nullptr;
  }
  std::string path(const char* name) const { return dir_.str() + name; }
  test_env::TempFolder dir_{"rcd"};
  RCD h_{};
};

TEST_F(RecordFile, CreateWritesTheLayoutByteForByte) {
  // The lower-case 'c' and the logical width of 5 are deliberate: the file must hold 'C' and 1.
  const RCD_FIELD fields[] = {field("NAME", 'c', 6), field("PRICE", 'N', 7, 2), field("OK", 'L', 5)};
  ASSERT_EQ(rcd_create(&h_, nullptr, path("t.dbf").c_str(), fields, 3), 1);
  rcd_close(&h_);
  Bytes b = read_file(path("t.dbf"));
  ASSERT_EQ(b.size(), 32u * 3 + 33 + 1);
  EXPECT_EQ(b.back(), 0x1A);  // the end mark, records or none
  EXPECT_EQ(b[0], 3);
  // Header length and record length are stored low byte first; 32 + 3 * 32 + 1 = 129.
  EXPECT_EQ(b[8] | b[9] << 8, 129);
  EXPECT_EQ(b[10] | b[11] << 8, 1 + 6 + 7 + 1);  // the 'L' field counts one byte, as its descriptor says
  EXPECT_EQ(b[29], 0);
  EXPECT_EQ(b[32 + 11], 'C');
  EXPECT_EQ(b[64 + 16], 7);
  EXPECT_EQ(b[64 + 17], 2);
  EXPECT_EQ(b[96 + 16], 1);
  EXPECT_EQ(b[96 + 17], 0);
  EXPECT_EQ(b[128], 0x0D);
  // The first record takes the end mark's place.
  ASSERT_EQ(rcd_open(&h_, nullptr, path("t.dbf").c_str(), nullptr, 0), 1);
  // rcd_blank starts a new record and rcd_update writes it, which also raises the count in the
  // header.
  ASSERT_EQ(rcd_blank(&h_), 1);
  ASSERT_EQ(rcd_update(&h_), 1);
  rcd_close(&h_);
  b = read_file(path("t.dbf"));
  // 129 header bytes, one 15-byte record and the end mark make 145.
  ASSERT_EQ(b.size(), 32u * 3 + 33 + 15 + 1);
  EXPECT_EQ(b[4], 1);
  EXPECT_EQ(b[129], ' ');
  EXPECT_EQ(b.back(), 0x1A);
}

TEST_F(RecordFile, AppendedRecordsLandWhereTheLayoutSays) {
  // Without an end mark the file ends right after the third record, at 97 + 3 * 14 = 139. The new
  // record must start exactly there, and the end mark is added after it.
  write_file(path("t.dbf"), hand_table({rec(' ', "ONE", "1.5"), rec(' ', "TWO", "2.0"), rec(' ', "THREE", "3.0")}, false));
  ASSERT_EQ(rcd_open(&h_, nullptr, path("t.dbf").c_str(), nullptr, 0), 1);
  ASSERT_EQ(rcd_blank(&h_), 1);
  rcd_put(&h_, 0, "четыре");
  const double four = 4.3;
  rcd_put(&h_, 1, &four);
  ASSERT_EQ(rcd_update(&h_), 1);
  rcd_close(&h_);
  const Bytes b = read_file(path("t.dbf"));
  ASSERT_EQ(b.size(), 97u + 4 * 14 + 1);
  EXPECT_EQ(b[4], 4);
  const std::string stored(b.begin() + 97 + 3 * 14, b.begin() + 97 + 4 * 14);
  // The text is put in Windows-1251 but stored in 866, and 4.3 is right-aligned in five
  // characters.
  EXPECT_EQ(stored, rec(' ', to866("четыре"), "4.3"));
  EXPECT_EQ(b.back(), 0x1A);
}

TEST_F(RecordFile, HandWrittenTableOpensAndReads) {
  write_file(path("h.dbf"),
             hand_table({rec(' ', "Alpha", "12.5"), rec('*', "Gone", "1.0"),
                         rec(' ', to866("Ёлка"), ""), rec(' ', "Bad", "12a")}));
  ASSERT_EQ(rcd_open(&h_, nullptr, path("h.dbf").c_str(), nullptr, 1), 1);
  // The deleted record is not counted, though it keeps its number in the file.
  EXPECT_EQ(rcd_count(&h_), 3);
  EXPECT_EQ(rcd_field_count(&h_), 2);
  char text[16];
  double v = 0;
  ASSERT_EQ(rcd_get_text(&h_, 0, text), 1);
  EXPECT_STREQ(text, "Alpha");
  ASSERT_EQ(rcd_get(&h_, 1, &v, 0), 1);
  EXPECT_EQ(v, 12.5);
  // A size of 3 leaves room for two characters and the terminator.
  ASSERT_EQ(rcd_get(&h_, 0, text, 3), 1);
  EXPECT_STREQ(text, "Al");
  EXPECT_EQ(rcd_skip(&h_, 0, 2), 0);  // record 2 is deleted
  EXPECT_EQ(h_.error, RCD_ERR_NO_RECORD);
  // With 0 as the second argument the distance is a record number from the start of the file, not
  // a step from the current record.
  ASSERT_EQ(rcd_skip(&h_, 0, 3), 1);
  rcd_get_text(&h_, 0, text);
  EXPECT_STREQ(text, "Ёлка");
  // A blank number and an unreadable one such as "12a" both fail, but with different error codes.
  EXPECT_EQ(rcd_get(&h_, 1, &v, 0), 0);
  EXPECT_EQ(h_.error, RCD_ERR_EMPTY_NUMBER);
  rcd_skip_fwd(&h_);
  EXPECT_EQ(rcd_get(&h_, 1, &v, 0), 0);
  EXPECT_EQ(h_.error, RCD_ERR_NOT_NUMBER);
  EXPECT_EQ(rcd_recno(&h_), 4);
  // Stepping off the last record succeeds and sets end of file; only the next step is an error.
  EXPECT_EQ(rcd_skip_fwd(&h_), 1);
  EXPECT_EQ(rcd_eof(&h_), 1);
  EXPECT_EQ(rcd_skip_fwd(&h_), 0);
  EXPECT_EQ(h_.error, RCD_ERR_POSITION);
  std::int16_t n = -1;
  // Field names are matched without regard to case, and the index counts from 0.
  EXPECT_EQ(rcd_field_index(&h_, "qty", &n), 1);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(rcd_field_index(&h_, "none", &n), 0);
  EXPECT_EQ(h_.error, RCD_ERR_NAME);
}

TEST_F(RecordFile, FileSizesAndBrokenLayouts) {
  // 97 + 2 * 14 + 1 = 126 bytes; the cases below each change a copy of this table.
  const Bytes good = hand_table({rec(' ', "A", "1.0"), rec(' ', "B", "2.0")});
  struct Case {
    const char* what;
    Bytes bytes;
    int error;  // 0: opens
  };
  Bytes longer = good;
  longer.push_back(0);
  longer.push_back(0);
  Bytes cut_count = good;  // a third record written, the count not yet raised
  cut_count.pop_back();
  for (char c : rec(' ', "C", "3.0")) cut_count.push_back(static_cast<std::uint8_t>(c));
  // Eleven characters fill the whole name area of the descriptor and leave no room for a
  // terminator.
  Bytes long_name = good;
  std::memcpy(&long_name[32], "ABCDEFGHIJK", 11);
  Bytes decimals = good;
  // The QTY descriptor starts at offset 64, after the header and the NAME descriptor.
  decimals[64 + 17] = 5;  // decimals equal to the width
  Bytes text_decimals = good;
  text_decimals[32 + 17] = 1;
  Bytes encrypted = good;
  encrypted[15] = 1;
  Bytes no_terminator = good;
  no_terminator[96] = 0x20;
  Bytes version = good;
  version[0] = 0x02;
  // The accepted sizes are 125 and 126 bytes, with or without the end mark, and 139, where a whole
  // extra record follows. 124 and 128 fit none of these.
  const Case cases[] = {
      {"with end mark", good, 0},
      {"without end mark", Bytes(good.begin(), good.end() - 1), 0},
      {"two bytes longer", longer, RCD_ERR_INVALID},
      {"a whole record beyond the count", cut_count, 0},
      {"one byte short", Bytes(good.begin(), good.end() - 2), RCD_ERR_INVALID},
      {"eleven-character name", long_name, RCD_ERR_INVALID},
      {"decimals equal to the width", decimals, RCD_ERR_INVALID},
      {"decimals on a text field", text_decimals, RCD_ERR_INVALID},
      {"encrypted", encrypted, RCD_ERR_ENCRYPTED},
      {"no terminator", no_terminator, RCD_ERR_INVALID},
      {"version bits", version, RCD_ERR_INVALID},
      {"header only", Bytes(good.begin(), good.begin() + 20), RCD_ERR_INVALID},
  };
  for (const Case& c : cases) {
    write_file(path("c.dbf"), c.bytes);
    RCD h{};
    EXPECT_EQ(rcd_open(&h, nullptr, path("c.dbf").c_str(), nullptr, 1), c.error ? 0 : 1) << c.what;
    EXPECT_EQ(h.error, c.error) << c.what;
    if (!c.error) {
      // The header's count decides: the third record beyond it is accepted in the file but not
      // counted.
      EXPECT_EQ(rcd_count(&h), 2) << c.what;
    }
    rcd_close(&h);
  }
  RCD h{};
  EXPECT_EQ(rcd_open(&h, nullptr, path("missing.dbf").c_str(), nullptr, 1), 0);
  EXPECT_EQ(h.error, RCD_ERR_OPEN);
}

TEST_F(RecordFile, CreateRefusesBadDescriptions) {
  // Refused in turn: decimals equal to the width, a date field, and an empty name.
  const RCD_FIELD bad[][1] = {{field("N", 'N', 5, 5)}, {field("D", 'D', 8)}, {field("", 'C', 5)}};
  for (const auto& f : bad) {
    EXPECT_EQ(rcd_create(&h_, nullptr, path("x.dbf").c_str(), f, 1), 0);
    EXPECT_EQ(h_.error, RCD_ERR_FIELDS);
  }
  RCD_FIELD long_name = field("ABCDEFGHIJ", 'C', 5);
  // field() left a zero here; overwriting it makes the name eleven characters long with no
  // terminator.
  long_name.name[10] = 'K';
  EXPECT_EQ(rcd_create(&h_, nullptr, path("x.dbf").c_str(), &long_name, 1), 0);
  // A table needs at least one field.
  EXPECT_EQ(rcd_create(&h_, nullptr, path("x.dbf").c_str(), bad[0], 0), 0);
  EXPECT_EQ(h_.error, RCD_ERR_FIELDS);
}

TEST_F(RecordFile, EmptyTableAndLogicals) {
  const RCD_FIELD fields[] = {field("FLAG", 'L', 1)};
  ASSERT_EQ(rcd_create(&h_, nullptr, path("e.dbf").c_str(), fields, 1), 1);
  // rcd_create leaves the new table open, so it can be used without rcd_open. An empty table is at
  // its beginning and its end at once.
  EXPECT_EQ(rcd_first(&h_), 0);
  EXPECT_EQ(h_.error, RCD_ERR_POSITION);
  EXPECT_EQ(rcd_bof(&h_), 1);
  EXPECT_EQ(rcd_eof(&h_), 1);
  rcd_blank(&h_);
  const double no = 0.0;
  // Logical values pass through rcd_put and rcd_get as doubles: 0.0 is stored as 'F', and a 'y'
  // reads back as 1.0.
  rcd_put(&h_, 0, &no);
  rcd_update(&h_);
  rcd_close(&h_);
  Bytes b = read_file(path("e.dbf"));
  // One field makes a 65-byte header, so 65 is the deletion flag and 66 the value.
  EXPECT_EQ(b[66], 'F');
  b[66] = 'y';
  write_file(path("e.dbf"), b);
  ASSERT_EQ(rcd_open(&h_, nullptr, path("e.dbf").c_str(), nullptr, 1), 1);
  double v = 0;
  rcd_get(&h_, 0, &v, 0);
  EXPECT_EQ(v, 1.0);
}

TEST_F(RecordFile, FindAndFilterThroughTheEvaluator) {
  write_file(path("f.dbf"), hand_table({rec(' ', "Alpha", "1.0"), rec(' ', "beta", "2.0"), rec(' ', "Gamma", "3.0"),
                                         rec(' ', "Beta", "4.0")}));
  ASSERT_EQ(rcd_open(&h_, nullptr, path("f.dbf").c_str(), nullptr, 0), 1);
  rcd_goto(&h_, 2);
  // A search that matches nothing still returns 1; rcd_not_found tells the outcome, and the
  // position stays where it was.
  ASSERT_EQ(rcd_find(&h_, "QTY>5"), 1);
  EXPECT_EQ(rcd_not_found(&h_), 1);
  EXPECT_EQ(h_.position, 2);
  ASSERT_EQ(rcd_find(&h_, "name='BETA'"), 1);
  EXPECT_EQ(rcd_not_found(&h_), 0);
  EXPECT_EQ(rcd_recno(&h_), 2);
  // The search goes on after the current record, so record 2 is not found again.
  ASSERT_EQ(rcd_find_next(&h_, "name='BETA'"), 1);
  EXPECT_EQ(rcd_recno(&h_), 4);
  // Going back from record 4, 3.0 and 2.0 fail the test and record 1 is the first to pass.
  ASSERT_EQ(rcd_find_prev(&h_, "QTY<2"), 1);
  EXPECT_EQ(rcd_recno(&h_), 1);
  ASSERT_EQ(rcd_find_last(&h_, "QTY>1"), 1);
  EXPECT_EQ(rcd_recno(&h_), 4);
  EXPECT_EQ(rcd_find(&h_, "UNKNOWN=1"), 1);  // no result (code 12): no match, no error
  EXPECT_EQ(rcd_not_found(&h_), 1);
  {
    test_capture::Capture capture;
    // More than one expression is an error, unlike a condition that gives no result.
    EXPECT_EQ(rcd_find(&h_, "QTY>1;QTY<3"), 0);
    EXPECT_EQ(h_.error, RCD_ERR_CONDITION);
  }
  ASSERT_EQ(rcd_set_filter(&h_, "QTY>1"), 1);
  EXPECT_EQ(rcd_count(&h_), 3);
  // Setting a filter moves to the first matching record, and rcd_recno still gives its number in
  // the file.
  EXPECT_EQ(rcd_recno(&h_), 2);
  // A filter that matches nothing is still set successfully and leaves zero records.
  ASSERT_EQ(rcd_set_filter(&h_, "QTY>9"), 1);
  EXPECT_EQ(rcd_count(&h_), 0);
  ASSERT_EQ(rcd_set_filter(&h_, nullptr), 1);
  EXPECT_EQ(rcd_count(&h_), 4);
}

// A blank number gives its variable no value: the condition finds nothing to
// compare, never the value an earlier record left behind.
TEST_F(RecordFile, BlankNumberLeavesItsVariableWithoutAValue) {
  write_file(path("b.dbf"), hand_table({rec(' ', "Alpha", "1.0"), rec(' ', "Blank", ""), rec(' ', "Gamma", "0.5")}));
  ASSERT_EQ(rcd_open(&h_, nullptr, path("b.dbf").c_str(), nullptr, 0), 1);
  ASSERT_EQ(rcd_find(&h_, "QTY<2"), 1);
  EXPECT_EQ(rcd_recno(&h_), 1);
  // Record 2 must be passed over: had QTY kept the 1.0 of record 1, it would match here.
  ASSERT_EQ(rcd_find_next(&h_, "QTY<2"), 1);
  EXPECT_EQ(rcd_not_found(&h_), 0);
  EXPECT_EQ(rcd_recno(&h_), 3);
  // The search stopped on record 3, whose 0.5 gave the variable a value again.
  EXPECT_EQ(vars().count("QTY"), 1u);
  ASSERT_EQ(rcd_set_filter(&h_, "QTY<2"), 1);
  EXPECT_EQ(rcd_count(&h_), 2);
  // The blank record still matches on its other fields.
  ASSERT_EQ(rcd_set_filter(&h_, "NAME='Blank'"), 1);
  EXPECT_EQ(rcd_count(&h_), 1);
}

TEST_F(RecordFile, KeyedOpenAndDeletion) {
  write_file(path("k.dbf"), hand_table({rec(' ', "A", "1.0"), rec(' ', "B", "2.0"), rec(' ', "C", "1.0"),
                                         rec(' ', "D", "3.0")}));
  const double keys[] = {1.0, 3.0};
  ASSERT_EQ(rcd_open_keyed(&h_, nullptr, path("k.dbf").c_str(), "qty", keys, 2, 0), 1);
  // A, C and D hold one of the two keys; B with 2.0 is left out.
  EXPECT_EQ(rcd_count(&h_), 3);
  rcd_close(&h_);
  ASSERT_EQ(rcd_open_keyed(&h_, nullptr, path("k.dbf").c_str(), "name", keys, 2, 0), 1);
  EXPECT_EQ(rcd_count(&h_), 0);  // not a number field
  rcd_close(&h_);

  ASSERT_EQ(rcd_open(&h_, nullptr, path("k.dbf").c_str(), nullptr, 0), 1);
  rcd_goto(&h_, 4);
  ASSERT_EQ(rcd_delete(&h_), 1);
  EXPECT_EQ(rcd_count(&h_), 3);
  // The position counts among the three records left, so 4 is one past the end.
  EXPECT_EQ(h_.position, 4);  // after the last
  rcd_goto(&h_, 1);
  ASSERT_EQ(rcd_delete(&h_), 1);
  char text[16];
  rcd_get_text(&h_, 0, text);
  // Deleting the first record makes the next remaining one current.
  EXPECT_STREQ(text, "B");
  rcd_close(&h_);
  const Bytes b = read_file(path("k.dbf"));
  // Deletion only marks the flag byte; the record stays in the file, the fourth at 97 + 3 * 14 =
  // 139.
  EXPECT_EQ(b[97], '*');
  EXPECT_EQ(b[97 + 3 * 14], '*');
  EXPECT_EQ(b[4], 4);  // the count stays
}

TEST_F(RecordFile, MessagesByCode) {
  ASSERT_TRUE(test_env::load_language());
  test_capture::Capture capture;
  // The text for a code has the number 13360 + code, and the growing line count shows that each
  // call puts out exactly one line.
  for (int code = 1; code <= 18; ++code) {
    RCD h{};
    h.error = static_cast<std::int16_t>(code);
    rcd_put_message(&h);
    ASSERT_EQ(test_capture::lines().size(), static_cast<std::size_t>(code));
    EXPECT_NE(test_capture::lines().back().find(txt_load(13360 + code)), std::string::npos) << code;
  }
  // Error 0 has no text of its own, so the message names the function and the code instead.
  RCD h{};
  rcd_put_message(&h);
  EXPECT_NE(test_capture::lines().back().find("rcd_put_message: rcd->err=0"), std::string::npos);
  txt_lang_free();
}

TEST_F(RecordFile, DbfreadReadsWhatWeWrite) {
  ORDEL_REQUIRE_ORACLE(plat::file_exists("/usr/bin/python3")) << "no python3";
  const RCD_FIELD fields[] = {field("NAME", 'C', 12), field("QTY", 'N', 8, 2), field("OK", 'L', 1)};
  ASSERT_EQ(rcd_create(&h_, nullptr, path("p.dbf").c_str(), fields, 3), 1);
  const struct {
    const char* name;
    double qty;
    double ok;
  } rows[] = {{"Стол", 12.5, 1}, {"шкаф-купе", -3, 0}, {"Полка Ёж", 1234.56, 1}};
  for (const auto& r : rows) {
    rcd_blank(&h_);
    rcd_put(&h_, 0, r.name);
    rcd_put(&h_, 1, &r.qty);
    rcd_put(&h_, 2, &r.ok);
    ASSERT_EQ(rcd_update(&h_), 1);
  }
  rcd_close(&h_);
  // A separate dBASE reader decodes the file as cp866, so a mistake shared by our own writer and
  // reader would still show.
  const std::string script =
      "import sys\nfrom dbfread import DBF\n"
      "for r in DBF(sys.argv[1], encoding='cp866'):\n"
      "    print('%s|%.2f|%s' % (r['NAME'], r['QTY'], r['OK']))\n";
  const auto run = ordel_test::run_program("/usr/bin/python3", {"-c", script, path("p.dbf")}, {});
  ASSERT_EQ(run.status, 0) << run.output;
  // The script's output is compared as UTF-8, so the Windows-1251 literal is converted first.
  EXPECT_EQ(run.output, plat::cp1251_to_utf8("Стол|12.50|True\nшкаф-купе|-3.00|False\nПолка Ёж|1234.56|True\n"));
}

}  // namespace
