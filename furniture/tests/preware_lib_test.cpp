// Prepared-part libraries read from their two tables, made in a copy of the
// main database: the libraries with their parts, loads that fail whole, the
// look-ups by name and key, and stored references mapped onto them.
#include "furniture/elements/preware_lib.h"

#include <gtest/gtest.h>

#include <string>

#include "furniture/options/options_db.h"
#include "furniture/tests/main_db_copy.h"

namespace {

// Works on a copy of the main database, so tables and rows can be added freely. The helpers below
// write rows in the layout the library loader reads, and each test writes its rows before it
// loads.
class PrewareLibTest : public furn_test::MainDbCopy {
 protected:
  void SetUp() override {
    MainDbCopy::SetUp();
    // A fatal failure in the base SetUp returns from that function alone; without this line the
    // tables would be created in a database that may not be open.
    if (HasFatalFailure()) return;
    exec("CREATE TABLE PrewareNum (Key1 INTEGER, Key2 INTEGER, ParCode INTEGER, ParValue DOUBLE)");
    exec("CREATE TABLE PrewareStr (Key1 INTEGER, Key2 INTEGER, ParCode INTEGER, ParValue TEXT(255))");
  }
  // Returns void because ASSERT needs that. A failed statement ends this helper but not the test
  // that called it.
  static void exec(const std::string& sql) { ASSERT_EQ(db_execute(furn_options_db(), sql.c_str(), {}), 1) << sql; }
  static void num(int key1, int key2, int code, double value) {
    exec("INSERT INTO PrewareNum VALUES (" + std::to_string(key1) + ", " + std::to_string(key2) + ", " +
         std::to_string(code) + ", " + std::to_string(value) + ")");
  }
  // The value goes between single quotes as it stands, so it must not contain an apostrophe.
  static void str(int key1, int key2, int code, const std::string& value) {
    exec("INSERT INTO PrewareStr VALUES (" + std::to_string(key1) + ", " + std::to_string(key2) + ", " +
         std::to_string(code) + ", '" + value + "')");
  }
  // A library of that key and name with its three texts and its parts (key, name).
  static void library(int key, const std::string& name, const std::vector<std::pair<int, std::string>>& parts) {
    // Key1 tells what a row is and Key2 is the library's key. Rows with 2 hold the library's
    // texts, with 5 the keys of its parts, and with 3 and 4 the first and second text of a part,
    // where ParCode is the part's key.
    str(2, key, 1, name);
    str(2, key, 2, name + " 2");
    str(2, key, 3, name + " 3");
    for (const auto& [part, part_name] : parts) {
      num(5, key, 0, part);
      str(3, key, part, part_name);
      str(4, key, part, part_name + " 2");
    }
  }
  static std::string reference(const std::string& library, int library_key, int part_key) {
    // The zero bytes are added as single characters, since a string literal would end at the first
    // one. For library key 1 and part key 9 the fields after the name are 1, 1, 2 and 9, between
    // two bytes of value 1.
    std::string r = "\1" + library + '\0' + "1" + '\0' + std::to_string(library_key) + '\0' + "2" + '\0' +
                    std::to_string(part_key) + '\0' + "\1";
    return r;
  }
};

// Libraries and parts are inserted out of key order to show the sorting. The rows with Key1 1 hold
// the current library and part as keys, 20 and 7, which load as index 1 and index 1.
TEST_F(PrewareLibTest, LibrariesWithTheirPartsAndTheCurrentOnes) {
  library(20, "Кухни", {{7, "Фасад"}, {3, "Цоколь"}});
  library(10, "Шкафы", {{5, "Полка"}});
  num(1, 0, 1, 20);
  num(1, 0, 2, 7);
  const auto lib = PrewareLibCreate();
  ASSERT_EQ(lib->QueryParams(), 1);
  ASSERT_EQ(lib->LibraryCount(), 2);
  EXPECT_STREQ(lib->LibraryName(0), "Шкафы");  // by key
  EXPECT_STREQ(lib->LibraryThirdText(1), "Кухни 3");
  // Index 2 is one past the end; the look-up answers with a question mark instead of failing.
  EXPECT_STREQ(lib->LibraryName(2), "?");
  const _PREWARELIB* kitchens = lib->Library(1);
  ASSERT_EQ(kitchens->parts.size(), 2u);
  EXPECT_EQ(kitchens->parts[0].key, 3);  // by key
  EXPECT_EQ(kitchens->parts[0].name, "Цоколь");
  EXPECT_EQ(kitchens->parts[1].second, "Фасад 2");
  EXPECT_EQ(lib->CurrentLibrary(), 1);
  EXPECT_EQ(lib->CurrentPart(), 1);
  EXPECT_STREQ(lib->CurrentLibraryThirdText(), "Кухни 3");
  // An index equal to the count is refused and returns 0. A negative one is accepted, means no
  // current library, and is stored as -1 whatever its value.
  EXPECT_EQ(lib->SetCurrentLibrary(2), 0);
  EXPECT_EQ(lib->SetCurrentLibrary(-5), 1);
  EXPECT_EQ(lib->CurrentLibrary(), -1);
}

TEST_F(PrewareLibTest, LoadsThatFailLeaveNoLibrary) {
  {
    const auto lib = PrewareLibCreate();
    EXPECT_EQ(lib->QueryParams(), 0);  // no library rows
    EXPECT_EQ(lib->LibraryCount(), 0);
  }
  library(1, "Кухни", {{7, "Фасад"}});
  // One library without parts makes the whole load fail, so the complete library 1 is dropped as
  // well.
  str(2, 2, 1, "Пустая");  // no part rows
  str(2, 2, 2, "");
  str(2, 2, 3, "");
  const auto lib = PrewareLibCreate();
  EXPECT_EQ(lib->QueryParams(), 0);
  EXPECT_EQ(lib->LibraryCount(), 0);
  EXPECT_EQ(lib->CurrentLibrary(), -1);
  EXPECT_STREQ(lib->CurrentLibraryThirdText(), "?");
}

TEST_F(PrewareLibTest, LookUpsAndReferences) {
  library(1, "Кухни", {{7, "Фасад"}, {9, "Карниз"}});
  library(2, "КУХНИ", {{4, "Полка"}});
  const auto lib = PrewareLibCreate();
  ASSERT_EQ(lib->QueryParams(), 1);
  // The names of the two libraries differ only in case, which the search ignores, so both match
  // and index 0 wins.
  EXPECT_EQ(lib->FindLibrary("кухни"), 0);  // the first of one name
  // Takes a library index and a part key and returns a part index: key 9 is the second part of
  // library 0. Key 4 exists only in the other library, and library index 5 does not exist.
  EXPECT_EQ(lib->FindPart(0, 9), 1);
  EXPECT_EQ(lib->FindPart(0, 4), -1);
  EXPECT_EQ(lib->FindPart(5, 7), -1);
  struct Case {
    std::string text;
    int read, library, part;
    const char* part_name;
  } cases[] = {
      {reference("Кухни", 1, 9), 1, 0, 1, "Карниз"},  // the part by its key, not the library's
      {reference("Прочее", 1, 9), 1, -1, -1, ""},
      {reference("Кухни", 1, 1), 1, 0, -1, ""},
      {"Кухни", 0, -1, -1, ""},
      {std::string("\1Кухни\0", 7) + "1", 0, -1, -1, ""},
  };
  // A reference that can be parsed returns 1 even if nothing matches it. The library is found by
  // name, so an unknown name with the valid key 1 still gives -1, and the part is then not looked
  // for in another library.
  for (const Case& c : cases) {
    PREWARE_REFERENCE r;
    EXPECT_EQ(lib->MapReference(&r, c.text), c.read) << c.text;
    EXPECT_EQ(r.library_index, c.library) << c.text;
    EXPECT_EQ(r.part_index, c.part) << c.text;
    EXPECT_STREQ(r.part_name, c.part_name) << c.text;
    if (c.read) {
      EXPECT_EQ(r.library_key, 1);
      // The name runs from after the leading byte up to the first zero byte, hence the start at 1
      // and the length one less than that position.
      EXPECT_STREQ(r.library_name, c.text.substr(1, c.text.find('\0') - 1).c_str());
    }
  }
}

TEST_F(PrewareLibTest, TheProgramsLibrariesLiveFromTheStartOfWorkToTheEnd) {
  library(3, "Кухни", {{7, "Фасад"}});
  EXPECT_EQ(furn_preware_lib(), nullptr);
  PrewareLibStart();
  ASSERT_NE(furn_preware_lib(), nullptr);
  // Starting has already loaded the tables, as no QueryParams call is made here; the rows must
  // therefore exist before PrewareLibStart.
  EXPECT_EQ(furn_preware_lib()->LibraryCount(), 1);
  PrewareLibRelease();
  EXPECT_EQ(furn_preware_lib(), nullptr);
}

}  // namespace
