// The description of engine-built objects: its lines as written, each line
// read back or refused, a description on a real object read in its three
// modes, and the part list collected from a tree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/text/resfield.h"
#include "furniture/tests/furn_fixture.h"
#include "furniture/tests/main_db_copy.h"
#include "furniture/tobj/tobj_descr.h"
#include "furniture/tobj/tobj_engine.h"
#include "furniture/tobj/tobj_state.h"
#include "platform/text/numfmt.h"
#include "scene/attr/attr_table.h"

namespace {

// Checks the text form of an object's parameters in both directions: rows are turned into a
// description and compared line by line, single lines are parsed back into typed cells, and whole
// descriptions are put on group objects, read again and collected into a part list. The nested
// Table supplies the parallel arrays that the writing calls take. The calculation stack, product
// code and part list live in engine globals, so a test parses a stack before it writes and clears
// state before it shows what a read restores. Refusals are judged by the messages gathered in
// lines(), which therefore have to be emptied before an exact comparison.
class TObjDescrTest : public furn_test::MainDbCopyOver<furn_test::FurnTest> {
 protected:
  void SetUp() override {
    MainDbCopyOver::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so without this check the
    // steps below would run on a half-built fixture.
    if (HasFatalFailure()) return;
    ASSERT_GT(blk_create(txt_load(5810), txt_load(5805), ATTR_LINES, 30, 255, 2, nullptr), 0);
    ASSERT_EQ(TObjEngineStartup(), 1);
    // Drops whatever the start reported, since tests compare lines() as a whole.
    lines().clear();
  }
  void TearDown() override {
    // The part list and the engine go before the base takes down the database copy that they were
    // started over.
    TObjClearPartList();
    TObjEngineRelease();
    MainDbCopyOver::TearDown();
  }

