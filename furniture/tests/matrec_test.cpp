// The scene's material table: fields of a ".ptm" record file beside the
// scene asked through built-in 1202 as a macro calls it, the record cache,
// and the failures that give no result.
#include "furniture/builtins/matrec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "core/records/rcd.h"
#include "core/text/resfield.h"
#include "furniture/state/module_state.h"
#include "macro/macro_state.h"
#include "macro/tests/macro_test_env.h"
#include "platform/text/numfmt.h"
#include "scene/file/scene_file_state.h"
#include "scene/file/scene_info.h"

namespace {

// Writes a small material table beside a made-up scene path and asks for its fields, mostly
// through ask, which stores the arguments in macro variables and calls the built-in, and in places
// through matrec_get_field, which also gives a status. The lookup finds the table through
// scene_file_state.scene_info_current, so set-up points that at the fixture's own SCENE_INFO
// before any question is asked. Records once read stay in a cache shared by the whole process, and
// several tests remove, rename or restore the file to see when the cache answers and when the file
// is read.
class MatRecTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    kept_ = scene_file_state.scene_info_current;
    info_ = std::make_unique<SCENE_INFO>();
    // The table is looked for under the scene's name with the ending .ptm, so this path leads to
    // table().
    std::snprintf(info_->path, sizeof info_->path, "%skitchen.j7", folder_.str().c_str());
    scene_file_state.scene_info_current = info_.get();
    macro_state.mac_position_report = 1;
    write_table();
  }
  void TearDown() override {
    // The cache and the globals outlive the case, and scene_info_current must stop pointing at
    // info_ before the fixture frees it.
    matrec_cache_free();
    furn_module_state.furn_catalogue_db = 0;
    scene_file_state.scene_info_current = kept_;
    MacroTest::TearDown();
  }
  std::string table() const { return folder_.str() + "kitchen.ptm"; }
  void write_table() {
    // The order here gives the field numbers that rcd_put uses below. There is no N1 or UnitsName
    // column, and the default cases rely on that.
    const RCD_FIELD f[] = {{"COD", 'N', 6, 0, {}},      {"MATTYPE", 'N', 3, 0, {}}, {"MATNAME", 'C', 40, 0, {}},
                           {"ARTICUL", 'C', 16, 0, {}}, {"PRICE", 'N', 10, 2, {}},  {"S3", 'C', 20, 0, {}}};
    struct Row {
      double cod, type;
      const char *name, *articul;
      double price;
      const char* s3;
    } rows[] = {{7, 1, "Oak", "A-7", 12.5, "oak.j7"}, {9, 2, "Beech", "", 3, ""}};
    RCD h{};
    ASSERT_EQ(rcd_create(&h, nullptr, table().c_str(), f, 6), 1);
    for (const Row& r : rows) {
      // The blank record has to exist before its fields are put, and rcd_update then stores it.
      // Numbers are passed by address, texts as their characters.
      ASSERT_EQ(rcd_blank(&h), 1);
      rcd_put(&h, 0, &r.cod);
      rcd_put(&h, 1, &r.type);
      rcd_put(&h, 2, r.name);
      rcd_put(&h, 3, r.articul);
      rcd_put(&h, 4, &r.price);
      rcd_put(&h, 5, r.s3);
      ASSERT_EQ(rcd_update(&h), 1);
    }
    rcd_close(&h);
  }
  // 1202(id, name, default) with the arguments in variables; a quoted
  // default is a text. The result as text, "<fail>" for no result.
  static std::string ask(double id, const char* name, const std::string& fallback) {
    const MAC_REF a = mac_lookup_var("a1", 0, 0), b = mac_lookup_var("a2", 0, 0), c = mac_lookup_var("a3", 0, 0);
    EXPECT_TRUE(mac_store_value(a, MAC_NUMBER, &id));
    EXPECT_TRUE(mac_store_value(b, MAC_STRING, name));
    // A quoted fallback loses its first and last character and is stored as text; anything else
    // goes through std::stod, which throws if no number can be read.
    const bool text = !fallback.empty() && fallback[0] == '"';
    const double x = text ? 0 : std::stod(fallback);
    const std::string s = text ? fallback.substr(1, fallback.size() - 2) : std::string();
    EXPECT_TRUE(text ? mac_store_value(c, MAC_STRING, s.c_str()) : mac_store_value(c, MAC_NUMBER, &x));
    MAC_REF args[3] = {a, b, c};
    const MAC_REF r = MatTableFieldBuiltin(1202, 3, args);
    if (!r) return "<fail>";
    std::uint8_t tag = 0;
    mac_get_type_tag(r, &tag);
    char out[MAC_STRING_MAX + 1] = "";
    // The quotes go back on so that a text 5 and a number 5 differ in the comparisons.
    if (tag == MAC_STRING) return mac_get_string_arg(r, out) ? "\"" + std::string(out) + "\"" : "?";
    double v = 0;
    mac_get_number(r, &v);
    std::snprintf(out, sizeof out, "%g", v);
    return out;
  }

  ordel_test::TempFolder folder_{"matrec"};
  SCENE_INFO* kept_ = nullptr;
  std::unique_ptr<SCENE_INFO> info_;
};

