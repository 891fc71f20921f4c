/*
 * Exercises report definitions end to end: saving and loading the record file, checking its
 * header, selecting and grouping scene objects, running the report into a table, and laying out
 * text pages. The code under test reaches its surroundings through global function tables, which
 * install() points at lambdas working on the g_ containers below; the fixture installs them before
 * each test and clears them afterwards. Data flows from g_scene through rep_select into the
 * results, then through rep_run and the evaluator into a file that the tests read back. A stream
 * must be opened before rep_file_write or rep_run and closed before the file is inspected.
 */
#include "core/records/report.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/app/seams.h"
#include "core/records/rcd.h"
#include "core/tests/test_env.h"
#include "core/text/textutil.h"
#include "platform/files/paths.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Stand-ins: a table of named definitions, a scene of objects with attribute
// values, and an evaluator that knows variables and literals.
struct Def {
  // Definition numbers are the position in g_defs plus one, which leaves 0 free to mean that no
  // definition was found.
  REP_ATTR_DEF def;
  std::vector<std::string> values;
  // Index into values of the default value, or -1 while none has been marked as default.
  int fallback = -1;
};
std::vector<Def> g_defs;
std::vector<std::map<int, REP_VALUE>> g_scene;
std::map<std::string, REP_VALUE> g_vars;
std::vector<std::pair<int, std::string>> g_errors;
// Holds the evaluator that a test has replaced. A lambda assigned to a plain function pointer
// cannot capture, so the replacement has to find the earlier one through a global.
void* (*plain_eval)(const char*, int*, int*, int*) = nullptr;