  // One parameter row of a table to write.
  struct Param {
    const char* name;
    int type;
    std::string value;
    int flags = 0;
    int std_type = 0;
    // Null means the row has no standard value; std_type and std_flags then stay 0.
    const char* std_value = nullptr;
    int std_flags = 0;
  };
  // The columns run in parallel, one entry per row in each. The cells belong to the table and are
  // freed here, while the names only point at the caller's literals.
  struct Table {
    std::vector<char*> names;
    std::vector<void*> values, std_values;
    std::vector<std::int32_t> types, flags, std_types, std_flags;
    explicit Table(const std::vector<Param>& rows) {
      for (const Param& p : rows) {
        names.push_back(const_cast<char*>(p.name));
        types.push_back(p.type);
        values.push_back(tobj_cell_new(p.type, p.value.c_str()));
        flags.push_back(p.flags);
        std_types.push_back(p.std_type);
        // A missing standard value still takes a null entry, so that index i means the same row in
        // every column.
        std_values.push_back(p.std_value ? tobj_cell_new(p.std_type, p.std_value) : nullptr);
        std_flags.push_back(p.std_flags);
      }
    }
    ~Table() {
      for (void* v : values) std::free(v);
      for (void* v : std_values) std::free(v);
    }
    int count() const { return static_cast<int>(names.size()); }
  };
  // The description's lines, or {"<refused>"}.
  static std::vector<std::string> written(const std::vector<Param>& rows, const double* position = nullptr,
                                          const double* direction = nullptr, double angle = 0) {
    Table t(rows);
    std::string bytes;
    // The product code 100 and the article are fixed here, so every head line that the tests
    // expect begins with ";TObj;100;ШК600". The second head line is taken from the current
    // calculation stack, not from an argument.
    if (!tobj_description_bytes(&bytes, 100, "ШК600", t.count(), t.names.data(), t.values.data(), t.types.data(),
                                t.flags.data(), position, direction, angle, nullptr, t.std_types.data(),
                                t.std_values.data(), t.std_flags.data()))
      return {"<refused>"};
    EXPECT_EQ(bytes.front(), '\x01');
    EXPECT_EQ(bytes.back(), '\x01');
    std::vector<std::string> out;
    // Walks the zero-terminated lines between the two \x01 marks. For "\x01", "a\0", "b\0", "\x01"
    // the size is 6: at goes 1, 3, 5, and 5 + 1 < 6 ends the loop before the closing mark is taken
    // for a line.
    for (std::size_t at = 1; at + 1 < bytes.size(); at = bytes.find('\0', at) + 1) out.push_back(bytes.c_str() + at);
    return out;
  }
  // A line read back as "type name=value flags [std_type std_value std_flags]", or "<fail>".
  static std::string read_line(const std::string& line) {
    // The terminator is made part of the string itself, so that the position after parsing can be
    // compared with the string's full size.
    const std::string bytes = line + '\0';
    const char* p = bytes.c_str();
    std::int32_t type = 0, flags = 0, std_type = 0, std_flags = 0;
    char* name = nullptr;
    void* value = nullptr;
    void* std_value = nullptr;
    if (!TObjParseParamLine(&p, &type, 0, &name, &value, &flags, &std_type, &std_value, &std_flags))
      return "<fail>";
    // A parsed line leaves the pointer just past its terminator, which is where the next line of a
    // description begins.
    EXPECT_EQ(p, bytes.c_str() + bytes.size());
    std::string out = std::to_string(type) + " " + name + "=" + tobj_cell_text(type, value) + " " +
                      std::to_string(flags);
    // The standard triple is shown only when a standard value came back, so a line without one
    // ends after its flags.
    if (std_value) out += " " + std::to_string(std_type) + " " + tobj_cell_text(std_type, std_value) + " " +
                          std::to_string(std_flags);
    // The name and both cells are handed over by the parser, and the caller frees them.
    std::free(name);
    std::free(value);
    std::free(std_value);
    return out;
  }
};

TEST_F(TObjDescrTest, LinesAsWritten) {
  // Sets the stack that the writer puts into the second head line; the same text has to come out
  // again.
  ASSERT_EQ(TObjParseCalcStack("100;101,1(2)"), 1);
  const std::string head[] = {";TObj;100;ШК600", "100;101,1(2)"};
  struct Case {
    std::vector<Param> rows;
    std::vector<std::string> lines;  // after the head
  };
  // Numbers go out bare and shortened, 16.0004 as 16. Texts of types 4, 5 and 6 go out in quotes,
  // with quotes inside them left as they are. Flags become letters, LOCAL with PUBLIC giving LP,
  // and a standard value adds its type, its value and, if it has flags, their letters.
  const Case cases[] = {
      {{{"W", 1, "600"}}, {"1;W=600"}},
      {{{"W", 1, "600", TOBJ_FLAG_LOCAL | TOBJ_FLAG_PUBLIC}}, {"1;W=600;LP"}},
      {{{"T", 1, "16.0004"}, {"Decor", 4, "Дуб; \"светлый\""}}, {"1;T=16", "4;Decor=\"Дуб; \"светлый\"\""}},
      {{{"Decor", 6, "\"a\"+b\""}}, {"6;Decor=\"\"a\"+b\"\""}},  // a quote at the end reads back
      // An empty flags field keeps its place before the standard triple.
      {{{"W", 1, "650", 0, 1, "600"}}, {"1;W=650;;1;600"}},
      {{{"W", 1, "650", TOBJ_FLAG_SET, 1, "600", TOBJ_FLAG_ARTICLE}}, {"1;W=650;S;1;600;A"}},
      {{{"Decor", 5, "Дуб", TOBJ_FLAG_DEFAULT, 5, "Бук"}}, {"5;Decor=\"Дуб\";D;5;\"Бук\""}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> want(std::begin(head), std::end(head));
    want.insert(want.end(), c.lines.begin(), c.lines.end());
    if (c.lines[0] == "<refused>") want = c.lines;
    EXPECT_EQ(written(c.rows), want) << c.lines[0];
  }
  // Inside a quoted text a quote followed by a semicolon looks like the end of the value, so "Дуб
  // \"; Бук" would be cut after the first word. A semicolon or a quote alone does no harm, as the
  // cases above show.
  lines().clear();
  // A text that would not read back is refused, naming the parameter.
  EXPECT_EQ(written({{"Decor", 4, "Дуб \"; Бук"}}), std::vector<std::string>{"<refused>"});
  EXPECT_EQ(lines(), std::vector<std::string>{plat::c_format(txt_res_field(5816, 4), "Decor")});
}

TEST_F(TObjDescrTest, StandardPlacementLinesOnlyWhenTheyMatter) {
  const std::vector<Param> rows = {{"W", 1, "600"}, {"_PosX", 1, "5"}};
  // The position zero, the direction (0, 1, 0) and the angle 0 are the placement that needs no
  // lines.
  const double zero[3] = {0, 0, 0}, up[3] = {0, 1, 0}, moved[3] = {250, 0, -10}, turned[3] = {1, 0, 0};
  // The _PosX row of the table is left out as well: once a position is passed, placement comes
  // from the arguments and not from rows of that name. The two head lines are skipped in the
  // comparison.
  std::vector<std::string> l = written(rows, zero, up, 0);
  EXPECT_EQ(std::vector<std::string>(l.begin() + 2, l.end()), std::vector<std::string>{"1;W=600"});
  // Coordinates are judged one by one, so the zero Y is missing while X and Z are written. The
  // direction is written whole: it differs from (0, 1, 0), so its zero components appear too.
  l = written(rows, moved, turned, 90);
  EXPECT_EQ(std::vector<std::string>(l.begin() + 2, l.end()),
            (std::vector<std::string>{"1;W=600", "1;_PosX=250", "1;_PosZ=-10", "1;_DirX=1", "1;_DirY=0", "1;_DirZ=0",
                                      "1;_Angle=90"}));
  // Without a position the standard names are ordinary rows.
  l = written(rows);
  EXPECT_EQ(l.back(), "1;_PosX=5");
}

TEST_F(TObjDescrTest, LinesReadBackOrAreRefused) {
  struct Case {
    const char* line;
    std::string read;  // or the message after the prefix
  };
  const std::string prefix = txt_load(5811);
  // Flag letters add up to one number: L is 1, A is 2, S is 4, P is 16 and D is 32, so LP reads as
  // 17, and a small a counts as A. A missing separator gives the same message after the main type
  // (1W=600) as after the standard type (1600). An unknown type is reported together with the
  // parameter's name.
  const Case cases[] = {
      {"1;W=600", "1 W=600 0"},
      {"1;W=600;LP", "1 W=600 17"},
      {"1;W=650;;1;600", "1 W=650 0 1 600 0"},
      {"1;W=650;S;1;600;a", "1 W=650 4 1 600 2"},
      {"4;Decor=\"Дуб; \"светлый\"\";L", "4 Decor=Дуб; \"светлый\" 1"},
      {"5;Decor=\"Дуб\";D;5;\"Бук\"", "5 Decor=Дуб 32 5 Бук 0"},
      {"3;Kromka=1", "3 Kromka=1 0"},
      {"1W=600", prefix + txt_load(5812)},
      {"1;W=650;;1600", prefix + txt_load(5812)},
      {"1;=600", prefix + txt_load(5813)},
      {"1;W600", prefix + txt_load(5813)},
      {"1;W=", prefix + plat::c_format(txt_load(5814), "W")},
      {"1;W=60x", plat::c_format(txt_load(5815), "W")},
      {"4;C=abc", plat::c_format(txt_res_field(5816, 3), "C")},
      {"4;C=\"abc", plat::c_format(txt_res_field(5816, 1), "C")},
      {"1;W=600;LPx", prefix + plat::c_format(txt_res_field(5816, 0), "x")},
      {"12;W=1", plat::c_format(txt_load(5806), 12) + ": W"},
  };
  for (const Case& c : cases) {
    lines().clear();
    const std::string got = read_line(c.line);
    if (got == "<fail>") {
      // A refused line reports exactly one message, and an accepted one reports none.
      ASSERT_EQ(lines().size(), 1u) << c.line;
      EXPECT_EQ(lines()[0], c.read) << c.line;
    } else {
      EXPECT_EQ(got, c.read) << c.line;
      EXPECT_TRUE(lines().empty()) << c.line;
    }
  }
  // Without a standard triple wanted, the rest of the line is passed over.
  const std::string bytes = std::string("1;W=650;;1;600") + '\0' + "1;H=720" + '\0';
  const char* p = bytes.c_str();
  std::int32_t type = 0, flags = 0;
  char* name = nullptr;
  void* value = nullptr;
  // With 1 as the third argument the value comes back as text instead of a typed cell, so "650"
  // can be compared as a string.
  ASSERT_EQ(TObjParseParamLine(&p, &type, 1, &name, &value, &flags, nullptr, nullptr, nullptr), 1);
  EXPECT_STREQ(static_cast<char*>(value), "650");  // the text as written
  // The pointer passes the unread triple and its terminator, so the next call can start at H
  // directly.
  EXPECT_STREQ(p, "1;H=720");
  std::free(name);
  std::free(value);
}

TEST_F(TObjDescrTest, AnObjectsDescriptionReadInItsModes) {
  ENT_HEADER* group = composite(OT_GROUP);
  ASSERT_EQ(TObjParseCalcStack("100"), 1);
  {
    Table t({{"W", 1, "650", TOBJ_FLAG_LOCAL, 1, "600"}, {"Decor", 5, "Дуб"}});
    ASSERT_EQ(TObjWriteDescription(group, 100, "ШК600", t.count(), t.names.data(), t.values.data(), t.types.data(),
                                   t.flags.data(), nullptr, nullptr, 0, nullptr, t.std_types.data(),
                                   t.std_values.data(), t.std_flags.data()),
              1);
  }
  // Stack and product code are wiped so that mode 0 can be seen to restore them from the object.
  // Mode 1 answers 0 while they are empty and 1 after mode 0 has filled them.
  TObjClearCalcStack();
  tobj_state->product_code = 0;
  EXPECT_EQ(TObjReadObjectInfo(group, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr),
            0);
  ASSERT_EQ(TObjReadObjectInfo(group, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr),
            1);
  EXPECT_EQ(tobj_state->product_code, 100);
  ASSERT_NE(tobj_state->stack, nullptr);
  EXPECT_EQ(tobj_state->stack->code, 100);
  EXPECT_EQ(TObjReadObjectInfo(group, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr),
            1);

  int count = 0;
  char** names = nullptr;
  char** prompts = nullptr;
  std::int32_t *types = nullptr, *flags = nullptr, *std_types = nullptr, *std_flags = nullptr;
  void** values = nullptr;
  void** std_values = nullptr;
  // Mode 2 allocates the columns and their cells and hands them to the caller.
  ASSERT_EQ(TObjReadObjectInfo(group, 2, &count, &names, &prompts, &types, &values, &flags, &std_types, &std_values,
                               &std_flags),
            1);
  EXPECT_STREQ(tobj_state->product_name, "Cabinet");
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(names[0], "W");
  EXPECT_EQ(*static_cast<double*>(values[0]), 650);
  EXPECT_EQ(flags[0], TOBJ_FLAG_LOCAL);
  EXPECT_EQ(*static_cast<double*>(std_values[0]), 600);
  EXPECT_STREQ(static_cast<char*>(values[1]), "Дуб");
  EXPECT_EQ(std_values[1], nullptr);
  // A parameter without a prompt gets an empty string, not null.
  EXPECT_STREQ(prompts[1], "");
  // Every cell is its own allocation, so the cells go first; the arrays that lead to them are
  // freed after this loop.
  for (int i = 0; i < count; ++i) {
    std::free(names[i]);
    std::free(prompts[i]);
    std::free(values[i]);
    std::free(std_values[i]);
  }
  for (void* a : {static_cast<void*>(names), static_cast<void*>(prompts), static_cast<void*>(types),
                  static_cast<void*>(values), static_cast<void*>(flags), static_cast<void*>(std_types),
                  static_cast<void*>(std_values), static_cast<void*>(std_flags)})
    std::free(a);
  EXPECT_TRUE(lines().empty());

  // An object without a description says so in mode 2 only.
  ENT_HEADER* bare = composite(OT_GROUP);
  EXPECT_EQ(TObjReadObjectInfo(bare, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr),
            0);
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(TObjReadObjectInfo(bare, 2, &count, &names, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr),
            0);
  EXPECT_EQ(lines(), std::vector<std::string>{txt_load(5821)});
  obj_destroy(group, nullptr);
  obj_destroy(bare, nullptr);
}

TEST_F(TObjDescrTest, HeadsWithAndWithoutTheKey) {
  struct Case {
    std::string bytes;
    int error;
    std::string key, article, stack;
    std::int32_t product;
  };
  // The lengths are given because the texts contain zero bytes. The literals are split where a
  // digit follows an escape: "\0100" would be read as an octal escape and "\x01102" as one long
  // hexadecimal one. Without a key the head counts as TObj. Error 1 is a wrong first byte, 2 a
  // missing stack line, 3 a product code that is absent or not a number.
  const Case cases[] = {
      {std::string("\x01;TObj;100;ШК600\0" "100\0\x01", 22), 0, "TObj", "ШК600", "100", 100},
      {std::string("\x01" "102\0" "100;102,4(1)\0\x01", 19), 0, "TObj", "", "100;102,4(1)", 102},
      {std::string("\x01;Lib;7\0" "7\0" "1;W=1\0\x01", 17), 0, "Lib", "", "7", 7},
      {std::string("X;TObj;1\0" "1\0\x01", 12), 1, "", "", "", 0},
      {std::string("\x01;TObj;1\0\x01", 11), 2, "", "", "", 0},
      {std::string("\x01;TObj\0" "1\0\x01", 10), 3, "", "", "", 0},
      {std::string("\x01;TObj;x1\0" "1\0\x01", 13), 3, "", "", "", 0},
  };
  for (const Case& c : cases) {
    TObjDescrHead head;
    // Starting from -1 shows that a successful parse writes 0 itself.
    int error = -1;
    const int ok = tobj_descr_parse_head(c.bytes.c_str(), &head, &error);
    EXPECT_EQ(error, c.error) << c.bytes;
    EXPECT_EQ(ok, c.error == 0 ? 1 : 0);
    if (!ok) continue;
    EXPECT_EQ(head.key, c.key);
    EXPECT_EQ(head.article, c.article);
    EXPECT_EQ(head.stack, c.stack);
    EXPECT_EQ(head.product, c.product);
  }
}

TEST_F(TObjDescrTest, PartsCollectedFromATree) {
  ENT_HEADER* top = composite(OT_GROUP);
  ENT_HEADER* side = add(top, composite(OT_GROUP));
  // A plain line without a description, which the walk has to pass over without failing.
  add(top, line({0, 0, 0}, {1, 0, 0}));
  // The stack is parsed anew for each object because the description takes it from the engine's
  // state; it later becomes the owner text of the parts.
  auto describe = [](ENT_HEADER* e, const char* stack, const std::vector<Param>& rows) {
    ASSERT_EQ(TObjParseCalcStack(stack), 1);
    Table t(rows);
    ASSERT_EQ(TObjWriteDescription(e, 100, "", t.count(), t.names.data(), t.values.data(), t.types.data(),
                                   t.flags.data(), nullptr, nullptr, 0, nullptr, t.std_types.data(),
                                   t.std_values.data(), t.std_flags.data()),
              1);
  };
  describe(top, "100", {{"W", 1, "650", TOBJ_FLAG_LOCAL, 1, "600"}, {"H", 1, "720", TOBJ_FLAG_DEFAULT}});
  describe(side, "100;101,1(1)", {{"Decor", 5, "Дуб", TOBJ_FLAG_SET}});
  ASSERT_EQ(TObjCollectParts(top), 1);
  ASSERT_EQ(tobj_part_list.count, 2);  // H has no source
  // Each part is owned by the stack text of its object, and its value stays as written, so Decor
  // keeps its quotes. Flags 1 and 4 are LOCAL and SET.
  std::vector<std::string> items;
  for (int i = 0; i < tobj_part_list.count; ++i) {
    const auto* p = static_cast<const TObjPartItem*>(barr_at(&tobj_part_list, i));
    items.push_back(std::string(p->owner) + " " + p->name + "=" + p->value + " " + std::to_string(p->flags) + " " +
                    (p->std_value ? p->std_value : "-"));
  }
  EXPECT_EQ(items, (std::vector<std::string>{"100 W=650 1 600", "100;101,1(1) Decor=\"Дуб\" 4 -"}));

  // A line that does not read stops the walk.
  std::string bad = std::string("\x01;TObj;100\0" "100\0" "1;W=\0\x01", 21);
  // The bytes are set directly on the nested object: "1;W=" has no value, which the line parser
  // refuses. The top object still reads well, yet the whole collection answers 0.
  ASSERT_TRUE(obj_set_attr(tobj_descr_definition(), side, bad.data()));
  EXPECT_EQ(TObjCollectParts(top), 0);
  obj_destroy(top, nullptr);
}

}  // namespace

namespace {

TEST_F(TObjDescrTest, TheEngineDefinesTheTextsItsObjectsCarry) {
  // The module's own definitions stay; the missing one is made.
  const std::int32_t stand = blk_find_by_name("Stand");
  ASSERT_GT(stand, 0);
  ATTR_DEF def{};
  blk_get(stand, &def);
  EXPECT_EQ(def.type, ATTR_TEXT);
  EXPECT_EQ(blk_find_by_name("Article"), furn_attrs[FA_Article]);
  const std::int32_t before = blk_find_by_name("Stand");
  // A second start has to find the existing definition and keep its number, not create another one
  // of the same name.
  TObjEngineRelease();
  ASSERT_EQ(TObjEngineStartup(), 1);
  EXPECT_EQ(blk_find_by_name("Stand"), before);
}

}  // namespace
