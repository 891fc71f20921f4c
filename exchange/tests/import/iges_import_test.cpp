// The IGES reader's framing: the Global section (defaults, delimiters,
// Hollerith texts across lines), units, line ends, short lines, the order
// and numbering of sections, unsupported entities, colours defined later and
// the Terminate line.
#include "exchange/import/iges_import.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/app/seams.h"
#include "core/text/resfield.h"
#include "geom/kernel/elem_data.h"
#include "geom/model/o_types.h"
#include "exchange/tests/import/import_fixture.h"
#include "scene/model/scene_model.h"

namespace {

using import_test::ImportTest;

struct IgesEntity {
  int type;
  std::string parameters;
  int colour = 0;
  int form = 0;
};

// A whole file: Start, the Global lines given, a directory of the entities,
// their parameter lines and the Terminate line, each line ended by eol.
struct IgesFile {
  std::vector<std::string> global = {"1H,,1H;,4Htest,6Ht.iges,4Htest,4Htest,32,308,15,308,15,4Htest,1.,2,2HMM,",
                                     "1,0.01,15H20261216.120000,1.E-08,100.,4Htest,4Htest,11,0;"};
  std::vector<IgesEntity> entities;
  std::string eol = "\r\n";
  bool terminate = true;
  bool odd_directory = false;

  std::string text() const {
    std::vector<std::string> lines;
    char buf[128];
    auto put = [&](const std::string& data, char section, int number) {
      std::snprintf(buf, sizeof buf, "%-72.72s%c%07d", data.c_str(), section, number);
      lines.emplace_back(buf);
    };
    put("test", 'S', 1);
    for (std::size_t i = 0; i < global.size(); ++i) put(global[i], 'G', static_cast<int>(i) + 1);
    std::vector<std::string> p;
    int d = 0;
    for (const IgesEntity& e : entities) {
      const int sequence = 2 * (d / 2) + 1;
      std::snprintf(buf, sizeof buf, "%8d%8d%8d%8d%8d%8d%8d%8d%8s", e.type, static_cast<int>(p.size()) + 1, 0, 0, 0, 0,
                    0, 0, "00000000");
      put(buf, 'D', ++d);
      std::snprintf(buf, sizeof buf, "%8d%8d%8d%8d%8d%8s%8s%8s%8d", e.type, 0, e.colour, 1, e.form, "", "", "", 0);
      put(buf, 'D', ++d);
      std::snprintf(buf, sizeof buf, "%-64.64s %7d", e.parameters.c_str(), sequence);
      p.emplace_back(buf);
    }
    if (odd_directory) put("     110       1       0       0       0       0       0       000000000", 'D', ++d);
    for (std::size_t i = 0; i < p.size(); ++i) put(p[i], 'P', static_cast<int>(i) + 1);
    std::string out;
    for (const std::string& l : lines) out += l + eol;
    if (terminate) {
      std::snprintf(buf, sizeof buf, "S%07dG%07dD%07dP%07d", 1, static_cast<int>(global.size()), d,
                    static_cast<int>(p.size()));
      std::snprintf(buf + 32, sizeof buf - 32, "%40sT%07d", "", 1);
      out += buf;
    }
    return out;
  }
};

std::int32_t iges_reader(BFS* s, ENT_LIST* l) { return iges_import(s, l); }

class IgesImportTest : public ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    unit_ = scene_unit_mm_get();
    scene_unit_mm_set(1.0);
  }
  void TearDown() override {
    scene_unit_mm_set(unit_);
    ImportTest::TearDown();
  }
  bool shown_field(int id, int n) const {
    std::string head = txt_res_field(id, n);
    head = head.substr(0, head.find('%'));
    for (const std::string& l : lines())
      if (l.find(head) != std::string::npos) return true;
    return false;
  }
  const LINE_DATA& line(std::size_t i) const { return *static_cast<const LINE_DATA*>(ent_data(objects().at(i))); }
  double unit_ = 1.0;
};

const IgesEntity kLine{110, "110,0.,0.,0.,1.,2.,3.;"};

TEST_F(IgesImportTest, EveryLineEndReadsTheSameLine) {
  for (const char* eol : {"\r\n", "\n", "\r", "\n\r"}) {
    IgesFile f;
    f.entities = {kLine};
    f.eol = eol;
    EXPECT_EQ(read(f.text(), iges_reader), 1) << "line end " << static_cast<int>(eol[0]);
    ASSERT_EQ(objects().size(), 1u);
    EXPECT_DOUBLE_EQ(line(0).end.z, 3);
    EXPECT_FALSE(shown(12691));
    obj_destroy_list(&list_);
    lst_init(&list_);
  }
}

TEST_F(IgesImportTest, UnitFlagsScaleAndAMissingFlagKeepsTheFileUnits) {
  const struct {
    const char* unit;
    double factor;
  } cases[] = {{"1,2HIN,", 25.4}, {"6,1HM,", 1000.0}, {"2,2HMM,", 1.0}};
  for (const auto& c : cases) {
    IgesFile f;
    f.global[0] = std::string("1H,,1H;,4Htest,6Ht.iges,4Htest,4Htest,32,308,15,308,15,4Htest,1.,") + c.unit;
    f.entities = {kLine};
    EXPECT_EQ(read(f.text(), iges_reader), 1);
    EXPECT_DOUBLE_EQ(line(0).end.y, 2 * c.factor) << c.unit;
    obj_destroy_list(&list_);
    lst_init(&list_);
  }
  // Only delimiters: the default delimiters, unit flag 0 reported, no scaling.
  IgesFile f;
  f.global = {",,;"};
  f.entities = {kLine};
  lines().clear();
  EXPECT_EQ(read(f.text(), iges_reader), 1);
  EXPECT_TRUE(shown_field(12687, 1));
  EXPECT_DOUBLE_EQ(line(0).end.y, 2);
}