// Empties the containers first, so definition numbers start again at 1 for each test, then fills
// in the function tables. The lambdas capture nothing and share state through the g_ globals.
void install() {
  g_defs.clear();
  g_scene.clear();
  g_vars.clear();
  g_errors.clear();
  named_definitions.find_by_name = [](const char* name) {
    for (std::size_t i = 0; i < g_defs.size(); ++i)
      if (text_cmp_nocase(g_defs[i].def.name, name) == 0) return static_cast<int>(i + 1);
    return 0;
  };
  // Defining a known name adds nothing: it gives the existing number when the value type agrees
  // and the negated number when it differs. With MAT stored as number 1 and type 0, defining MAT
  // with type 1 gives -1.
  named_definitions.define = [](const REP_ATTR_DEF* d) {
    if (int n = named_definitions.find_by_name(d->name))
      return g_defs[n - 1].def.value_type == d->value_type ? n : -n;
    g_defs.push_back({*d, {}, -1});
    return static_cast<int>(g_defs.size());
  };
  // The pointer leads into g_defs, so a later define that makes the vector grow can leave it
  // dangling.
  named_definitions.at = [](int n) -> const REP_ATTR_DEF* {
    return n >= 1 && n <= static_cast<int>(g_defs.size()) ? &g_defs[n - 1].def : nullptr;
  };
  named_definitions.count = [] { return static_cast<int>(g_defs.size()); };
  named_definitions.value_count = [](int n) { return static_cast<int>(g_defs[n - 1].values.size()); };
  named_definitions.value = [](int n, int i, std::int32_t* length) -> const void* {
    *length = static_cast<std::int32_t>(g_defs[n - 1].values[i].size());
    return g_defs[n - 1].values[i].data();
  };
  named_definitions.default_index = [](int n) { return g_defs[n - 1].fallback; };
  // The value is copied by length, so it may contain zero bytes. The default index is taken after
  // the append and therefore points at the value just added.
  named_definitions.add_value = [](int n, const void* data, std::int32_t length, int is_default) {
    g_defs[n - 1].values.emplace_back(static_cast<const char*>(data), length);
    if (is_default) g_defs[n - 1].fallback = static_cast<int>(g_defs[n - 1].values.size() - 1);
    return 1;
  };
  // The visitor gets the address of the map inside g_scene, which lets tests compare object
  // pointers with &g_scene[i]. A zero from the visitor ends the walk at once and becomes the
  // walk's own result.
  app_seams.scene_walk_objects = [](int (*visit)(void*, void*), void* data) {
    for (auto& object : g_scene)
      if (!visit(&object, data)) return 0;
    return 1;
  };
  // An attribute the object lacks gives 0 and leaves the output untouched; d is the definition
  // number used as the key in g_scene.
  app_seams.scene_object_value = [](void* object, int d, REP_VALUE* out) {
    auto& values = *static_cast<std::map<int, REP_VALUE>*>(object);
    auto it = values.find(d);
    if (it == values.end()) return 0;
    *out = it->second;
    return 1;
  };
  app_seams.mac_assign_var = [](const char* name, int type, const void* value) {
    REP_VALUE v;
    // Type 5 marks eight bytes holding a double; other types are taken as zero-terminated text.
    // The evaluator below uses the same 5 for numbers.
    if (type == 5) {
      v.type = 1;
      std::memcpy(&v.number, value, 8);
    } else {
      v.type = 0;
      v.text = static_cast<const char*>(value);
    }
    // Names are stored in upper case and looked up the same way, so the case used in an expression
    // does not matter.
    std::string key = name;
    for (char& c : key) c = static_cast<char>(text_to_upper(c));
    g_vars[key] = v;
    return 1;
  };
  // Knows two forms of expression: a quoted literal and the name of a variable. The result is a
  // fresh VMalloc block that is not released here, with its type and size passed back through the
  // pointers.
  app_seams.mac_eval_any_arg = [](const char* text, int* type, int* size, int* more) -> void* {
    *more = 0;
    std::string key = text;
    for (char& c : key) c = static_cast<char>(text_to_upper(c));
    REP_VALUE v;
    if (!key.empty() && key[0] == '\'') {
      v.type = 0;
      // Takes the text between the quotes from the original argument, not from the upper-cased
      // key, so the literal keeps its case. 'ok' has length 4, giving 2 characters from the second
      // one on.
      v.text = std::string(text + 1, std::strlen(text) - 2);
    } else if (auto it = g_vars.find(key); it != g_vars.end()) {
      v = it->second;
    } else {
      // An unknown name sets the error code as well as returning null, so the failure can be told
      // by either.
      app_state.mac_error_code = 12;
      return nullptr;
    }
    if (v.type == 1) {
      *type = 5;
      *size = 8;
      auto* block = static_cast<double*>(VMalloc(8));
      *block = v.number;
      return block;
    }
    *type = 6;
    *size = static_cast<int>(v.text.size() + 1);
    char* block = static_cast<char*>(VMalloc(*size));
    std::memcpy(block, v.text.c_str(), *size);
    return block;
  };
  // Errors are collected instead of shown, so a test can check both how many there were and their
  // codes.
  app_seams.mac_raise_error = [](int code, const char* arg) { g_errors.emplace_back(code, arg); };
  app_seams.WriteLineCRLF = [](BFS* s, const char* text) -> int {
    return bfs_write(s, static_cast<std::uint32_t>(std::strlen(text)), text) && bfs_write(s, 2, "\r\n");
  };
}

void uninstall() {
  named_definitions = {};
  app_seams.scene_walk_objects = nullptr;
  app_seams.scene_object_value = nullptr;
  app_seams.mac_assign_var = nullptr;
  app_seams.mac_eval_any_arg = nullptr;
  app_seams.mac_raise_error = nullptr;
  app_seams.WriteLineCRLF = nullptr;
}

// The width lands in a single byte, options[1], so values above 255 would be cut; the decimals go
// into word.
REP_ATTR_DEF def(const char* name, std::uint8_t type, std::uint16_t width, std::uint8_t decimals = 0) {
  REP_ATTR_DEF d{};
  std::strcpy(d.name, name);
  std::strcpy(d.text, "описание");
  d.value_type = type;
  d.options[1] = static_cast<std::uint8_t>(width);
  d.word = decimals;
  return d;
}

