// The report runner on the real engine library: the engine registered on
// first use, parameters as typed values, connection texts and refused file
// names, a failed preparation that prints nothing, and a report over the
// demo catalogue saved as ".fp3" and loaded again. Texts are
// Windows-1251 here, as everywhere in the module.
#include "furniture/reports/run_fr.h"
#include "furniture/panels/report_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/tests/test_env.h"
#include "core/text/resfield.h"
#include "platform/files/paths.h"
#include "platform/settings/registry.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"
#include "ui/dialogs/dlg_entries.h"

namespace {

using plat::Variant;

// Runs report templates through CRunFR on the real engine, with every outside effect turned into
// the test's own temporary folder. SetUp names a registry file and a PDF path there, write() puts
// templates beside them, and the static helpers read variables, the last error and page texts back
// from the engine's report object. The registry file and the environment variable are shared by
// the whole process, so TearDown has to take both back before the next test.
class ReportRunnerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }
  void SetUp() override {
    // With the registry in this folder, a class registered by one test is not there for the next,
    // so first use is exercised anew.
    plat::set_registry_file(dir_.str() + "registry.reg");
    // Several tests prove that nothing was printed by checking that this file does not exist.
    pdf_ = dir_.str() + "out.pdf";
    setenv("ORDEL_PRINT_PDF", pdf_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("ORDEL_PRINT_PDF");
    plat::set_registry_file("");
  }
  // Binary mode keeps the Windows-1251 bytes and line ends as given. The stream is a temporary,
  // closed at the end of its statement, so the file is complete before the path is returned. The
  // file is opened by its UTF-8 path, but the path handed back is Windows-1251, as the runner
  // takes it.
  std::string write(const std::string& name, const std::string& text) {
    std::ofstream(dir_.str() + name, std::ios::binary) << text;
    return plat::utf8_to_cp1251(dir_.str() + name);
  }
  // A template of one title band of texts, over nothing.
  std::string title_template(const std::string& texts) {
    return write("t.xml", "<?xml version=\"1.0\" encoding=\"windows-1251\"?><report title=\"T\"><page>"
                          "<band kind=\"title\" lines=\"4\">" + texts + "</band></page></report>");
  }
  // strlen gives the right length for the UTF-16 name because Windows-1251 has one byte to a
  // character. The type is handed out apart from the text, since a number and a text may read
  // alike; a value without a text form gives an empty string.
  static std::string variable_text(CRunFR& run, const char* name, plat::VarType* vt) {
    BSTR n = SysAllocStringLen(plat::cp1251_to_utf16(name).data(), static_cast<std::uint32_t>(std::strlen(name)));
    Variant v;
    run.engine().report()->GetVariable(n, &v);
    SysFreeString(n);
    *vt = v.vt();
    const auto t = v.to_text();
    return t ? plat::utf16_to_cp1251(t.value) : std::string();
  }
  // Without a report object e stays null; SysStringLen and SysFreeString both accept that, and the
  // result is an empty string. Used as the message of a failed Run.
  static std::string last_error(CRunFR& run) {
    BSTR e = nullptr;
    if (run.engine().report()) run.engine().report()->get_LastError(&e);
    const std::string out = plat::utf16_to_utf8(std::u16string_view(e ? e : u"", SysStringLen(e)));
    SysFreeString(e);
    return out;
  }
  // The call's result is not looked at: if the engine leaves the page null, the text is empty and
  // the caller's comparison fails.
  static std::string page_text(CRunFR& run, int number = 1) {
    BSTR page = nullptr;
    run.engine().report()->get_PageText(number, &page);
    const std::string out = plat::utf16_to_cp1251(std::u16string_view(page ? page : u"", SysStringLen(page)));
    SysFreeString(page);
    return out;
  }
  ordel_test::TempFolder dir_{"report_runner"};
  ordel_test::HeadlessBoxes boxes_;
  std::string pdf_;
};

