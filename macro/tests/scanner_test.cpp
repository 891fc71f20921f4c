// The input request and the scanner: prompts, items of one line answering
// several requests, separators, groups, keywords, typed values and their
// checks, and the special characters that have nothing to do yet.
#include <cstring>
#include <string>

#include "macro/tests/macro_test_env.h"

namespace {

using macro_test::Feed;
using macro_test::MacroTest;
using macro_test::said;

class ScannerTest : public MacroTest {
 protected:
  int ask(std::uint32_t flags, const std::int32_t* keywords = nullptr) {
    return req_ask(keywords, nullptr, "Value", flags);
  }
};

TEST_F(ScannerTest, PromptsGetTheirColonWhenTheyFit) {
  req_set_prompt("Radius");
  EXPECT_STREQ(inp_req.prompt, "Radius:");
  req_set_prompt("Continue?");
  EXPECT_STREQ(inp_req.prompt, "Continue?");
  req_set_prompt("Point:");
  EXPECT_STREQ(inp_req.prompt, "Point:");
  req_set_prompt(std::string(125, 'p').c_str());
  EXPECT_EQ(std::strlen(inp_req.prompt), 126u);
  req_set_prompt(std::string(126, 'p').c_str());
  EXPECT_EQ(std::strlen(inp_req.prompt), 126u);
  req_set_prompt(std::string(300, 'p').c_str());
  EXPECT_EQ(std::strlen(inp_req.prompt), 127u);
}

TEST_F(ScannerTest, OneLineAnswersACommandAndItsPrompts) {
  Feed feed{"redraw 10,20 5 // a comment"};
  ASSERT_EQ(ask(REQ_F_COMMAND), REQ_COMMAND);
  EXPECT_EQ(inp_answer.chosen_id, 3);
  for (double want : {10.0, 20.0, 5.0}) {
    ASSERT_EQ(ask(REQ_F_REAL | REQ_F_NUMBER), REQ_REAL);
    EXPECT_DOUBLE_EQ(req_answer_number(), want);
  }
  // The comment is gone: the next request reads the next line, and the input has ended.
  EXPECT_EQ(ask(REQ_F_REAL), REQ_BREAK);
  EXPECT_EQ(cmd_state.end_of_input, 1);
}

TEST_F(ScannerTest, CommasCountAsEmptyAnswersWhenAsked) {
  Feed feed{"1,,2"};
  const std::uint32_t flags = REQ_F_COMMA_EMPTY | REQ_F_REAL | REQ_F_NUMBER;
  EXPECT_EQ(ask(flags), REQ_REAL);
  EXPECT_EQ(ask(flags), REQ_EMPTY);
  EXPECT_EQ(inp_answer.empty_reason, REQ_EMPTY_COMMA);
  EXPECT_EQ(ask(flags), REQ_REAL);
  EXPECT_DOUBLE_EQ(req_answer_number(), 2);
}

TEST_F(ScannerTest, WholeNumbersAreCheckedAndAskedAgain) {
  Feed feed{"2.5", "2.5", "40000", "-3"};
  EXPECT_EQ(ask(REQ_F_REAL | REQ_F_NUMBER), REQ_REAL);
  EXPECT_EQ(ask(REQ_F_NUMBER), REQ_INTEGER);
  EXPECT_EQ(req_answer_short(), -3);
  EXPECT_EQ(shown(), (std::vector<std::string>{said(13104, "2.5"), said(13105, "40000")}));
  Feed again{"-3", "0", "4"};
  EXPECT_EQ(ask(REQ_F_NUMBER | REQ_F_POSITIVE), REQ_INTEGER);
  EXPECT_EQ(req_answer_short(), 4);
  EXPECT_EQ(shown(), (std::vector<std::string>{said(12528, "-3"), said(12528, "0")}));
}

TEST_F(ScannerTest, KeywordsWordsAndStringVariables) {
  static const std::int32_t keywords[] = {17003, IDLIST_END};
  ASSERT_NE(keyword_find(17003), nullptr);
  const std::string word = keyword_find(17003)->keyword;
  {
    Feed feed{word, "nokeyword", "done"};
    EXPECT_EQ(ask(REQ_F_KEYWORD, keywords), REQ_KEYWORD);
    EXPECT_EQ(inp_answer.chosen_id, 17003);
    // An unset variable is no keyword: 13020, and asked again; "done" finishes.
    EXPECT_EQ(ask(REQ_F_KEYWORD | REQ_F_REAL, keywords), REQ_DONE);
    EXPECT_EQ(shown(), (std::vector<std::string>{said(13020, "nokeyword")}));
  }
  mac_interp.pc = "strvar=\"text\"";
  int form = 0;
  ASSERT_TRUE(mac_eval(&form));
  Feed feed{"strvar"};
  EXPECT_EQ(ask(REQ_F_KEYWORD | REQ_F_STRING, keywords), REQ_STRING);
  EXPECT_STREQ(req_answer_text(), "text");
}

TEST_F(ScannerTest, AnObjectVariableNamedByAKeywordsAbbreviationIsTheObject) {
  static const std::int32_t keywords[] = {17003, IDLIST_END};  // "all"
  const std::int32_t object = 11;
  ASSERT_TRUE(mac_store_value(mac_lookup_var("a", 0, 0), MAC_OBJECT, &object));
  ASSERT_TRUE(mac_store_value(mac_lookup_var("all", 0, 0), MAC_OBJECT, &object));
  mac_interp.pc = "al=2";
  int form = 0;
  ASSERT_TRUE(mac_eval(&form));
  Feed feed{"a", "all", "al", "a"};
  EXPECT_EQ(ask(REQ_F_KEYWORD | REQ_F_OBJECT, keywords), REQ_OBJECT);
  // Spelled whole the keyword wins; a variable of another kind is no object.
  EXPECT_EQ(ask(REQ_F_KEYWORD | REQ_F_OBJECT, keywords), REQ_KEYWORD);
  EXPECT_EQ(ask(REQ_F_KEYWORD | REQ_F_OBJECT, keywords), REQ_KEYWORD);
  // Where no object is taken the abbreviation stays the keyword's.
  EXPECT_EQ(ask(REQ_F_KEYWORD | REQ_F_REAL, keywords), REQ_KEYWORD);
}

TEST_F(ScannerTest, ACommandWordWhereOnlyKeywordsAndValuesGoNamesThePrompt) {
  static const std::int32_t keywords[] = {17003, IDLIST_END};
  Feed feed{"redraw;", "done"};
  EXPECT_EQ(req_ask(keywords, nullptr, "Objects:", REQ_F_KEYWORD | REQ_F_OBJECT), REQ_DONE);
  EXPECT_EQ(shown(), (std::vector<std::string>{"Команда не может отвечать на запрос «Objects»: redraw;"}));
}

TEST_F(ScannerTest, GroupsAreSkippedAndStrayBracketsReported) {
  Feed feed{"[a \"]\" [b]] 5", "]", "[open", "7"};
  EXPECT_EQ(ask(REQ_F_REAL), REQ_REAL);
  EXPECT_DOUBLE_EQ(req_answer_number(), 5);
  EXPECT_EQ(ask(REQ_F_REAL), REQ_REAL);
  EXPECT_DOUBLE_EQ(req_answer_number(), 7);
  EXPECT_EQ(shown(), (std::vector<std::string>{said(13293, "]"), said(13292, "[open")}));
  // In group mode the brackets stay items of their own: "2]" would be one expression.
  Feed grouped{"[1 2 ]"};
  for (double want : {1.0, 2.0}) {
    ASSERT_EQ(ask(REQ_F_REAL | REQ_F_GROUPS), REQ_REAL);
    EXPECT_DOUBLE_EQ(req_answer_number(), want);
  }
}

TEST_F(ScannerTest, EmptyLinesSemicolonsAndEsc) {
  Feed feed{"", "", "1;", "<esc>"};
  EXPECT_EQ(ask(REQ_F_REAL), REQ_DONE);
  EXPECT_EQ(cmd_state.enter, 1);
  EXPECT_EQ(ask(REQ_F_REAL | REQ_F_LINE_EMPTY), REQ_EMPTY);
  EXPECT_EQ(inp_answer.empty_reason, REQ_EMPTY_LINE);
  EXPECT_EQ(ask(REQ_F_REAL), REQ_REAL);
  EXPECT_EQ(ask(REQ_F_REAL | REQ_F_SEMI_EMPTY), REQ_EMPTY);
  EXPECT_EQ(inp_answer.empty_reason, REQ_EMPTY_SEMI);
  EXPECT_EQ(ask(REQ_F_REAL), REQ_BREAK);  // Esc
  Feed semi{"1;"};
  EXPECT_EQ(ask(REQ_F_REAL), REQ_REAL);
  EXPECT_EQ(ask(REQ_F_REAL), REQ_DONE);
  EXPECT_EQ(ask(REQ_F_REAL), REQ_DONE);  // ';' ends every prompt of the command
  mac_input_clear(3);  // the ';' stays on the line until the command ends
  Feed end{"1"};
  EXPECT_EQ(ask(REQ_F_REAL), REQ_REAL);
  EXPECT_EQ(ask(REQ_F_REAL | REQ_F_END_EMPTY), REQ_EMPTY);
  EXPECT_EQ(inp_answer.empty_reason, REQ_EMPTY_END);
}

TEST_F(ScannerTest, ValuesOfTheWrongKindAreRefused) {
  Feed feed{"\"text\"", "", "\"\"", ""};
  EXPECT_EQ(ask(REQ_F_REAL), REQ_DONE);
  EXPECT_EQ(ask(REQ_F_STRING), REQ_DONE);
  EXPECT_EQ(shown(), (std::vector<std::string>{said(13023, "\"text\""), said(13063, "\"\"")}));
  Feed identifiers{"\"1abc\"", "\"abc\""};
  EXPECT_EQ(ask(REQ_F_STRING | REQ_F_IDENTIFIER), REQ_STRING);
  EXPECT_STREQ(req_answer_text(), "abc");
  EXPECT_EQ(shown(), (std::vector<std::string>{said(13031)}));
}

TEST_F(ScannerTest, SpecialCharactersWithoutTheirServices) {
  {
    Feed feed{"^1,2", "x: 1", "{", "}", "@1", "5"};
    EXPECT_EQ(ask(REQ_F_REAL), REQ_REAL);
    EXPECT_EQ(shown(), (std::vector<std::string>{said(13213, "^1,2"), said(13286, "x: 1"), said(13300, "{"),
                                                 said(13300, "}"), said(13121, "@1")}));
  }
  // A point is asked for, but there is no coordinate entry to take it yet.
  Feed feed{"^1,2", "6"};
  EXPECT_EQ(ask(REQ_F_POINT | REQ_F_REAL), REQ_REAL);
  EXPECT_EQ(shown(), (std::vector<std::string>{said(13217, "1,2")}));
  // '@' is the relative keyword's prefix where the keyword is listed.
  static const std::int32_t relative[] = {KW_RELATIVE, IDLIST_END};
  Feed prefixed{"@10,0"};
  EXPECT_EQ(ask(REQ_F_KEYWORD | REQ_F_REAL, relative), REQ_KEYWORD);
  EXPECT_EQ(inp_answer.chosen_id, KW_RELATIVE);
  EXPECT_EQ(ask(REQ_F_REAL), REQ_REAL);
  EXPECT_DOUBLE_EQ(req_answer_number(), 10);
}

TEST_F(ScannerTest, LabelsAndStatementsWithoutTheMacroRunner) {
  {
    Feed feed{"somewhere", "toolongalabelname"};
    EXPECT_EQ(ask(REQ_F_LABEL), REQ_BREAK);
    EXPECT_EQ(shown(), (std::vector<std::string>{said(13287, "somewhere"), said(13267, "toolongalabelname")}));
  }
  // The statement words take the registry's way until their handlers come.
  Feed feed{"let x=1"};
  EXPECT_EQ(ask(REQ_F_REAL), REQ_BREAK);
  EXPECT_EQ(shown(), (std::vector<std::string>{said(5367, "let")}));
}

TEST_F(ScannerTest, ElseKeepsTheMarkOtherItemsClearIt) {
  {
    Feed feed{"else"};
    macro_state.mac_else_allowed = 1;
    ask(REQ_F_COMMAND);
    EXPECT_EQ(macro_state.mac_else_allowed, 1);
  }
  Feed feed{"5"};
  EXPECT_EQ(ask(REQ_F_REAL), REQ_REAL);
  EXPECT_EQ(macro_state.mac_else_allowed, 0);
}

// A prompt fetched into the texts' shared buffer is the one asked with: the
// reset's own default prompt must not take that buffer over.
TEST_F(ScannerTest, APromptFromTheSharedTextBufferIsTheOneAsked) {
  const std::string wanted = std::string(txt_load2(16207)) + ":";
  ASSERT_NE(wanted, std::string(txt_load2(15654)) + ":");
  Feed feed{"\"text\""};
  EXPECT_EQ(req_ask(nullptr, nullptr, txt_load(16207), REQ_F_STRING), REQ_STRING);
  EXPECT_EQ(macro_test::g_prompts, std::vector<std::string>{wanted});
  EXPECT_STREQ(inp_req.prompt, wanted.c_str());
}

TEST_F(ScannerTest, ANestedRequestSavesAndRestoresTheRequest) {
  req_reset();
  req_set_prompt("Outer");
  req_set_flags(REQ_F_REAL);
  INP_REQ saved;
  req_save(&saved);
  req_reset();
  EXPECT_STREQ(inp_req.prompt, (std::string(txt_load(15654)) + ":").c_str());
  req_restore(&saved);
  EXPECT_STREQ(inp_req.prompt, "Outer:");
  EXPECT_EQ(inp_req.flags, REQ_F_REAL);
}

}  // namespace