TEST_F(IgesImportTest, HollerithDelimitersAndTextsAcrossLines) {
  IgesFile f;
  // ";" separates the parameters and "/" ends them; the native system id's
  // 20 characters start at column 65 and go on at column 1 of the next line.
  std::string first = "1H;;1H/;3Habc;4Hname;";
  first += std::string(61 - first.size(), ' ') + "20HABCDEFGH";
  ASSERT_EQ(first.size(), 72u);
  f.global = {first, "IJKLMNOPQRST;4Hprep;32;308;15;308;15;4Hrecv;1.;6;1HM;1;0.01;",
              "15H20261216.120000;1.E-08;100.;4Htest;4Htest;11;0/"};
  f.entities = {{110, "110;0.;0.;0.;1.;2.;3./"}};
  EXPECT_EQ(read(f.text(), iges_reader), 1);
  ASSERT_EQ(objects().size(), 1u);
  // The unit flag after the text was reached: metres.
  EXPECT_DOUBLE_EQ(line(0).end.z, 3000);
  EXPECT_FALSE(shown(12693));
}

TEST_F(IgesImportTest, ShortLinesAndAMissingTerminateKeepWhatWasMade) {
  IgesFile f;
  f.entities = {kLine, kLine};
  f.terminate = false;
  // The last entity's reading runs past the end: the objects before it stay.
  EXPECT_EQ(read(f.text(), iges_reader), 1);
  EXPECT_EQ(objects().size(), 1u);
  EXPECT_TRUE(shown_field(12687, 0));
  EXPECT_TRUE(shown(12689));
  // A line of 79 columns: '?' in column 80 and the short-line report.
  IgesFile g;
  g.entities = {kLine};
  std::string t = g.text();
  const std::size_t at = t.find("G0000002");
  t.erase(at - 1, 1);
  lines().clear();
  EXPECT_EQ(read(t, iges_reader), 2 - 2);
  EXPECT_TRUE(shown_field(12687, 0));
  bool question = false;
  for (const std::string& l : lines()) question = question || (l.size() >= 80 && l.substr(l.size() - 1) == "?");
  EXPECT_TRUE(question);
}

TEST_F(IgesImportTest, UnsupportedEntitiesAreReportedAndPassedOver) {
  IgesFile f;
  f.entities = {{116, "116,1.,2.,3.,0;"}, kLine};
  EXPECT_EQ(read(f.text(), iges_reader), 1);
  bool reported = false;
  for (const std::string& l : lines()) reported = reported || l.find("Type 116 Form 0 Index 1") != std::string::npos;
  EXPECT_TRUE(reported);
  EXPECT_FALSE(shown(12690));
}

TEST_F(IgesImportTest, ColourDefinedLaterStillApplies) {
  const APP_SEAMS saved = app_seams;
  // Greys, but entry 10 pure green (0x00BBGGRR).
  app_seams.pal_index_to_rgb = [](int i) -> std::uint32_t {
    if (i == 10) return 0x00FF00;
    const std::uint32_t g = static_cast<std::uint32_t>(i);
    return g | g << 8 | g << 16;
  };
  IgesFile later;
  // The line refers to DE 3, the colour definition written after it.
  later.entities = {{110, "110,0.,0.,0.,1.,2.,3.;", -3}, {314, "314,0.,100.,0.;"}};
  EXPECT_EQ(read(later.text(), iges_reader), 2);
  ASSERT_FALSE(objects().empty());
  EXPECT_EQ(objects()[0]->colour, 10);
  IgesFile standard;
  standard.entities = {{110, "110,0.,0.,0.,1.,2.,3.;", 2}};
  obj_destroy_list(&list_);
  lst_init(&list_);
  EXPECT_EQ(read(standard.text(), iges_reader), 1);
  EXPECT_EQ(objects()[0]->colour, 12);  // IGES red
  app_seams = saved;
}

TEST_F(IgesImportTest, FramingErrorsEndTheImport) {
  IgesFile odd;
  odd.entities = {kLine};
  odd.odd_directory = true;
  EXPECT_EQ(read(odd.text(), iges_reader), 0);
  EXPECT_TRUE(shown(12693));
  // A line number out of step.
  IgesFile f;
  f.entities = {kLine};
  std::string t = f.text();
  t.replace(t.find("G0000002"), 8, "G0000003");
  lines().clear();
  EXPECT_EQ(read(t, iges_reader), 0);
  EXPECT_TRUE(shown(12688));
  // A Terminate line that does not match.
  t = f.text();
  t.replace(t.find("P0000001", t.size() - 80), 8, "P0000009");
  lines().clear();
  EXPECT_EQ(read(t, iges_reader), 1);
  EXPECT_TRUE(shown(12690));
}

}  // namespace
