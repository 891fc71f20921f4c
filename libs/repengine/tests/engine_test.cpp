// The report engine's parts: templates refused at their limits, the layout of
// variables, rows and pages, the prepared-report container and its damaged
// forms, page lists, and the report object by position and by name.
#include <gtest/gtest.h>

#include "libs/repengine/layout.h"
#include "libs/repengine/objects.h"
#include "libs/repengine/prepared.h"
#include "libs/repengine/template.h"
#include "platform/text/codepage.h"
#include "testing/temp_folder.h"

namespace {

using namespace repengine;

// Wraps bands in a minimal template titled T. The second argument goes ahead of the page, which is
// where the tests put connections.
std::string tpl_of(const std::string& bands, const std::string& extra = "") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><report title=\"T\">" + extra + "<page>" + bands +
         "</page></report>";
}

TEST(RepTemplate, RefusesWhatBreaksItsLimits) {
  struct Case {
    std::string xml;
    bool ok;
  };
  const Case cases[] = {
      {tpl_of("<band kind=\"title\" lines=\"2\"><text line=\"1\" left=\"90\" width=\"6\">x</text></band>"), true},
      {tpl_of("<band kind=\"title\" lines=\"2\"><text line=\"2\">x</text></band>"), false},     // beyond its band
      {tpl_of("<band kind=\"title\"><text left=\"90\" width=\"7\">x</text></band>"), false},    // beyond the columns
      {tpl_of("<band kind=\"title\" lines=\"41\"/>"), false},
      {tpl_of("<band lines=\"1\"/>"), false},                                                    // no kind
      {tpl_of("<band kind=\"title\"><text align=\"justify\">x</text></band>"), false},
      {tpl_of("<band kind=\"data\" connection=\"M\" table=\"A\"/>"), false},                    // undeclared
      {tpl_of("<band kind=\"data\" connection=\"m\" table=\"A\"/>", "<connection name=\"M\"/>"), true},
      {tpl_of("<band kind=\"data\" connection=\"M\" table=\"A]; DROP\"/>", "<connection name=\"M\"/>"), false},
      {"<report><page>", false},
      {"<?xml version=\"1.0\"?><other/>", false},
      // An outside entity is never read.
      {"<?xml version=\"1.0\"?><!DOCTYPE report [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
       "<report><page><band kind=\"title\"><text>&x;</text></band></page></report>",
       true},
  };
  for (const Case& c : cases) {
    Template t;
    std::string error;
    EXPECT_EQ(template_parse(c.xml, &t, &error), c.ok) << c.xml << " " << error;
  }
  Template t;
  std::string error;
  // Index 11 is the entity case, the last in the table; a case inserted before it would shift this
  // number.
  ASSERT_TRUE(template_parse(cases[11].xml, &t, &error));
  // "root" would show up in the text if the content of the named file had been pulled in.
  EXPECT_EQ(t.bands.at(0).items.at(0).text.find("root"), std::string::npos);
}