TEST_F(ReportRunnerTest, ConnectionTextsAndRefusedFileNames) {
  const std::string provider = txt_load(13707), dbase = txt_load(13708);
  struct Case {
    const char* file;
    std::string text;
  };
  // The extension decides the form, whatever its case: .MDB and .mdb get the provider text and the
  // security suffix, others the provider text and text 13708. "a.mdbx" shows that the whole
  // extension is compared, not its first letters.
  const Case cases[] = {
      {"C:\\base\\Main.MDB", provider + "C:\\base\\Main.MDB;Persist Security Info=False"},
      {"main.mdb", provider + "main.mdb;Persist Security Info=False"},
      {"C:\\tables\\t.dbf", provider + "C:\\tables\\t.dbf" + dbase},
      {"a.mdbx", provider + "a.mdbx" + dbase},
  };
  for (const Case& c : cases) EXPECT_EQ(ReportConnectionText(c.file), c.text) << c.file;

  // A semicolon would end the file's value in a connection text and start another key, and a quote
  // would open a quoted value. An apostrophe is refused at the start but allowed inside a name, as
  // the next check shows.
  for (const char* bad : {"", "a.mdb;Mode=Share Deny None", "\"a.mdb\"", "'a.mdb", "x\".mdb"})
    EXPECT_FALSE(ReportConnectionFileValid(bad)) << bad;
  EXPECT_TRUE(ReportConnectionFileValid("my base's copy.mdb"));

  CRunFR run;
  std::string bad;
  // The two lists fail with different results: 0 for a refused connection, -1 for a parameter
  // without '='. In both cases bad receives the faulty entry alone, so "A=1,B" gives "B".
  EXPECT_EQ(ReportAddParams(run, "Main=a.mdb;Extended Properties=x", "", &bad), 0);
  EXPECT_EQ(bad, "Main=a.mdb;Extended Properties=x");
  EXPECT_EQ(ReportAddParams(run, "", "A=1,B", &bad), -1);
  EXPECT_EQ(bad, "B");
}

TEST_F(ReportRunnerTest, ParametersReachTheEngineAsTypedValues) {
  CRunFR run;
  ASSERT_TRUE(run.engine().HasEngine());
  // Registered on first use, from the program folder.
  EXPECT_EQ(plat::registry().read_string(plat::RegRoot::classes_root,
                                         "CLSID\\" + plat::guid_text(repengine::CLSID_Report) + "\\InprocServer32", ""),
            std::optional<std::string>("FastReport3.Dll"));
  std::string bad;
  // Quotes decide the type: t is a text and n a number, though both read 12.5. Double quotes
  // inside single ones stay part of the text, and h, whose quote is never closed, takes the rest
  // of the line.
  ASSERT_EQ(ReportAddParams(run, "", "t='12.5',n=12.5,b='a\\b',q='say \"hi\"',h='open", &bad), 1);
  // The output name goes in without an extension; the runner adds ".fp3", which is checked below.
  ASSERT_EQ(run.Run(title_template("<text>[t]|[n]|[b]|[q]|[h]</text>").c_str(), (dir_.str() + "r").c_str()), 1);
  plat::VarType vt{};
  EXPECT_EQ(variable_text(run, "t", &vt), "12.5");
  EXPECT_EQ(vt, plat::VT_BSTR);
  EXPECT_EQ(variable_text(run, "n", &vt), "12.5");
  EXPECT_EQ(vt, plat::VT_R8);
  // The backslash is one character of the text; escaped (doubled) only where
  // the engine writes the text as an expression.
  EXPECT_EQ(variable_text(run, "b", &vt), "a\\b");
  // GetVariable gives the plain value, this call the same value as expression source: a\b becomes
  // "a\\b" with its quotes, six characters instead of three.
  BSTR name = SysAllocStringLen(u"b", 1), expr = nullptr;
  ASSERT_EQ(run.engine().report()->GetVariableExpression(name, &expr), S_OK);
  EXPECT_EQ(plat::utf16_to_utf8(std::u16string_view(expr, SysStringLen(expr))), "\"a\\\\b\"");
  SysFreeString(name);
  SysFreeString(expr);
  EXPECT_EQ(page_text(run), "12.5|12.5|a\\b|say \"hi\"|open\r\n\r\n\r\n\r\n");  // a band of four lines
  EXPECT_TRUE(std::filesystem::exists(dir_.str() + "r.fp3"));
  EXPECT_GT(run.engine().sink()->calls, 0);  // the events reached the sink
}