REP_VALUE text(const char* t) {
  REP_VALUE v;
  v.type = 0;
  v.text = t;
  return v;
}
REP_VALUE number(double x) {
  REP_VALUE v;
  v.type = 1;
  v.number = x;
  return v;
}

// Appends a row whose content depends on its kind: an attribute row holds a definition number,
// other rows hold a handle to a string in the report's own store. The definition must therefore
// exist before the row is added, or content becomes 0. An empty label or content is also stored as
// 0.
void add_row(REPORT* r, std::uint8_t kind, const char* label, const char* content, int width = 0, int decimals = 0) {
  REP_ROW row{};
  row.head[0] = kind;
  row.head[7] = static_cast<std::uint8_t>(width);
  row.head[9] = static_cast<std::uint8_t>(decimals);
  row.label = *label ? vstore_add_string(&r->items, label) : 0;
  if (kind == REP_ATTRIBUTE)
    row.content = named_definitions.find_by_name(content);
  else
    row.content = *content ? vstore_add_string(&r->items, content) : 0;
  barr_append(&r->rows, &row);
}

// Gives each test an initialised report, a temporary folder and freshly installed function tables.
class Reports : public ::testing::Test {
 protected:
  void SetUp() override {
    text_init_tables();
    install();
    rep_init(&r_);
  }
  void TearDown() override {
    // The report is released while the function tables are still filled in.
    rep_free(&r_);
    uninstall();
  }
  std::string path(const char* name) const { return dir_.str() + name; }
  Bytes write(REPORT* r, const char* name) {
    // Starts from a zeroed stream, since the same report may be written more than once. The file
    // is closed before it is read back, and a file that cannot be read comes out as empty bytes.
    r->stream = BFS{};
    EXPECT_EQ(bfs_open(&r->stream, path(name).c_str(), 0), 1);
    EXPECT_EQ(rep_file_write(r), 1);
    bfs_close(&r->stream);
    const std::string t = plat::read_file(path(name)).value_or("");
    return Bytes(t.begin(), t.end());
  }
  // A report of furniture parts grouped by material, with a count, three columns.
  void make_parts_report() {
    // The order of definition matters: MAT becomes number 1 and LEN number 2, and the add_value
    // call, the selection and the scenes in the tests use those numbers directly.
    const REP_ATTR_DEF mat = def("MAT", 0, 12);
    named_definitions.define(&mat);
    REP_ATTR_DEF len = def("LEN", 1, 8, 1);
    named_definitions.define(&len);
    named_definitions.add_value(2, "\x01\x02", 2, 1);
    std::strcpy(r_.title, "Детали");
    r_.text_kind = 1;
    r_.selection_mode = 0;
    // Selects by definition 1, so an object without a MAT value does not reach the results.
    r_.selection = {1};
    // N receives the number of objects in a group, which the COUNT and MANY rows then use as their
    // expression.
    r_.count_variable = vstore_add_string(&r_.items, "N");
    r_.grouping = {vstore_add_string(&r_.items, "MAT")};
    r_.placing = {vstore_add_string(&r_.items, "MAT")};
    add_row(&r_, REP_ATTRIBUTE, "MATERIAL", "MAT");
    add_row(&r_, REP_NUMBER, "COUNT", "N", 5, 0);
    add_row(&r_, REP_TEXT, "NOTE", "'ok'", 4);
    add_row(&r_, REP_LOGICAL, "MANY", "N", 1);
    // A row with no label yields no column, so these five rows produce a table of four fields.
    add_row(&r_, REP_TEXT, "", "skipped: no label", 3);
  }
  test_env::TempFolder dir_{"rep"};
  REPORT r_{};
};