TEST(RepLayout, FillsVariablesRowsAndPages) {
  Template t;
  std::string error;
  ASSERT_TRUE(template_parse(
      tpl_of("<band kind=\"pageheader\"><text>Page [Page]</text></band>"
             "<band kind=\"title\"><text left=\"2\" width=\"10\" align=\"right\">[Name]</text>"
             "<text left=\"20\">[n] [[x]</text></band>"
             "<band kind=\"data\" connection=\"M\" table=\"Art\"><text>[Row]:[art.NAME] [Art.Size]</text></band>"
             "<band kind=\"summary\"><text align=\"center\" width=\"96\">end</text></band>",
             "<connection name=\"M\"/>"),
      &t, &error))
      << error;
  // Keys are in lower case, as ReportObject stores them, while the template writes [Name].
  std::map<std::string, VarValue> vars;
  vars["name"] = {true, plat::utf8_to_cp1251("Шкаф"), 0};
  vars["n"] = {false, "", 12.5};
  std::vector<std::string> asked;
  // Chosen to spill onto a third page: title, 130 rows and summary make 132 lines, which at 60 a
  // page split into 60, 60 and 12.
  const int count = 130;
  auto rows = [&](const Band& band, const std::vector<std::string>& fields, std::vector<std::vector<std::string>>* out,
                  std::string*) {
    // Stands in for a database. Each row's values follow the order of the requested fields, and
    // the request is kept to be checked below.
    EXPECT_EQ(band.table, "Art");
    asked = fields;
    for (int i = 0; i < count; ++i) out->push_back({"a" + std::to_string(i), std::to_string(i * 10)});
    return true;
  };
  PreparedReport r;
  ASSERT_TRUE(layout_report(t, vars, rows, &r, &error)) << error;
  // The field names arrive without their table prefix, in the template's spelling and order. [Row]
  // is not among them, since the layout supplies it.
  EXPECT_EQ(asked, (std::vector<std::string>{"NAME", "Size"}));
  // Header + title + 130 rows + summary: 60 lines a page after the header.
  ASSERT_EQ(r.pages.size(), 3u);
  EXPECT_EQ(r.pages[0][0], "Page 1");
  // The four letters are right-aligned in columns 2 to 11, which puts eight spaces before them;
  // eight more lead to column 20. The doubled bracket in [[x] prints as a single one.
  EXPECT_EQ(r.pages[0][1], plat::utf8_to_cp1251("        Шкаф        12.5 [x]"));
  EXPECT_EQ(r.pages[0][2], "1:a0 0");
  EXPECT_EQ(r.pages[1][0], "Page 2");
  // Page 1 spends one of its 60 lines on the title and so holds rows 1 to 59. Row 60 opens page 2,
  // and its name is a59 because the source counts from 0.
  EXPECT_EQ(r.pages[1][1], "60:a59 590");
  // Centring leaves 96 - 3 = 93 free columns, of which 46 go to the left; no spaces follow the
  // word.
  EXPECT_EQ(r.pages[2].back(), std::string(46, ' ') + "end");
  for (const auto& p : r.pages) EXPECT_LE(p.size(), static_cast<std::size_t>(kLinesPerPage));

  // Unknown names, and a field outside its data band, fail the preparation.
  for (const char* bad : {"[nobody]", "[Art.NAME]", "[open", "[]"}) {
    // Each of these templates parses, so the failure has to come from the layout.
    ASSERT_TRUE(template_parse(tpl_of(std::string("<band kind=\"title\"><text>") + bad + "</text></band>"), &t, &error));
    EXPECT_FALSE(layout_report(t, vars, rows, &r, &error)) << bad;
  }
}

TEST(RepPrepared, RoundTripsAndRefusesDamagedFiles) {
  PreparedReport r;
  r.title = "Отчёт";
  // Covers an empty line in the middle of a page and a line of the full 96 columns, the longest
  // that is allowed.
  r.pages = {{"one", "", "three"}, {std::string(kColumns, 'x')}};
  const std::string bytes = prepared_bytes(r);
  PreparedReport back;
  std::string error;
  ASSERT_TRUE(prepared_parse(bytes, &back, &error)) << error;
  EXPECT_EQ(back.title, r.title);
  EXPECT_EQ(back.pages, r.pages);

  // Each damage alone: the magic, the version, the page count, a line's
  // length past the columns, a cut file, bytes after the end.
  std::vector<std::string> damaged(6, bytes);
  damaged[0][0] = 'X';
  damaged[1][4] = 2;
  // The position of the page count: 12 bytes of fixed fields, then the title's bytes. size()
  // counts bytes, not letters, which matters for this title.
  const std::size_t count_at = 4 + 2 + 2 + 2 + 2 + r.title.size();
  damaged[2][count_at] = 0;  // no pages
  // Makes the first line's length 97, one more than the page has columns.
  damaged[3][count_at + 4 + 2] = static_cast<char>(kColumns + 1);
  damaged[4].pop_back();
  damaged[5] += '\0';
  for (std::size_t i = 0; i < damaged.size(); ++i) {
    EXPECT_FALSE(prepared_parse(damaged[i], &back, &error)) << i;
    // back still held the pages of the good parse before the first round, so this also shows that
    // a refused file empties the output.
    EXPECT_TRUE(back.pages.empty());
  }

  ordel_test::TempFolder dir{"repengine_fp3"};
  ASSERT_TRUE(prepared_save(dir.str() + "r.fp3", r, &error));
  ASSERT_TRUE(prepared_load(dir.str() + "r.fp3", &back, &error));
  EXPECT_EQ(back.pages, r.pages);
  // Saving into a folder that does not exist has to fail; the folder is not created.
  EXPECT_FALSE(prepared_save(dir.str() + "missing/r.fp3", r, &error));
}

