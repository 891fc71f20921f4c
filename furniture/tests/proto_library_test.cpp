// Prototype libraries made in the test: the check and the letters of the
// preview, the title through part 0, the history of current libraries, the
// lookup of a library by its file name, and a library kept as a database.
#include "furniture/elements/proto_library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/app/seams.h"
#include "core/binding/dbbind.h"
#include "frame/commands/cmdreg.h"
#include "core/text/textutil.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADOXCatalog.h"
#include "furniture/catalogue/catalogue_seams.h"
#include "furniture/elements/seams.h"
#include "furniture/model/modeldb_schema.h"
#include "furniture/model/seams.h"
#include "furniture/room/room_seams.h"
#include "furniture/room/wall_body.h"
#include "furniture/room/wall_record.h"
#include "furniture/tests/modeldb_fixture.h"
#include "furniture/tests/proto_fixture.h"
#include "macro/value.h"
#include "platform/files/paths.h"
#include "render/pictures/pictures.h"
#include "ui/dialogs/ptl_history.h"

namespace {

using macro_test::said;

std::string g_located;

class ProtoLibraryTest : public proto_test::ProtoTest {
 protected:
  static std::string located(const std::string& name, int ask) {
    char out[PROTO_PATH_SIZE] = "";
    return LocateProtoLibrary(name.c_str(), out, ask) ? out : "<none>";
  }
};

TEST_F(ProtoLibraryTest, TheCheckAndThePreviewNameTheFirstMissingFile) {
  struct Case {
    const char* name;
    bool library_file;
    const char* tables;
    char letter;
  };
  const Case cases[] = {{"none", false, "tps", 'L'}, {"no_ptt", true, "ps", 'T'}, {"no_ptp", true, "ts", 'P'},
                        {"no_pts", true, "tp", 'S'}, {"whole", true, "tps", '\0'}};
  for (const Case& c : cases) {
    const std::string path = library("lib/", c.name, c.library_file ? "\"Кухня\", \"Шкафы\"" : "", c.tables);
    int count = 0;
    std::string picture;
    EXPECT_EQ(ProtoLibPreviewState(path.c_str(), &count, &picture), c.letter) << c.name;
    shown();
    EXPECT_EQ(CheckProtoLibraryFiles(path.c_str(), 0), c.letter == '\0') << c.name;
    EXPECT_TRUE(shown().empty()) << c.name;
    EXPECT_EQ(CheckProtoLibraryFiles(path.c_str(), 1), c.letter == '\0') << c.name;
    std::vector<std::string> expected;
    const std::string base = path.substr(0, path.size() - 4);
    if (c.letter == 'L') expected = {said(13382, path)};
    if (c.letter == 'T') expected = {said(13383, base + ".ptt")};
    if (c.letter == 'P') expected = {said(13383, base + ".ptp")};
    if (c.letter == 'S') expected = {said(13383, base + ".pts")};
    EXPECT_EQ(shown(), expected) << c.name;
    if (c.letter == '\0') {
      EXPECT_EQ(count, 2);
      EXPECT_EQ(picture, "");  // "box.bmp" is not there
      std::ofstream(folder_.str() + "lib/box.bmp") << "x";
      ProtoLibPreviewState(path.c_str(), &count, &picture);
      EXPECT_EQ(picture, folder_.str() + "lib/box.bmp");
    }
  }
}

TEST_F(ProtoLibraryTest, AnEmptySecondTokenGivesTheTitleButFailsTheCheck) {
  const std::string path = library("lib/", "half", "\"Кухня\", \"\"");
  char out[PROTO_PATH_SIZE] = "";
  ASSERT_EQ(ProtoLibPartPath(out, path.c_str(), PROTO_PART_TITLE), 1);
  EXPECT_EQ(std::string(out), "Кухня");
  EXPECT_EQ(ProtoLibPartPath(out, path.c_str(), PROTO_PART_FOLDER), 0);
  EXPECT_EQ(CheckProtoLibraryFiles(path.c_str(), 0), 0);
  EXPECT_EQ(ProtoLibInfo(path.c_str(), out), 1);
  // An empty first token is a title all the same.
  const std::string whole = library("lib/", "untitled", "\"\", \"Шкафы\"");
  EXPECT_EQ(ProtoLibInfo(whole.c_str(), out), 0);
  EXPECT_EQ(std::string(out), "");
  ASSERT_EQ(ProtoLibPartPath(out, whole.c_str(), PROTO_PART_FOLDER), 1);
  EXPECT_EQ(std::string(out), folder_.str() + "lib/");
  ASSERT_EQ(ProtoLibPartPath(out, whole.c_str(), PROTO_PART_PTS), 1);
  EXPECT_EQ(std::string(out), folder_.str() + "lib/untitled.pts");
}

TEST_F(ProtoLibraryTest, TheHistoryHoldsEachPathOnceWhateverItsLetterCase) {
  const std::string a = folder_.str() + "Кухня/a.ptl";
  std::string a_upper = a;
  for (char& c : a_upper) c = static_cast<char>(text_to_upper(c));
  const std::string b = folder_.str() + "b.ptl";
  SetProtoLibPath(a.c_str());
  SetProtoLibPath(a_upper.c_str());  // the same library
  EXPECT_TRUE(ProtoLibHistory().empty());
  SetProtoLibPath(b.c_str());
  SetProtoLibPath(a.c_str());
  EXPECT_EQ(ProtoLibHistory(), (std::vector<std::string>{b, a_upper}));
  SetProtoLibPath(b.c_str());  // a is held already
  EXPECT_EQ(ProtoLibHistory(), (std::vector<std::string>{b, a_upper}));
  SetProtoLibPath("");
  EXPECT_STREQ(CurProtoLibPath(), "");
  EXPECT_EQ(ProtoLibHistory().size(), 2u);
}

TEST_F(ProtoLibraryTest, ALibraryIsFoundByTheCurrentPathTheHistoryItsNameOrThePrompt) {
  const std::string kitchen = library("one/", "kitchen", "\"Кухня\", \"Шкафы\"");
  const std::string bath = library("two/", "bath", "\"Ванная\", \"Шкафы\"");
  SetProtoLibPath(kitchen.c_str());
  EXPECT_EQ(located("KITCHEN", 0), kitchen);  // the current one, ".ptl" added
  SetProtoLibPath(bath.c_str());
  EXPECT_EQ(located("kitchen.ptl", 1), kitchen);  // from the history
  EXPECT_STREQ(CurProtoLibPath(), bath.c_str());  // the lookup changes nothing
  ClearProtoLibHistory();
  shown();
  EXPECT_EQ(located("kitchen", 0), "<none>");
  EXPECT_EQ(shown(), std::vector<std::string>{said(12727, "kitchen.ptl")});
  EXPECT_EQ(located(kitchen.substr(0, kitchen.size() - 4), 1), kitchen);  // the given name itself
  // The prompt, inside a command (the word of "protoobj" lent for it).
  cmd_set_handler(202, [] {
    g_located = located("other", 1);
    return 3;
  });
  type({"protoobj \"" + kitchen + "\""});
  EXPECT_EQ(g_located, kitchen);
  EXPECT_EQ(std::string(app_record ? app_record->proto_folder : ""), app_record ? folder_.str() + "one/" : "");
  cmd_set_handler(202, nullptr);
}

// The module's own library beside the program comes after the history, and
// its folder reaches a macro expression that goes on after the lookup (the
// menu's report items: GetProtoMac("Vevor.ptl")+"Sp_det2.mac").
TEST_F(ProtoLibraryTest, TheModulesOwnLibraryIsFoundBesideTheProgram) {
  plat::set_program_folder(folder_.str() + "program/");
  const std::string own = library("program/Data/Proto/", "Vevor", "\"Модуль\", \"Расчёты\"");
  // The install's other slots are given back afterwards.
  const ARRAY_BUILTIN_SEAMS kept_array = array_builtin_seams;
  const FURN_MODEL_SEAMS kept_model = furn_model_seams;
  const FURN_ELEM_SEAMS kept_elem = furn_elem_seams;
  const auto kept_pictures = pictures_seams;
  const auto kept_history = ptl_history_seams;
  proto_library_install();
  EXPECT_EQ(located("Vevor", 0), own);
  EXPECT_EQ(located("Other", 0), "<none>");
  // The folder is read while an expression is running: the evaluator's place
  // in it stays where it was.
  static const char running[] = "+\"Sp_det2.mac\"";
  mac_interp.pc = running;
  char folder[PROTO_PATH_SIZE] = "";
  ASSERT_EQ(array_builtin_seams.proto_library_folder("Vevor.ptl", folder), 1);
  EXPECT_EQ(std::string(folder), folder_.str() + "program/Data/Proto/");
  EXPECT_EQ(mac_interp.pc, running);
  mac_interp.pc = nullptr;
  array_builtin_seams = kept_array;
  furn_model_seams = kept_model;
  furn_elem_seams = kept_elem;
  pictures_seams = kept_pictures;
  ptl_history_seams = kept_history;
  plat::set_program_folder("");
}

TEST_F(ProtoLibraryTest, AHistoryEntryWhoseFileHasGoneGivesWayToALaterOne) {
  const std::string gone = library("one/", "kitchen", "\"Кухня\", \"Шкафы\"");
  const std::string kept = library("two/", "kitchen", "\"Кухня\", \"Шкафы\"");
  const std::string bad = library("three/", "kitchen", "\"Кухня\", \"Шкафы\"", "tp");
  SetProtoLibPath(bad.c_str());
  SetProtoLibPath(kept.c_str());
  SetProtoLibPath(gone.c_str());
  SetProtoLibPath("");
  ASSERT_EQ(ProtoLibHistory(), (std::vector<std::string>{gone, kept, bad}));
  std::filesystem::remove(gone);
  char out[PROTO_PATH_SIZE] = "";
  ASSERT_EQ(FindProtoLibraryInHistory("KITCHEN.ptl", out, 1), 1);
  EXPECT_EQ(std::string(out), kept);
  // An entry that is there but fails the check ends the search.
  std::filesystem::remove(kept);
  shown();
  EXPECT_EQ(FindProtoLibraryInHistory("kitchen.ptl", out, 1), 0);
  EXPECT_EQ(shown(), std::vector<std::string>{said(13383, bad.substr(0, bad.size() - 4) + ".pts")});
  EXPECT_EQ(FindProtoLibraryInHistory("kitchen.ptl", out, 0), 1);
  EXPECT_EQ(std::string(out), bad);
}

// The program's paths of the libraries as an opening's prototype text meets
// them: the current library is written; an old text naming a library of the
// history keeps its values and makes that library current; with none current
// no text is made.
TEST_F(ProtoLibraryTest, AnOpeningsTextNamesTheCurrentLibraryOrOneOfTheHistory) {
  proto_library_paths_install();
  const std::string kitchen = library("one/", "kitchen", "\"Кухня\", \"Шкафы\"");
  const std::string bath = library("two/", "bath", "\"Ванная\", \"Шкафы\"");
  WALL_OPENING window{};
  window.kind = RK_WINDOW;
  window.proto_id = 12;
  EXPECT_EQ(OpeningProtoInfo(&window), 0);  // no current library
  EXPECT_EQ(window.proto_info, nullptr);
  SetProtoLibPath(kitchen.c_str());
  ASSERT_EQ(OpeningProtoInfo(&window), 1);
  const std::string made = "\1" + kitchen + std::string("\0" "12\0" "0\0\1", 7);
  EXPECT_EQ(std::string(window.proto_info, made.size()), made);
  SetProtoLibPath(bath.c_str());  // kitchen goes into the history
  ASSERT_EQ(OpeningProtoInfo(&window), 1);
  EXPECT_EQ(std::string(window.proto_info, made.size()), made);
  EXPECT_STREQ(CurProtoLibPath(), kitchen.c_str());
  // A library neither current nor in the history: the text is made anew.
  const std::string other = "\1" + folder_.str() + "gone.ptl" + std::string("\0" "12\0" "0\0\1", 7);
  VFree(window.proto_info);
  window.proto_info = static_cast<char*>(VMalloc(static_cast<std::int32_t>(other.size() + 1)));
  std::memcpy(window.proto_info, other.data(), other.size() + 1);
  ASSERT_EQ(OpeningProtoInfo(&window), 1);
  EXPECT_EQ(std::string(window.proto_info, made.size()), made);
  WallOpeningFree(&window);
  proto_library_paths_uninstall();
}

TEST_F(ProtoLibraryTest, ADatabaseLibraryGivesItsTitleCountAndFirstPicture) {
  furn_test::ModelDbLibrary bound;
  ASSERT_TRUE(bound.ready());
  const std::string path = folder_.str() + "protos.mdb";
  {
    plat::Owned<CADOXCatalog> catalog(dbb.NewADOX_Catalog());
    ASSERT_TRUE(catalog && catalog->CreateDatabase(ModelDbConnection(path.c_str()).c_str()));
  }
  char title[PROTO_TITLE_SIZE] = "";
  EXPECT_EQ(LoadProtoArrayStr((folder_.str() + "none.mdb").c_str(), title), 1);
  EXPECT_EQ(LoadProtoArrayStr(path.c_str(), title), 3);  // no ArrayStr table
  plat::Owned<CADODataBase> db(dbb.NewADO_Database());
  ASSERT_TRUE(db && db->Open(ModelDbConnection(path.c_str()).c_str(), "", ""));
  for (const char* sql : {"CREATE TABLE ArrayStr (ParCode INTEGER, ParValue VARCHAR(255))",
                          "CREATE TABLE PTT (Sort INTEGER, ProtoPic VARCHAR(255))",
                          "INSERT INTO ArrayStr VALUES (2, 'Other')"})
    ASSERT_TRUE(db->Execute(sql)) << sql;
  EXPECT_EQ(LoadProtoArrayStr(path.c_str(), title), 4);  // no row of code 1
  for (const char* sql : {"INSERT INTO ArrayStr VALUES (1, 'Kitchen')", "INSERT INTO PTT VALUES (2, 'b.bmp')",
                          "INSERT INTO PTT VALUES (1, 'a.bmp')", "INSERT INTO PTT VALUES (3, '../c.bmp')"})
    ASSERT_TRUE(db->Execute(sql)) << sql;
  db->Close();
  ASSERT_EQ(LoadProtoArrayStr(path.c_str(), title), 0);
  EXPECT_STREQ(title, "Kitchen");
  std::ofstream(folder_.str() + "a.bmp") << "x";
  int count = 0;
  std::string picture;
  ASSERT_EQ(ProtoDbFirstPicture(path.c_str(), &count, &picture), 1);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(picture, folder_.str() + "a.bmp");
}

}  // namespace