TEST_F(Reports, WrittenAndLoadedBackIsTheSame) {
  make_parts_report();
  // A sixth row of a different kind, with a label but no content, so that the round trip covers a
  // zero content as well.
  REP_ROW lines{};
  lines.head[0] = REP_LINES;
  lines.label = vstore_add_string(&r_.items, "LINES");
  barr_append(&r_.rows, &lines);
  const Bytes first = write(&r_, "a.exd");
  ASSERT_GT(first.size(), 20u);
  // The file opens with nine signature characters, followed by a 16-bit version whose low byte is
  // 11.
  EXPECT_EQ(std::string(first.begin(), first.begin() + 9), "j7_report");
  EXPECT_EQ(first[9], 11);

  REPORT back{};
  rep_init(&back);
  ASSERT_EQ(rep_file_load(path("a.exd").c_str(), &back), 1);
  EXPECT_STREQ(back.title, "Детали");
  EXPECT_EQ(back.rows.count, 6);
  EXPECT_EQ(g_defs.size(), 2u);  // the definitions were found by name, not added again
  // Comparing a second save byte for byte covers the fields that are not checked one by one above.
  EXPECT_EQ(write(&back, "b.exd"), first);
  rep_free(&back);
}

TEST_F(Reports, HeaderChecks) {
  // Builds the 13 fixed bytes, signature, version and title length with low bytes first, then the
  // title. The stated length and the bytes really present are separate arguments, so a header can
  // promise more than it holds.
  const auto header = [](std::uint16_t version, std::uint16_t title_length, std::size_t title_bytes) {
    Bytes b = {'j', '7', '_', 'r', 'e', 'p', 'o', 'r', 't'};
    b.push_back(static_cast<std::uint8_t>(version));
    b.push_back(static_cast<std::uint8_t>(version >> 8));
    b.push_back(static_cast<std::uint8_t>(title_length));
    b.push_back(static_cast<std::uint8_t>(title_length >> 8));
    b.insert(b.end(), title_bytes, 'x');
    return b;
  };
  struct Case {
    const char* what;
    Bytes bytes;
    int ok;
  } cases[] = {{"version 11", header(11, 3, 3), 1},     {"version 12", header(12, 0, 0), 0},
               {"title of 257", header(11, 257, 257), 1}, {"title of 258", header(11, 258, 258), 0},
               {"title longer than the file", header(11, 20, 5), 0},
               {"too short", Bytes{'j', '7', '_', 'r', 'e', 'p', 'o', 'r', 't', 11, 0}, 0}};
  for (const Case& c : cases) {
    plat::write_file_atomic(path("h.exd"), std::string(c.bytes.begin(), c.bytes.end()));
    BFS s{};
    bfs_open(&s, path("h.exd").c_str(), 1);
    // Some cases run out of bytes on purpose, so the stream is marked before the check.
    s.quiet_eof = 1;
    std::uint16_t version = 99;
    char title[REP_TITLE_MAX];
    EXPECT_EQ(rep_file_check_header(&s, &version, title), c.ok) << c.what;
    bfs_close(&s);
  }
  // Drops whatever the cases above may have recorded, so the count below belongs to the load
  // alone.
  g_errors.clear();
  plat::write_file_atomic(path("h.exd"), "j7_report\x0c\x00\x00\x00");
  EXPECT_EQ(rep_file_load(path("h.exd").c_str(), &r_), 0);
  ASSERT_EQ(g_errors.size(), 1u);
  EXPECT_EQ(g_errors[0].first, 2);
}