TEST_F(MatRecTest, FieldsAnswerByNameWithoutCaseAndEmptyOnesGiveTheDefault) {
  struct Case {
    double id;
    const char* name;
    const char* fallback;
    const char* result;
  } cases[] = {
      {7, "price", "0", "12.5"},
      {7, "PRICE", "0", "12.5"},
      {7, "Cod", "0", "7"},
      {7.9, "MatType", "0", "1"},          // the id taken whole
      {7, "matname", "\"\"", "\"Oak\""},
      {7, "Articul", "\"-\"", "\"A-7\""},
      {7, "s3", "\"-\"", "\"oak.j7\""},
      {9, "Articul", "\"none\"", "\"none\""},  // an empty text
      {9, "Articul", "5", "5"},                // the default keeps its own type
      {7, "N1", "-4", "-4"},                   // a field the file lacks
      {7, "UnitsName", "\"u\"", "\"\""},       // a plain text field answers even empty
  };
  for (const Case& c : cases) EXPECT_EQ(ask(c.id, c.name, c.fallback), c.result) << c.id << " " << c.name;
  // N1 is a known field that the file lacks and gives the default silently, unlike the unknown
  // Colour in the next test.
  EXPECT_TRUE(shown().empty());
}

TEST_F(MatRecTest, UnknownFieldsAndMaterialsAreReportedAndGiveTheDefault) {
  EXPECT_EQ(ask(7, "Colour", "-1"), "-1");
  EXPECT_EQ(ask(8, "Price", "\"x\""), "\"x\"");
  EXPECT_EQ(ask(0, "Price", "2"), "2");  // id 0 is not reported
  EXPECT_EQ(shown(), (std::vector<std::string>{plat::c_format(txt_res_field(5868, 0), "Colour"),
                                               plat::c_format(txt_res_field(29401, 0), 8)}));
  macro_state.mac_position_report = 0;
  EXPECT_EQ(ask(7, "Colour", "-1"), "-1");
  // Reading shown() also empties it, or the two messages above would still be here.
  EXPECT_TRUE(shown().empty());
}

TEST_F(MatRecTest, ARecordOnceReadIsNotReadAgain) {
  MatRecValue v;
  int status = -1;
  ASSERT_EQ(matrec_get_field(7, "PRICE", &v, &status), 1);
  EXPECT_EQ(v.tag, MATREC_NUMBER);
  std::filesystem::remove(table());
  // Reading PRICE kept the whole record, so another field of material 7 answers without the file.
  EXPECT_EQ(ask(7, "Articul", "\"-\""), "\"A-7\"");
  // Another material needs the file, which is gone: no result, and the
  // value is left as it was.
  v = MatRecValue{MATREC_TEXT, 0, "kept"};
  EXPECT_EQ(matrec_get_field(9, "PRICE", &v, &status), 0);
  EXPECT_EQ(status, MATREC_NO_TABLE);
  EXPECT_EQ(v.text, "kept");
  EXPECT_EQ(ask(9, "Price", "0"), "<fail>");
  // One message, although the table was missed twice, once directly and once through the built-in.
  EXPECT_EQ(shown(), (std::vector<std::string>{macro_test::said(13007, table())}));
  // Once the table is back, the material is read.
  write_table();
  // The earlier failure for 9 is not remembered; the file is tried again.
  EXPECT_EQ(ask(9, "Price", "0"), "3");
  // With the cache emptied, material 7 needs the file too, which shows that its answer after the
  // first removal came from the cache.
  matrec_cache_free();
  std::filesystem::remove(table());
  EXPECT_EQ(ask(7, "Price", "0"), "<fail>");
}

TEST_F(MatRecTest, AnotherScenesTableIsReadAfresh) {
  EXPECT_EQ(ask(7, "Price", "0"), "12.5");
  // The same file under another scene's name, with another price for 7.
  RCD h{};
  ASSERT_EQ(rcd_open(&h, nullptr, table().c_str(), nullptr, 0), 1);
  ASSERT_EQ(rcd_first(&h), 1);
  const double price = 99;
  ASSERT_EQ(rcd_put_by_name(&h, "PRICE", &price), 1);
  ASSERT_EQ(rcd_update(&h), 1);
  // Closed before the rename, so the new price is in the file and no handle holds it.
  rcd_close(&h);
  std::filesystem::rename(table(), folder_.str() + "hall.ptm");
  // The SCENE_INFO object stays the same and just its path changes, so the cache cannot go by the
  // pointer; a stale record would answer 12.5.
  std::snprintf(info_->path, sizeof info_->path, "%shall.j7", folder_.str().c_str());
  EXPECT_EQ(ask(7, "Price", "0"), "99");
}

TEST_F(MatRecTest, NoResultWithoutAScenePathOrWithTheDatabaseBackEnd) {
  // The table is in place and readable; this flag alone makes the call fail.
  furn_module_state.furn_catalogue_db = 1;
  EXPECT_EQ(ask(7, "Price", "0"), "<fail>");
  furn_module_state.furn_catalogue_db = 0;
  info_->path[0] = '\0';
  MatRecValue v;
  int status = 0;
  EXPECT_EQ(matrec_get_field(7, "Price", &v, &status), 0);
  EXPECT_EQ(status, MATREC_NO_TABLE);
  scene_file_state.scene_info_current = nullptr;
  EXPECT_EQ(ask(7, "Price", "0"), "<fail>");
}

TEST_F(MatRecTest, ArgumentsOfTheWrongKindFailTheCall) {
  const MAC_REF a = mac_lookup_var("a1", 0, 0), b = mac_lookup_var("a2", 0, 0);
  const double seven = 7;
  ASSERT_TRUE(mac_store_value(a, MAC_STRING, "7"));
  ASSERT_TRUE(mac_store_value(b, MAC_NUMBER, &seven));
  // The id is the text 7, which is not converted to a number; the second call gives a number as
  // the field name. Both return the null reference that ask turns into a failure.
  MAC_REF swapped[3] = {a, a, b};
  EXPECT_EQ(MatTableFieldBuiltin(1202, 3, swapped), 0);
  MAC_REF wrong_name[3] = {b, b, b};
  EXPECT_EQ(MatTableFieldBuiltin(1202, 3, wrong_name), 0);
}

}  // namespace