TEST_F(ReportRunnerTest, AFailedPreparationReturnsZeroAndPrintsNothing) {
  const std::string db = plat::utf8_to_cp1251(dir_.str() + "main.mdb");
  std::filesystem::copy_file(plat::program_folder() + "CoreMain.mdb", dir_.str() + "main.mdb");
  CRunFR run;
  run.AddConnection("Main", db.c_str());
  run.AddParamNumber("n", Variant::from_r8(1));
  // The connection and the table are good, so what fails is [nobody], which names neither a field
  // nor a parameter that was set. The failure therefore comes while the report is prepared, not
  // while it loads.
  const std::string tpl = write(
      "f.xml",
      "<report><connection name=\"Main\"/><page><band kind=\"data\" connection=\"Main\" table=\"TArticles\">"
      "<text>[TArticles.ArticleName] [nobody]</text></band></page></report>");
  EXPECT_EQ(run.Run(tpl.c_str(), (dir_.str() + "f").c_str()), 0);
  // Print depends on this state: with nothing ready it returns 0 and creates no PDF. No half-made
  // ".fp3" is left either.
  EXPECT_EQ(run.ready(), 0);
  EXPECT_EQ(run.Print(0, 1), 0);
  EXPECT_FALSE(std::filesystem::exists(pdf_));
  EXPECT_FALSE(std::filesystem::exists(dir_.str() + "f.fp3"));
  // A template that does not load fails before anything is set.
  EXPECT_EQ(run.Run((dir_.str() + "missing.xml").c_str(), (dir_.str() + "f").c_str()), 0);
}

// Printing itself (the report forms library, Qt in the process) is the
// whole-program cases' part: report_runner_pdf.
TEST_F(ReportRunnerTest, DemoCatalogueReportThroughFp3) {
  std::filesystem::copy_file(plat::program_folder() + "CoreMain.mdb", dir_.str() + "main.mdb");
  const std::string tpl = write(
      "c.xml",
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?><report title=\"Артикулы\"><connection name=\"Main\"/><page>"
      "<band kind=\"title\"><text align=\"center\" width=\"96\">[Heading]</text></band>"
      "<band kind=\"data\" connection=\"Main\" table=\"TArticles\" lines=\"40\">"
      "<text width=\"10\">[TArticles.Article]</text><text left=\"12\" width=\"40\">[TArticles.ArticleName]</text>"
      "<text left=\"60\" width=\"10\" align=\"right\">[TArticles.Width]</text></band>"
      "<band kind=\"summary\"><text>Страница [Page]</text></band></page></report>");
  std::string first;
  {
    // The block ends the first runner before the second loads the file, so the later comparison
    // rests on what was saved.
    CRunFR run;
    ASSERT_EQ(run.AddConnection("Main", plat::utf8_to_cp1251(dir_.str() + "main.mdb").c_str()), 1);
    run.AddParamText("Heading", "Каталог");
    ASSERT_EQ(run.Run(tpl.c_str(), (dir_.str() + "cat").c_str()), 1) << last_error(run);
    std::int32_t pages = 0;
    run.engine().report()->get_PageCount(&pages);
    EXPECT_EQ(pages, 9);  // title and one 40-line row, then a row a page (nine articles), the last with the summary
    // Pages count from 1. Three of the nine are enough to compare the heading and the first rows
    // after loading.
    first = page_text(run) + page_text(run, 2) + page_text(run, 3);
  }
  // The parts come from the parameter and from table fields, among them a name with apostrophes,
  // which must pass through unchanged.
  for (const char* part : {"Каталог", "ORD-600", "ШК600", "Полка 'Люкс'", "564", "ШК800"})
    EXPECT_NE(first.find(part), std::string::npos) << part;
  // This runner gets no connection and no parameters: a prepared report carries its finished
  // pages.
  CRunFR again;
  ASSERT_EQ(again.LoadPrepared((dir_.str() + "cat.fp3").c_str()), 1);
  EXPECT_EQ(again.ready(), 1);
  EXPECT_EQ(page_text(again) + page_text(again, 2) + page_text(again, 3), first);
  // A template name longer than a path buffer is taken whole.
  const std::string deep = dir_.str() + std::string(200, 'a') + "/" + std::string(120, 'b') + ".fp3";
  std::filesystem::create_directories(std::filesystem::path(deep).parent_path());
  std::filesystem::copy_file(dir_.str() + "cat.fp3", deep);
  CRunFR far;
  ASSERT_EQ(far.LoadTemplate(deep), 1);
  EXPECT_EQ(page_text(far, 2), page_text(again, 2));

  // A damaged prepared report loads as nothing and prints nothing.
  write("bad.fp3", "ORFP\x01");
  CRunFR damaged;
  EXPECT_EQ(damaged.LoadPrepared((dir_.str() + "bad.fp3").c_str()), 0);
  EXPECT_EQ(damaged.Print(0, 1), 0);
}