TEST_F(Reports, VersionNineTextsAreRead866) {
  // Version 9: a title "Пр" in 866, no definitions, every object, one text row.
  const Bytes row(12, 0);
  // The title length of 3 counts the ending zero: two characters in code page 866 plus the
  // terminator.
  Bytes exact = {'j', '7', '_', 'r', 'e', 'p', 'o', 'r', 't', 9, 0, 3, 0, 0x8F, 0xE0, 0,
                 /*kind*/ 0, /*defs*/ 0, /*mode*/ 2, /*sel*/ 0, /*grp*/ 0, /*count var*/ 0, 0, /*placing*/ 0};
  exact.insert(exact.end(), 12, 0);
  exact.insert(exact.end(), {1, 0});
  exact.insert(exact.end(), row.begin(), row.end());
  // Two strings follow the row, each led by a 16-bit length that counts its zero: 2 for one
  // letter, then 3 for two letters. The second one comes back as the row's content.
  exact.insert(exact.end(), {2, 0, 0xAC, 0, 3, 0, 0xA0, 0xA1, 0});
  plat::write_file_atomic(path("v9.exd"), std::string(exact.begin(), exact.end()));
  ASSERT_EQ(rep_file_load(path("v9.exd").c_str(), &r_), 1);
  EXPECT_STREQ(r_.title, "Пр");
  const auto* r0 = static_cast<const REP_ROW*>(barr_at(&r_.rows, 0));
  char got[8] = {};
  vstore_read(&r_.items, r0->content, got);
  EXPECT_STREQ(got, "аб");
  // Truncated anywhere: refused, with a clean record.
  for (std::size_t cut = 13; cut < exact.size(); ++cut) {
    plat::write_file_atomic(path("cut.exd"), std::string(exact.begin(), exact.begin() + cut));
    REPORT r{};
    rep_init(&r);
    EXPECT_EQ(rep_file_load(path("cut.exd").c_str(), &r), 0) << cut;
    EXPECT_EQ(r.rows.count, 0);
    rep_free(&r);
  }
}

TEST_F(Reports, RunWritesATableTheRecordFileReads) {
  make_parts_report();
  // Keys are definition numbers: 1 is the material, 2 the length. "Дуб" and "дуб" fall into one
  // group because case is ignored, and the last object has no material and is left out, so four
  // objects give two groups.
  g_scene = {{{1, text("Дуб")}, {2, number(10)}}, {{1, text("бук")}, {2, number(5)}},
             {{1, text("дуб")}, {2, number(7)}},  {{2, number(1)}}};
  ASSERT_EQ(rep_select(&r_), 1);
  ASSERT_EQ(r_.results.size(), 2u);
  EXPECT_EQ(r_.results[0].count, 1);  // бук, placed before дуб
  EXPECT_EQ(r_.results[1].count, 2);
  r_.stream = BFS{};
  ASSERT_EQ(bfs_open(&r_.stream, path("out.dbf").c_str(), 0), 1);
  ASSERT_EQ(rep_run(&r_), 1);
  bfs_close(&r_.stream);

  const std::string raw = plat::read_file(path("out.dbf")).value_or("");
  // The table's header length sits at bytes 8 and 9, low byte first: 32 bytes of header, four
  // field descriptors of 32 and one end byte make 161.
  EXPECT_EQ(static_cast<std::uint8_t>(raw[8]) | static_cast<std::uint8_t>(raw[9]) << 8, 32 * 5 + 1);
  EXPECT_NE(raw.find("\xA1\xE3\xAA"), std::string::npos);  // "бук" in 866
  RCD h{};
  ASSERT_EQ(rcd_open(&h, nullptr, path("out.dbf").c_str(), nullptr, 1), 1);
  EXPECT_EQ(rcd_count(&h), 2);
  EXPECT_EQ(rcd_field_count(&h), 4);
  char t[64];
  double v = 0;
  // Records count from 1, so this is the second group. Its text is "Дуб", as spelled by the
  // group's first object.
  rcd_goto(&h, 2);
  rcd_get_text(&h, 0, t);
  EXPECT_STREQ(t, "Дуб");
  rcd_get(&h, 1, &v, 0);
  EXPECT_EQ(v, 2);
  rcd_get_text(&h, 2, t);
  EXPECT_STREQ(t, "ok");
  rcd_get(&h, 3, &v, 0);
  // MANY evaluates N, which is 2 here, and the logical column turns that into 1.
  EXPECT_EQ(v, 1.0);
  RCD_FIELD info;
  rcd_field_info(&h, 0, &info);
  EXPECT_STREQ(info.name, "MATERIAL");
  EXPECT_EQ(info.width, 12);
  rcd_close(&h);
}

