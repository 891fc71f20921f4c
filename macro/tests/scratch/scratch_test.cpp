// Scratch variables through the macro built-ins and the store: numbering of
// sets, the name rules, substitution groups, deleting, the text list and the
// scratch file, attributes of objects and of the scene, and "calcvarscr".
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "macro/scratch/scratch.h"
#include "macro/scratch/scratch_builtins.h"
#include "macro/tests/macro_scene_env.h"
#include "platform/libraries/boundary.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_seams.h"

namespace {

using macro_test::said;
using macro_test::value_text;

// A language text used as a format, as the store shows it.
template <typename... A>
std::string formatted(int id, A... args) {
  // The format is fetched at run time, so nothing checks the arguments against its conversions:
  // strings must come as char pointers, and the types must match the text with that id. Anything
  // beyond 511 characters is cut.
  char text[512];
  std::snprintf(text, sizeof text, txt_load(id), args...);
  return text;
}

class ScratchTest : public macro_test::MacroSceneTest {
 protected:
  // A failed ASSERT in the base SetUp leaves only that function, so the failure has to be asked
  // for before anything is installed on top. The scratch built-ins and the attribute stores are
  // needed by different tests, but are set up for each one.
  void SetUp() override {
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    mac_scratch_builtins_install();
    mac_scratch_set_handlers();
    blk_create_stores();
    attr_seams_install();
  }
  // GoogleTest runs TearDown even after a fatal failure in SetUp, so these calls must also cope
  // with nothing having been installed. The base environment goes last because the rest was set up
  // on top of it.
  void TearDown() override {
    scratch_free_all();
    attr_seams_remove();
    blk_free_stores();
    MacroSceneTest::TearDown();
  }
  // Runs the lines as a macro's statements and expressions.
  static std::vector<std::string> run(const std::vector<std::string>& lines) {
    // The lines share one interpreter, so a variable assigned by one line, such as s or n, serves
    // the lines after it. An assignment answers with the assigned value, which is why a line like
    // s=initscratch() yields the set's number.
    std::vector<std::string> out;
    for (const std::string& l : lines) out.push_back(value_text(l));
    return out;
  }
  ordel_test::TempFolder dir_{"scratch"};
  std::string path(const char* name) const { return (dir_.path() / name).string(); }
};

// With sets 1 and 2, removing 2 leaves 1 as the largest, so the next set is 2 again. Removing 1
// then leaves 2 as the largest, so the next is 3 and the gap at 1 is not filled. Removing the
// unknown set 7 answers 0 and shows a message.
TEST_F(ScratchTest, NewSetsTakeOneMoreThanTheLargestId) {
  EXPECT_EQ(run({"initscratch()", "initscratch()", "termscratch(2)", "initscratch()", "termscratch(1)",
                 "initscratch()", "termscratch(7)"}),
            (std::vector<std::string>{"1", "2", "1", "2", "1", "3", "0"}));
  EXPECT_EQ(shown(), std::vector<std::string>{formatted(5802, 7)});
  EXPECT_EQ(run({"termscratch(2)", "termscratch(3)"}), (std::vector<std::string>{"1", "1"}));
  EXPECT_EQ(scratch_store_get(), nullptr);  // the last set takes the store with it
  // With no set left the numbering starts over, so a number kept from before may come to mean
  // another set.
  EXPECT_EQ(value_text("initscratch()"), "1");
}

// Group and variable names are compared without regard to case: w and W are one variable, so the
// second call replaces the number 600 by a text and the count stays 1. A count for an unknown
// group or set is -1, which keeps it apart from 0 for an empty result.
TEST_F(ScratchTest, AVariableChangesKindInPlaceAndMakesItsGroupOrdinary) {
  EXPECT_EQ(run({"s=initscratch()", "addscratch(s,\"Размеры\",\"w\",600)", "addscratch(s,\"Размеры\",\"W\",\"широкий\")",
                 "cntgroupscr(s)", "cntsubstscr(s)", "cntvarscr(s,\"РАЗМЕРЫ\")",
                 "getscratch(s,\"размеры\",\"w\",v,r)", "v", "cntvarscr(s,\"нет\")", "cntgroupscr(9)"}),
            (std::vector<std::string>{"1", "1", "1", "1", "0", "1", "1", "широкий", "-1", "-1"}));
  EXPECT_TRUE(shown().empty());  // the counts ask quietly
}

TEST_F(ScratchTest, NamesAreCheckedBeforeTheSetIsLookedUp) {
  const std::string cyrillic12 = "абвгдеёжзийк";
  // The table sits on both sides of the limits: a variable name may have 12 characters but not 13,
  // a group name 32 but not 33. A variable name may start with a letter, $ or _ but not a digit; a
  // group name may not contain = or ;, which are separators in the scratch file.
  const struct {
    std::string group, name;
    const char* answer;
    std::string message;
  } cases[] = {
      {"g", "abcdefghijklm", "0", formatted(5921, "abcdefghijklm")},
      {"g", "1a", "0", formatted(5923, "1a")},
      {"g", "a-b", "0", formatted(5922, "a-b", "-")},
      {"g", "", "0", formatted(5921, "")},
      {std::string(33, 'g'), "a", "0", formatted(5919, std::string(33, 'g').c_str())},
      {"a=b", "a", "0", formatted(5920, "a=b")},
      {"g;h", "a", "0", formatted(5920, "g;h")},
      {"g", "$a_1", "1", ""},
      {"g", "_", "1", ""},
      {std::string(32, 'g'), "Ё" + cyrillic12.substr(1), "1", ""},
  };
  // Set 1 must exist for the accepted names, which are really stored.
  ASSERT_EQ(scratch_init(), 1);
  for (const auto& c : cases) {
    // Set 9 does not exist: a refused name says only why the name is wrong.
    const int set = *c.answer == '1' ? 1 : 9;
    EXPECT_EQ(value_text("addscratch(" + std::to_string(set) + ",\"" + c.group + "\",\"" + c.name + "\",1)"), c.answer)
        << c.group << " / " << c.name;
    // shown() hands over the messages gathered since its last call, so it is called for accepted
    // names too; otherwise a stray message would be blamed on the next case.
    const std::vector<std::string> messages = shown();
    EXPECT_EQ(messages, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message})
        << c.name;
  }
}