TEST_F(ReportRunnerTest, LoadFRSaysWhatDoesNotLoad) {
  write("bad.fp3", "ORFP");
  // Static, because the seam is a plain function pointer and a lambda that captures does not
  // convert to one. It outlives the test, hence the clear() before use.
  static std::vector<std::string> said;
  said.clear();
  msg_seams.msg_window_add_line = [](const char* text, int) { said.emplace_back(text); };
  const MSG_STATE kept = msg_state;
  // Muted or collected messages might not come through the window seam, so both are switched off,
  // and the whole state is put back afterwards.
  msg_state.msg_mute = 0;
  msg_state.msg_collect = 0;
  // One choice is queued for two calls: the first command takes it, the second finds none and
  // counts as cancelled.
  boxes_.ui().push_file_choices({dir_.str() + "bad.fp3"});
  EXPECT_EQ(LoadFRCommand(), 0);
  EXPECT_EQ(LoadFRCommand(), 0);  // cancelled: nothing said
  // The seam and the state go back before the ASSERT, which would leave the test at once on
  // failure and keep them changed for later tests.
  msg_seams.msg_window_add_line = nullptr;
  msg_state = kept;
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], plat::c_format(txt_load(29403), (dir_.str() + "bad.fp3").c_str()));
  EXPECT_FALSE(std::filesystem::exists(pdf_));
}

TEST_F(ReportRunnerTest, WithoutTheLibraryNoEngineAndEveryCallFails) {
  const std::string program = plat::program_folder();
  ordel_test::TempFolder empty{"report_runner_empty"};
  // The engine library is looked for in the program folder, so an empty one leaves the runner
  // without an engine. The runner lives in an inner block and is gone before the real folder is
  // set again.
  plat::set_program_folder(empty.str());
  {
    CRunFR run;
    EXPECT_FALSE(run.engine().HasEngine());
    EXPECT_EQ(run.engine().LoadReport("x.xml"), 0);
    EXPECT_EQ(run.engine().SetVariableNumber("n", 1), 0);
    EXPECT_EQ(run.Run("x.xml", "x"), 0);
    EXPECT_EQ(run.LoadPrepared("x.fp3"), 0);
  }
  plat::set_program_folder(program);
}

TEST_F(ReportRunnerTest, ADrawingExportDialogThatCannotRunReportsThroughTheEngineError) {
  static std::vector<std::string> said;
  said.clear();
  msg_seams.msg_window_add_line = [](const char* text, int) { said.emplace_back(text); };
  const MSG_STATE kept_state = msg_state;
  msg_state.msg_mute = 0;
  msg_state.msg_collect = 0;
  const auto kept = dlg_entry_seams.CKompasDraftDlg;
  // Without a dialog entry RunKompasDraftDialog has nothing to run and returns 0. The reason
  // reaches the user through ShowReportEngineError, which report_runner_install puts in place and
  // report_runner_uninstall clears.
  dlg_entry_seams.CKompasDraftDlg = nullptr;
  report_runner_install();
  EXPECT_EQ(RunKompasDraftDialog("x", nullptr), 0);
  report_runner_uninstall();
  dlg_entry_seams.CKompasDraftDlg = kept;
  msg_seams.msg_window_add_line = nullptr;
  msg_state = kept_state;
  EXPECT_EQ(dlg_entry_seams.ShowReportEngineError, nullptr);
  ASSERT_EQ(said.size(), 1u);
  // Field 4 of text 13945 is the reason set into the format of text 13946; a missing field counts
  // as an empty reason.
  const char* reason = txt_res_field(13945, 4);
  EXPECT_EQ(said[0], plat::c_format(txt_load(13946), reason ? reason : ""));
}

}  // namespace