// Each row's expressions see the row's object and position; after the run,
// and after a run that stops, nothing is current.
TEST_F(Reports, EachRowIsCurrentWhileItsCellsAreEvaluated) {
  // Static, so that the lambda below can use it without a capture; it outlives the test body and
  // is therefore cleared first.
  static std::vector<REP_ROW_STATE> seen;
  seen.clear();
  make_parts_report();
  add_row(&r_, REP_NUMBER, "ROW", "ROWPOS", 3);
  g_scene = {{{1, text("a")}}, {{1, text("b")}}, {{1, text("a")}}};
  const auto plain = app_seams.mac_eval_any_arg;
  // Answers ROWPOS from the current row state and records that state, passing other expressions to
  // the earlier evaluator. Tests thus see exactly what an expression would see during the run.
  app_seams.mac_eval_any_arg = [](const char* text, int* type, int* size, int* more) -> void* {
    if (std::strcmp(text, "ROWPOS") != 0) return plain_eval(text, type, size, more);
    seen.push_back(rep_row_state());
    *more = 0;
    *type = 5;
    *size = 8;
    auto* block = static_cast<double*>(VMalloc(8));
    *block = rep_row_state().position;
    return block;
  };
  // Has to be set before the run, because the MATERIAL, COUNT and NOTE columns share the report
  // with ROWPOS and their expressions still need the ordinary evaluator.
  plain_eval = plain;
  ASSERT_EQ(rep_select(&r_), 1);
  r_.stream = BFS{};
  ASSERT_EQ(bfs_open(&r_.stream, path("rows.dbf").c_str(), 0), 1);
  ASSERT_EQ(rep_run(&r_), 1);
  bfs_close(&r_.stream);
  // Three objects form two groups, and the expression is evaluated once for each output row.
  ASSERT_EQ(seen.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(seen[i].object, r_.results[i].object);
    EXPECT_EQ(seen[i].level, 1);
    EXPECT_EQ(seen[i].position, i + 1);
  }
  EXPECT_EQ(r_.results[0].object, &g_scene[0]);  // a group's first object
  EXPECT_EQ(rep_row_state().object, nullptr);
  EXPECT_EQ(rep_row_state().position, 0);

  // Text in a number column makes the second run fail partway, which shows that the current row is
  // cleared on that path too.
  add_row(&r_, REP_NUMBER, "BAD", "'text'", 5);
  r_.stream = BFS{};
  bfs_open(&r_.stream, path("stops.dbf").c_str(), 0);
  EXPECT_EQ(rep_run(&r_), 0);
  bfs_close(&r_.stream);
  EXPECT_EQ(rep_row_state().object, nullptr);
}

TEST_F(Reports, ValueOfTheWrongTypeStopsTheRun) {
  make_parts_report();
  add_row(&r_, REP_NUMBER, "BAD", "'text'", 5);
  g_scene = {{{1, text("a")}}};
  rep_select(&r_);
  r_.stream = BFS{};
  bfs_open(&r_.stream, path("bad.dbf").c_str(), 0);
  EXPECT_EQ(rep_run(&r_), 0);
  bfs_close(&r_.stream);
  // The mismatch is reported exactly once, with code 3, besides the zero result.
  ASSERT_EQ(g_errors.size(), 1u);
  EXPECT_EQ(g_errors[0].first, 3);
}

TEST_F(Reports, TextPagesEndLinesWithCrLfAndCutTrailingBlanks) {
  rep_page_put(&r_, 0, 2, 20, "Итого", REP_LEFT);
  rep_page_put_number(&r_, 0, 20, 12.5, 8, 2);
  rep_page_put(&r_, 2, 0, 10, "one two three four", REP_LEFT);
  rep_page_put(&r_, 5, 0, 10, "mid", REP_CENTRE);
  ASSERT_EQ(rep_page_output(&r_, path("page.txt").c_str()), 1);
  EXPECT_EQ(plat::read_file(path("page.txt")).value_or(""),
            "  Итого" + std::string(13, ' ') + "   12.50\r\n\r\none two\r\nthree four\r\n\r\n   mid\r\n");
}

}  // namespace