TEST_F(ScratchTest, ASubstitutionGroupHoldsTheValuesAReferenceMayTake) {
  // A number in place of the variable name creates a substitution group, 0 for texts and 1 for
  // numbers. The fifth argument names the group that limits the value. BLUE passes because texts
  // are matched without regard to case, yet value and reference are kept as they were typed.
  EXPECT_EQ(run({"s=initscratch()", "addscratch(s,\"Цвета\",0)", "addscratch(s,\"Цвета\",\"a\",\"red\")",
                 "addscratch(s,\"Цвета\",\"b\",\"blue\")", "addscratch(s,\"Дверь\",\"c\",\"BLUE\",\"цвета\")",
                 "getscratch(s,\"Дверь\",\"c\",v,r)", "v+\"/\"+r"}),
            (std::vector<std::string>{"1", "1", "1", "1", "1", "1", "BLUE/цвета"}));
  EXPECT_TRUE(shown().empty());
  // The refusals in order: a value not in the group, a number where texts are held (by reference,
  // then directly), a reference from within a substitution group, a reference to an ordinary
  // group, one to no group, a group name already used, and deleting a group still referred to. The
  // last two rows depend on each other: once c is gone, the group can be deleted.
  const struct {
    const char* expression;
    const char* answer;
    std::string message;
  } cases[] = {
      {"addscratch(s,\"Дверь\",\"c\",\"green\",\"Цвета\")", "0", formatted(5917, "Цвета", "green")},
      {"addscratch(s,\"Дверь\",\"c\",2,\"Цвета\")", "0", said(5914)},
      {"addscratch(s,\"Цвета\",\"d\",2)", "0", said(5914)},
      {"addscratch(s,\"Цвета\",\"d\",\"x\",\"Цвета\")", "0", said(5915)},
      {"addscratch(s,\"Дверь\",\"e\",\"x\",\"Дверь\")", "0", said(5916, "Дверь")},
      {"addscratch(s,\"Дверь\",\"e\",\"x\",\"Нет\")", "0", formatted(5803, 1, "Нет")},
      {"addscratch(s,\"ЦВЕТА\",1)", "0", said(5913, "ЦВЕТА")},
      {"delscratch(s,\"Цвета\")", "0", said(5918, "Цвета")},
      {"delscratch(s,\"Дверь\",\"c\")", "1", ""},
      {"delscratch(s,\"Цвета\")", "1", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(value_text(c.expression), c.answer) << c.expression;
    EXPECT_EQ(shown(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message})
        << c.expression;
  }
  // A number group: exact values; deleting the last value takes the group
  // even while a variable still names it.
  EXPECT_EQ(run({"addscratch(s,\"Шаги\",1)", "addscratch(s,\"Шаги\",\"a\",16)", "addscratch(s,\"Д\",\"x\",16,\"Шаги\")",
                 "addscratch(s,\"Д\",\"y\",16.0001,\"Шаги\")", "delscratch(s,\"Шаги\",\"a\")", "cntsubstscr(s)"}),
            (std::vector<std::string>{"1", "1", "1", "0", "1", "0"}));
  // The refused value was 16.0001. The message shows it shortened to 16, although the comparison
  // used the full number.
  EXPECT_EQ(shown(), std::vector<std::string>{formatted(5917, "Шаги", "16")});
}

// Deleting the only variable removes its group as well, but the set remains with 0 groups. Saving
// such a set is refused before a file appears.
TEST_F(ScratchTest, AnEmptiedSetStaysAndCannotBeWritten) {
  EXPECT_EQ(run({"s=initscratch()", "addscratch(s,\"g\",\"a\",1)", "delscratch(s,\"g\",\"a\")", "cntgroupscr(s)",
                 "scrtchtofile(s,\"" + path("e.scr") + "\")"}),
            (std::vector<std::string>{"1", "1", "1", "0", "0"}));
  EXPECT_EQ(shown(), std::vector<std::string>{formatted(5863, 1)});
  EXPECT_FALSE(std::filesystem::exists(path("e.scr")));
}

TEST_F(ScratchTest, WrongArgumentsEndTheCallWithTheInterpretersError) {
  ASSERT_EQ(scratch_init(), 1);
  // The third argument decides the form of addscratch: after a number nothing more may follow,
  // while a name needs a value and takes at most one reference. The object argument of
  // writescratch and readscratch may not be a text. The reported name belongs to the handler's
  // error, so delscratch answers as AddScratch.
  const struct {
    const char* expression;
    int code;
    const char* name;
  } cases[] = {
      {"delscratch(1,\"g\",\"a\",\"b\")", MAC_ERR_TOO_MANY_ARGS, "AddScratch"},
      {"addscratch(1,\"g\",2,3)", MAC_ERR_TOO_MANY_ARGS, "AddScratch"},
      {"addscratch(1,\"g\",\"a\")", MAC_ERR_ARG_COUNT, "AddScratch"},
      {"addscratch(1,\"g\",\"a\",1,\"r\",2)", MAC_ERR_ARG_COUNT, "AddScratch"},
      {"writescratch(1,\"p\",\"x\")", MAC_ERR_TYPE, "WriteScratch"},
      {"readscratch(\"p\",\"x\")", MAC_ERR_TYPE, "ReadScratch"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(value_text(c.expression), "<error " + std::to_string(c.code) + ">") << c.expression;
    EXPECT_STREQ(app_state.mac_error_detail, c.name) << c.expression;
  }
  EXPECT_EQ(value_text("addscratch(1,\"g\",\"a\",1,\"\")"), "1");  // an empty reference is none
}

TEST_F(ScratchTest, NamesGoIntoAnArrayAsFarAsItReaches) {
  EXPECT_EQ(run({"s=initscratch()", "addscratch(s,\"one\",\"a\",1)", "addscratch(s,\"two\",\"b\",1)",
                 "addscratch(s,\"S\",1)", "addscratch(s,\"three\",\"c\",1)", "addscratch(s,\"three\",\"d\",1)"}),
            (std::vector<std::string>(6, "1")));
  // The arrays must be defined before the calls that fill them. The two-element one is too short
  // for the three ordinary groups, the five-element one has room to spare.
  ASSERT_TRUE(mac_define_array("n2", 2, 0));
  ASSERT_TRUE(mac_define_array("n5", 5, 0));
  // namegroupscr answers 3, the full number of groups, although only "one" and "two" fit. The
  // substitution group S is left out there and listed by namesubstscr instead. Names come in the
  // order of creation.
  EXPECT_EQ(run({"namegroupscr(s,n2)", "n2[1]+n2[2]", "namesubstscr(s,n5)", "n5[1]", "namevarscr(s,\"three\",n5)",
                 "n5[1]+n5[2]"}),
            (std::vector<std::string>{"3", "onetwo", "1", "S", "2", "cd"}));
  EXPECT_EQ(shown().size(), 1u);  // the interpreter's word on element 3
  EXPECT_EQ(value_text("namevarscr(s,\"нет\",n5)"), "<error 0>");
  EXPECT_EQ(shown(), std::vector<std::string>{formatted(5803, 1, "нет")});
}

TEST_F(ScratchTest, AScratchFileCarriesTheSetIntoANewOne) {
  const std::string file = path("a.scr");
  // The set has one group of each sort: texts, numbers and ordinary. The value 0.12345 is there to
  // show the loss on the way through the file, which keeps three decimals: it comes back as 0.123.
  EXPECT_EQ(run({"s=initscratch()", "addscratch(s,\"Цвета\",0)", "addscratch(s,\"Цвета\",\"a\",\"red\")",
                 "addscratch(s,\"Шаги\",1)", "addscratch(s,\"Шаги\",\"a\",0.5)", "addscratch(s,\"Дверь\",\"x\",0.12345)"}),
            (std::vector<std::string>(6, "1")));
  // A text holding double quotes (macro strings cannot).
  ASSERT_TRUE(scratch_set_variable(1, "Дверь", "t", SCRATCH_TEXT, 0, "say \"hi\"", ""));
  EXPECT_EQ(run({"addscratch(s,\"Дверь\",\"c\",\"RED\",\"Цвета\")", "scrtchtofile(s,\"" + file + "\")",
                 "n=filetoscrtch(\"" + file + "\")", "cntsubstscr(n)", "cntgroupscr(n)", "cntvarscr(n,\"Шаги\")",
                 "getscratch(n,\"Дверь\",\"x\",v,r)", "v", "getscratch(n,\"дверь\",\"t\",v,r)", "v",
                 "getscratch(n,\"Дверь\",\"c\",v,r)", "r"}),
            (std::vector<std::string>{"1", "1", "2", "2", "1", "1", "1", "0.123", "1", "say \"hi\"", "1", "Цвета"}));
  EXPECT_TRUE(shown().empty());
  // The file: its length, then 0x01, the header, the lines, 0x01.
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The first two fields of text 5851 are the words that mark a substitution group as one of texts
  // or of numbers in its heading line.
  const std::string texts = txt_res_field(5851, 0), numbers = txt_res_field(5851, 1);
  // Each line ends in a zero byte, added as a char because a zero inside a literal would end it. A
  // heading is the group's name, with a semicolon and the kind for substitution groups; a variable
  // is name=value, with a semicolon and the group it refers to. Quotes inside a text are written
  // as they are.
  const std::string list = std::string("\x01") + txt_load(5864) + '\0' + "Цвета;" + texts + '\0' +
                           "a=\"red\"" + '\0' + "Шаги;" + numbers + '\0' + "a=0.5" + '\0' +
                           "Дверь" + '\0' + "x=0.123" + '\0' + "t=\"say \"hi\"\"" + '\0' + "c=\"RED\";Цвета" + '\0' +
                           "\x01";
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ(bytes.substr(4), list);
  // The length is stored low byte first and does not count its own four bytes. The list is far
  // below 65536 bytes, so the two low bytes are enough; the casts keep a byte above 127 from
  // turning negative.
  EXPECT_EQ(static_cast<std::size_t>(static_cast<unsigned char>(bytes[0]) | static_cast<unsigned char>(bytes[1]) << 8),
            list.size());
}

TEST_F(ScratchTest, AReferenceToALaterSubstitutionGroupReadsBack) {
  // A is created before S, but the reader refuses a reference to a group it has not met yet. The
  // copy can only succeed if S is written ahead of A, whatever the order of creation.
  const std::int32_t set = scratch_init();
  ASSERT_TRUE(scratch_set_variable(set, "A", "x", SCRATCH_NUMBER, 1, "", ""));
  ASSERT_TRUE(scratch_add_subst_group(set, "S", SCRATCH_NUMBER));
  ASSERT_TRUE(scratch_set_variable(set, "S", "v", SCRATCH_NUMBER, 2, "", ""));
  ASSERT_TRUE(scratch_set_variable(set, "A", "y", SCRATCH_NUMBER, 2, "", "S"));
  void* block = nullptr;
  std::int32_t length = 0;
  ASSERT_EQ(scratch_serialize(set, &block, &length), 1);
  const std::int32_t copy = scratch_deserialize(block, length);
  // The block belongs to the caller once scratch_serialize has returned it, and it is released
  // only after the copy has been read from it.
  VFree(block);
  const std::vector<std::string> messages = shown();
  ASSERT_GT(copy, set) << (messages.empty() ? "" : messages.back());
  int type = 0;
  double number = 0;
  std::string text, reference;
  ASSERT_EQ(scratch_read_variable(copy, "A", "y", &type, &number, &text, &reference), 1);
  EXPECT_EQ(number, 2);
  EXPECT_EQ(reference, "S");
  EXPECT_EQ(scratch_count_groups(copy, 1), 1);
  EXPECT_EQ(scratch_count_variables(copy, "A"), 2);
}

TEST_F(ScratchTest, AFailedSaveKeepsTheOldFile) {
  const std::string file = path("kept.scr");
  const std::int32_t set = scratch_init();
  ASSERT_TRUE(scratch_set_variable(set, "g", "a", SCRATCH_NUMBER, 1, "", ""));
  ASSERT_EQ(scratch_save_file(set, file.c_str()), 1);
  const std::string before = ordel_test::file_bytes(file);
  // The second variable makes the set differ from the file, so an overwritten file could not pass
  // for the old one.
  ASSERT_TRUE(scratch_set_variable(set, "g", "b", SCRATCH_NUMBER, 2, "", ""));
  // The armed fault makes the write fail. It is cleared right after the save so that it cannot
  // reach later file work.
  plat::fault_arm("scene.write", E_FAIL);
  EXPECT_EQ(scratch_save_file(set, file.c_str()), 0);
  plat::fault_clear();
  EXPECT_FALSE(shown().empty());
  EXPECT_EQ(ordel_test::file_bytes(file), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);  // no new file left
}

TEST_F(ScratchTest, AFileWhoseLengthDoesNotFitIsRefused) {
  const std::string list = std::string("\x01") + txt_load(5864) + '\0' + "g" + '\0' + "a=1" + '\0' + "\x01";
  // The length is passed apart from the body so that the two can disagree; it goes out low byte
  // first, whatever the machine's own order.
  const auto write = [&](const char* name, std::uint32_t n, const std::string& body) {
    std::ofstream out(path(name), std::ios::binary);
    const char head[4] = {static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                          static_cast<char>(n >> 24)};
    out.write(head, 4);
    out << body;
  };
  const auto n = static_cast<std::uint32_t>(list.size());
  // In "short" the length is one less than the body. In "open" and "cut" it matches, so the fault
  // lies in the list itself: cutting three bytes drops the 1, its zero and the closing 0x01, which
  // leaves "a=" as the unfinished text. "head" has two bytes where the length needs four.
  write("good", n, list);
  write("short", n - 1, list);
  write("zero", 0, "");
  write("one", 1, "\x01");
  write("open", n - 1, list.substr(0, list.size() - 1));           // no closing 0x01
  write("cut", n - 3, list.substr(0, list.size() - 3));            // a text without its zero
  std::ofstream(path("head"), std::ios::binary) << "ab";
  const struct {
    const char* name;
    const char* answer;
    std::string message;
  } cases[] = {
      {"good", "1", ""},
      {"short", "0", said(5269, path("short"))},
      {"zero", "0", said(5865, path("zero"))},
      {"one", "0", said(5865, path("one"))},
      {"open", "0", said(5865)},
      {"cut", "0", said(5865, "a=")},
      {"head", "0", said(5267, path("head"))},
      {"missing", "0", ""},
  };
  for (const auto& c : cases) {
    const std::string id = value_text("filetoscrtch(\"" + path(c.name) + "\")");
    // The number of a new set does not matter here, so any id but 0 is reduced to 1.
    EXPECT_EQ(id == "0" ? "0" : "1", std::string(c.answer)) << c.name;
    EXPECT_EQ(shown(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message}) << c.name;
  }
}

TEST_F(ScratchTest, TheReaderTakesTheHeaderInAnyCaseAndRefusesBrokenLines) {
  std::string header = txt_load(5864);
  for (char& c : header) c = static_cast<char>(text_to_upper(static_cast<unsigned char>(c)));
  // The block has no length in front, unlike the file: scratch_deserialize gets the size as an
  // argument.
  const auto list = [&](std::initializer_list<std::string> lines) {
    std::string out = "\x01" + header + '\0';
    for (const std::string& l : lines) out += l + '\0';
    return out + "\x01";
  };
  // In the good block S comes first and holds 1, so a=1;S is accepted, and b="" is a valid empty
  // text. The refused ones lack a name, a value, a closing quote or a group, or carry something
  // after the value that does not belong there.
  const struct {
    std::string block;
    bool good;
    std::string bad;
  } cases[] = {
      {list({"g", "a=1;S", "S;" + std::string(txt_res_field(5851, 1))}), false, "a=1;S"},  // S comes later
      {list({"S;" + std::string(txt_res_field(5851, 1)), "v=1", "g", "a=1;S", "b=\"\""}), true, ""},
      {list({"S;" + std::string(txt_res_field(5851, 1)), "v=1", "g", "a=2;S"}), false, "a=2;S"},
      {list({"g", "=1"}), false, "=1"},
      {list({"g", "a="}), false, "a="},
      {list({"g", "a=\"x"}), false, "a=\"x"},
      {list({"g", "a=\"x\";"}), false, "a=\"x\";"},
      {list({"g", "a=1x"}), false, "a=1x"},
      {list({"g", "a=x"}), false, "a=x"},
      {list({";x"}), false, ";x"},
      {list({"S;слово"}), false, "S;слово"},
      {list({"a=1"}), false, "a=1"},  // no group yet
      {list({"g", ""}), false, ""},
      {"x" + list({}).substr(1), false, ""},
  };
  for (const auto& c : cases) {
    // The size is passed because the block is full of zero bytes, so it cannot be measured as a C
    // string.
    const std::int32_t id = scratch_deserialize(c.block.data(), static_cast<std::int32_t>(c.block.size()));
    EXPECT_EQ(id != 0, c.good) << c.block;
    const std::vector<std::string> messages = shown();
    if (!c.good) {
      ASSERT_FALSE(messages.empty()) << c.block;
      // Where bad is empty, it is enough that some message appeared; its wording is not compared.
      if (!c.bad.empty()) {
        EXPECT_EQ(messages.back(), said(5865, c.bad));
      }
    }
  }
  // Only the one good block left a set behind.
  ASSERT_NE(scratch_store_get(), nullptr);
  // A refused block must not leave a half-filled set in the store, even if the groups before the
  // bad line were fine.
  EXPECT_EQ(scratch_store_get()->size(), 1u);
}

TEST_F(ScratchTest, SetsTravelInTextListAttributes) {
  // A set needs a text list attribute; the plain text one exists only to be refused.
  const std::int32_t params = blk_create("Params", "", ATTR_LINES, 10, 0, 0, nullptr);
  const std::int32_t plain = blk_create("Plain", "", ATTR_TEXT, 10, 0, 0, nullptr);
  ASSERT_GT(params, 0);
  ASSERT_GT(plain, 0);
  ENT_HEADER* object = macro_test::scene_line(0);
  const std::int32_t set = scratch_init();
  ASSERT_TRUE(scratch_set_variable(set, "g", "w", SCRATCH_NUMBER, 600, "", ""));

  EXPECT_EQ(scratch_load_object_attr("Params", object), 0);
  EXPECT_EQ(shown(), std::vector<std::string>{said(13242)});
  EXPECT_EQ(scratch_save_object_attr(set, "Plain", object), 0);
  const std::string list_type = txt_res_field(5851, 3);
  // The format is a field of text 5933, not a whole text, so formatted() cannot be used for it.
  char refused[512];
  std::snprintf(refused, sizeof refused, txt_res_field(5933, 3), "Plain", list_type.c_str());
  EXPECT_EQ(shown(), std::vector<std::string>{refused});
  EXPECT_EQ(scratch_save_object_attr(set, "Nothing", object), 0);
  EXPECT_EQ(shown(), std::vector<std::string>{said(13237, "Nothing")});
  // The object refusing the value (no value store to take it): a failure.
  attr_seams_remove();
  EXPECT_EQ(scratch_save_object_attr(set, "Params", object), 0);
  attr_seams_install();
  EXPECT_EQ(shown().size(), 1u);

  // The attribute is found under a name in another case, and reading it back makes a new set
  // instead of changing the saved one.
  ASSERT_EQ(scratch_save_object_attr(set, "params", object), 1);
  const std::int32_t from_object = scratch_load_object_attr("Params", object);
  ASSERT_GT(from_object, set);
  // The object 0 stands for the scene, which has its own value: the first read finds nothing and
  // answers 0 without a message, although the line already carries the attribute. After the write,
  // the read creates the set that follows from_object.
  EXPECT_EQ(run({"readscratch(\"Params\",0)", "writescratch(" + std::to_string(set) + ",\"Params\",0)",
                 "n=readscratch(\"Params\",0)", "getscratch(n,\"g\",\"w\",v,r)", "v"}),
            (std::vector<std::string>{"0", "1", std::to_string(from_object + 1), "1", "600"}));
  EXPECT_TRUE(shown().empty());
}

TEST_F(ScratchTest, CalcvarscrMakesTheGroupsVariablesMacroVariables) {
  ASSERT_EQ(scratch_init(), 1);
  ASSERT_TRUE(scratch_set_variable(1, "g", "w", SCRATCH_NUMBER, 600, "", ""));
  ASSERT_TRUE(scratch_set_variable(1, "g", "Имя", SCRATCH_TEXT, 0, "дверь", ""));
  {
    // The first command turns w and Имя into macro variables, which the lines starting with = then
    // print, a text in quotes and its name in either case. Set 2 does not exist, and the last
    // command gives a number where the group's name belongs.
    macro_test::Feed feed{"calcvarscr 1 \"g\"", "=w", "=имя", "calcvarscr 2 \"g\"", "calcvarscr 1 5"};
    mac_cmd_loop();
  }
  const std::vector<std::string> out = shown();
  // The lower bound guards the three indexes below; the last command may add messages of its own.
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(out[0], "600");
  EXPECT_EQ(out[1], "\"дверь\"");
  EXPECT_EQ(out[2], formatted(5802, 2));
}

}  // namespace