TEST(RepPrint, PageListsRead) {
  struct Case {
    const char* list;
    bool ok;
    std::vector<int> pages;
  };
  // The document has 4 pages: an empty list selects them all and "3-9" is cut to 3 and 4. Page 0,
  // a reversed range, a letter and a trailing comma are refused.
  const Case cases[] = {
      {"", true, {1, 2, 3, 4}}, {"2", true, {2}}, {"1,3-4", true, {1, 3, 4}}, {"3-9", true, {3, 4}},
      {"0", false, {}},          {"4-2", false, {}}, {"a", false, {}},         {"1,", false, {}},
  };
  for (const Case& c : cases) {
    std::vector<int> out;
    EXPECT_EQ(page_selection(c.list, 4, &out), c.ok) << c.list;
    // Compared for refused lists too, so a failure must leave no pages selected.
    EXPECT_EQ(out, c.pages) << c.list;
  }
}

TEST(RepReportObject, VariablesKeepTheirTypesAndTextsStayLiteral) {
  plat::ComPtr<plat::IUnknown> unknown(make_report());
  plat::ComPtr<IRepReport> report;
  ASSERT_EQ(unknown->QueryInterface(IID_IRepReport, report.put_void()), S_OK);
  BSTR name = rep_bstr("v");
  BSTR expr = nullptr;
  // A text holding a quote and a backslash is one text value; its expression
  // form escapes both.
  ASSERT_EQ(report->SetVariable(name, plat::Variant::from_utf8("a\"b\\c")), S_OK);
  plat::Variant back;
  ASSERT_EQ(report->GetVariable(name, &back), S_OK);
  EXPECT_EQ(back.vt(), plat::VT_BSTR);
  ASSERT_EQ(report->GetVariableExpression(name, &expr), S_OK);
  // Without the C++ escapes the expected value has nine characters: the five of the text, two
  // added backslashes and two enclosing quotes.
  EXPECT_EQ(rep_text(expr), "\"a\\\"b\\\\c\"");
  SysFreeString(expr);
  // The same name now receives a number, which must replace both the value and the type of the
  // earlier text.
  ASSERT_EQ(report->SetVariable(name, plat::Variant::from_r8(12.5)), S_OK);
  ASSERT_EQ(report->GetVariable(name, &back), S_OK);
  EXPECT_EQ(back.vt(), plat::VT_R8);
  // 12.5 is exact in binary, so plain equality is enough.
  EXPECT_EQ(back.real(), 12.5);
  SysFreeString(name);

  // By name through the dispatch table: the version and an unknown member.
  plat::DISPID id = 0;
  // The id is looked up by name and then invoked, which passes through the report's member table
  // and report_call, unlike the direct calls above.
  ASSERT_EQ(plat::dispatch_id_of(report.get(), "Version", &id), S_OK);
  plat::Variant version;
  ASSERT_EQ(plat::dispatch_call(report.get(), id, plat::DISPATCH_PROPERTYGET, {}, &version), S_OK);
  EXPECT_EQ(version.to_utf8().value, kVersion);
  EXPECT_NE(plat::dispatch_id_of(report.get(), "Nothing", &id), S_OK);

  // Nothing prepared: nothing saved or printed.
  BSTR file = rep_bstr("/tmp/never.fp3");
  // The object is new and has no pages, so the save is refused before the path is used and no file
  // appears.
  EXPECT_NE(report->SavePreparedReportToFile(file), S_OK);
  EXPECT_NE(report->PrintReport(), S_OK);
  SysFreeString(file);
}

}  // namespace
