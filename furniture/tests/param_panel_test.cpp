// "r_panNew.mac" served natively: the panel of the current parameter set with
// its thickness, edge angles, kerfs, slots and orientation; the messages of
// missing and wrong parameters; edge-band lengths and face looks.
#include "furniture/panels/param_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/app/hooks.h"
#include "core/files/bfs_le.h"
#include "core/text/resfield.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/panels/draft.h"
#include "furniture/panels/panel_desc.h"
#include "furniture/tests/param_panel_fixture.h"
#include "furniture/tobj/tobj_panel.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "platform/text/numfmt.h"

namespace {

struct Op {
  std::int32_t kind;
  std::vector<double> block;
  PNL_PLACE place;
};
struct Feature {
  std::int32_t side, code;
  std::vector<double> block;
  double place[2];
};

class ParamPanelTest : public furn_test::ParamSetTest {
 protected:
  void SetUp() override {
    ParamSetTest::SetUp();
    if (HasFatalFailure()) return;
    param_panel_install();
    const std::vector<std::pair<const char*, double>> numbers = {
        {"gCode", 7},   {"PanMater1", 40}, {"PanDir", 1},  {"DVP", 0},     {"RefineA", 1111},
        {"RefineF", 1111}, {"OptThick", 16}, {"SizeD", 720}, {"SizeB", 400}, {"TypePan", 12},
        {"CoorX", 0},   {"CoorY", 0},      {"CoorZ", 0}};
    for (auto& [n, v] : numbers) set(n, v);
    for (int i = 1; i <= 4; ++i) {
      set(name("BandColor", i), 0.0);
      for (const char* base : {"AnglTy", "AnglP1", "AnglP2", "BendSi", "SlotTy", "SlotSh", "SlotDe", "SlotWi"})
        set(name(base, i), 0.0);
      set(name("BandSi", i), "");
    }
    for (int j = 1; j <= 6; ++j) {
      for (const char* base : {"KerfDe", "KerfLe", "KerfDi", "KerfDs"}) set(name(base, j), 0.0);
      set(name("KerfWi", j), 4);
      set(name("KerfAF", j), "X");
      set(name("KerfBD", j), "X");
    }
  }
  void TearDown() override {
    param_panel_uninstall();
    ParamSetTest::TearDown();
  }
  static std::string name(const char* base, int i) { return base + std::to_string(i); }

  // Builds from the rows: the result, the new panel (null when none).
  ENT_HEADER* build(int expect = 3) {
    publish();
    const int before = scene_count();
    EXPECT_EQ(BuildPanelFromParams(), expect);
    if (scene_count() == before) return nullptr;
    // A panel group as the panel menu makes one, holding the Panel object.
    ENT_HEADER* group = scene_state.scene_objects.last;
    EXPECT_TRUE(IsObjBlob61(group));
    if (group->type != OT_GROUP) return group;
    for (ENT_HEADER* m = ent_data_as<COMPOSITE_DATA>(group)->members.first; m; m = m->links[0].next)
      if (m->type == OT_PANEL) return m;
    ADD_FAILURE() << "no Panel object in the group";
    return nullptr;
  }
  static D_POINT size_of(ENT_HEADER* panel) {
    D_POINT lo{}, hi{};
    EXPECT_TRUE(obj_extents(panel, &lo, &hi));
    return D_POINT{hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
  }
  static std::vector<double> doubles(const std::uint8_t* bytes, std::int32_t length) {
    std::vector<double> v(static_cast<std::size_t>(length / 8));
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = sf::image_get<double>(bytes, 8 * i);
    return v;
  }
  // What the visit reads of the panel's record (a view of the object's own).
  template <class Visit>
  static auto read_panel(ENT_HEADER* panel, Visit visit) {
    DRAFT w;
    EXPECT_TRUE(draft_from_panel(&w, panel, 0));
    auto out = visit(&w);
    draft_release(&w);
    return out;
  }
  static std::vector<Op> ops(ENT_HEADER* panel) {
    return read_panel(panel, [](DRAFT* w) {
      std::vector<Op> out;
      for (std::int32_t i = 0; i < w->ops.count; ++i) {
        const PNL_OP* op = pnl_op_at(w, i);
        std::int32_t kind = 0, length = 0;
        const std::uint8_t* params = nullptr;
        if (pnl_ref_load_params(op->reference, &kind, &length, &params))
          out.push_back({kind, doubles(params, length), op->place});
      }
      return out;
    });
  }
  static std::vector<Feature> features(ENT_HEADER* panel) {
    return read_panel(panel, [](DRAFT* w) {
      std::vector<Feature> out;
      for (std::int32_t i = 0; i < w->assigns.count; ++i) {
        const PNL_ASSIGN a = *pnl_assign_at(w, i);
        std::int32_t extra_length = 0, reference = 0;
        const std::uint8_t* extra = nullptr;
        if (!pnl_treatment_get(a.treatment, nullptr, &extra_length, &extra, nullptr, &reference)) continue;
        Feature f{a.side, 0, {}, {}};
        if (extra_length >= 16)
          f.place[0] = sf::image_get<double>(extra, 0), f.place[1] = sf::image_get<double>(extra, 8);
        // A treatment's own shape item: its generator kind, then the block.
        pnl_stage_reset();
        if (reference > 0 && pnl_stage_load(reference) && edbuf_length() >= 4) {
          const std::uint8_t* bytes = edbuf_bytes();
          f.code = sf::image_get<std::int32_t>(bytes, 0);
          f.block = doubles(bytes + 4, edbuf_length() - 4);
        }
        out.push_back(f);
      }
      return out;
    });
  }
  // The plate's 288-byte block.
  static std::vector<std::uint8_t> plate(ENT_HEADER* panel) {
    return read_panel(panel, [](DRAFT* w) {
      std::int32_t kind = 0, length = 0;
      const std::uint8_t* params = nullptr;
      std::vector<std::uint8_t> out;
      if (draft_outline_params(w, &kind, &length, &params) && kind == 2) out.assign(params, params + length);
      return out;
    });
  }
  static std::string missing(const char* parameter) {
    const std::string head = txt_res_field(29469, 5);
    return plat::c_format(txt_res_field(29469, 1), head.c_str(), parameter);
  }
  static std::string wrong(const char* value, const char* parameter) {
    const std::string head = txt_res_field(29469, 5);
    return plat::c_format(txt_res_field(29469, 0), head.c_str(), value, parameter);
  }
};

TEST_F(ParamPanelTest, TheThicknessComesFromOptThickOrTheMaterial) {
  struct Case {
    double opt;
    int stored;  // 0 none, 1 a number 22, 2 a text
    double thickness;
  } const cases[] = {{16, 1, 16}, {0, 1, 22}, {0, 0, 18}};
  for (const Case& c : cases) {
    tobj_tables_free();
    if (c.stored == 1) store(7, 40, {{1, 22}});
    set("OptThick", c.opt);
    ENT_HEADER* p = build();
    ASSERT_NE(p, nullptr) << c.opt;
    const D_POINT s = size_of(p);
    EXPECT_NEAR(s.x, 720, 1e-6);
    EXPECT_NEAR(s.y, 400, 1e-6);
    EXPECT_NEAR(s.z, c.thickness, 1e-6) << c.opt << " " << c.stored;
  }
  EXPECT_TRUE(shown().empty());
  // A stored thickness that is a text is refused, naming value 1.
  tobj_tables_free();
  std::vector<std::uint8_t> s;
  tobj_stream_text(&s, 1, 6, "толстая");
  tobj_stream_end(&s);
  tobj_stored_values_add(7, 40, s);
  set("OptThick", 0.0);
  EXPECT_EQ(build(0), nullptr);
  EXPECT_EQ(shown(), std::vector<std::string>{plat::c_format(txt_res_field(29469, 2), 1)});
}

TEST_F(ParamPanelTest, KerfsArePlacedAlongTheirSide) {
  // Kerf 1: the whole side D from 30 on, deeper than the panel, on face F.
  set("KerfAF1", "F"), set("KerfBD1", "D"), set("KerfDi1", 30), set("KerfDe1", 20), set("KerfDs1", 10);
  // Kerf 2: 100 long on side B, 50 from its start, 6 deep from face A.
  set("KerfAF2", "A"), set("KerfBD2", "B"), set("KerfLe2", 100), set("KerfDi2", 50), set("KerfDe2", 6);
  // Kerf 3: on face F, 5 deep; kerf 4: side "X" adds nothing.
  set("KerfAF3", "F"), set("KerfBD3", "D"), set("KerfLe3", 200), set("KerfDe3", 5);
  set("KerfAF4", "A"), set("KerfBD4", "X");
  ENT_HEADER* p = build();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(shown().empty());
  const std::vector<Op> made = ops(p);
  ASSERT_EQ(made.size(), 3u);
  struct Want {
    std::int32_t mode;
    double half, centre, edge, depth, direction;
  } const want[] = {
      {1, 361, 391, 12, -0.0, 1},   // 722 long centred at 30 + 361; depth over 16 is 0
      {7, 50, 300, 2, 6, -1},       // 400 - 100 - 50 + 50
      {1, 100, 100, 2, -5, 1},      // "F" negates the depth
  };
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(made[i].kind, 500);
    ASSERT_EQ(made[i].block.size(), 5u);
    EXPECT_DOUBLE_EQ(made[i].block[0], want[i].half);
    EXPECT_DOUBLE_EQ(made[i].block[1], 4);
    EXPECT_EQ(made[i].place.mode, want[i].mode);
    EXPECT_DOUBLE_EQ(made[i].place.a[0], want[i].centre);
    EXPECT_DOUBLE_EQ(made[i].place.a[1], want[i].edge);
    EXPECT_DOUBLE_EQ(made[i].place.a[3], want[i].depth);
    EXPECT_DOUBLE_EQ(made[i].place.normal.z, want[i].direction);
    EXPECT_EQ(made[i].place.flags, PNL_CUT);
  }
}

TEST_F(ParamPanelTest, AWrongKerfLetterIsSaidAndOnlyThatKerfLeftOut) {
  set("KerfAF2", "Q"), set("KerfBD2", "D");
  set("KerfAF5", "A"), set("KerfBD5", "Z");
  set("KerfAF6", "A"), set("KerfBD6", "D"), set("KerfDe6", 3);
  ASSERT_EQ(TObjParseCalcStack("100;101,2(0)"), 1);
  std::string stack;
  TObjFormatCalcStack(&stack, false);
  ENT_HEADER* p = build();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(ops(p).size(), 1u);
  const std::vector<std::string> said = shown();
  ASSERT_EQ(said.size(), 4u);  // each with the calculation stack after it
  EXPECT_EQ(said, (std::vector<std::string>{wrong("Q", "KerfAF2"), stack, wrong("Z", "KerfBD5"), stack}));
}

TEST_F(ParamPanelTest, AMissingParameterEndsTheBuildNamingIt) {
  const std::vector<Row> all = rows_;
  for (const char* gone : {"KerfWi3", "BandColor4", "SizeB", "SlotTy2", "AnglP23", "BandSi1", "gCode", "OptThick"}) {
    rows_ = all;
    drop(gone);
    EXPECT_EQ(build(0), nullptr) << gone;
    EXPECT_EQ(shown(), std::vector<std::string>{missing(gone)});
  }
  // Group 21 reads its material from PanMater.
  rows_ = all;
  set("gCode", 21);
  EXPECT_EQ(build(0), nullptr);
  EXPECT_EQ(shown(), std::vector<std::string>{missing("PanMater")});
  // A slot's own parameters are read by its type.
  rows_ = all;
  set("SlotTy1", 1);
  drop("SlotWi1");
  EXPECT_EQ(build(0), nullptr);
  EXPECT_EQ(shown(), std::vector<std::string>{missing("SlotWi1")});
  EXPECT_EQ(scene_count(), 0);
}

TEST_F(ParamPanelTest, EdgeAnglesGoIntoThePlateBlock) {
  set("AnglTy1", 5), set("AnglP11", 15), set("AnglP21", 25);
  set("AnglTy3", 2), set("AnglP13", 8), set("AnglP23", 9);
  set("BendSi2", 12.5);
  ENT_HEADER* p = build();
  ASSERT_NE(p, nullptr);
  const std::vector<std::uint8_t> b = plate(p);
  ASSERT_EQ(b.size(), 288u);
  EXPECT_EQ(sf::image_get<double>(b.data(), 0), 720);
  EXPECT_EQ(sf::image_get<double>(b.data(), 8), 400);
  struct Edge {
    std::int32_t code;
    double p1, p2, p3;
  } const want[4] = {{2, 15, 25, 15}, {0, 0, 0, 0}, {4, 8, 0, 0}, {0, 0, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    const std::size_t at = 80 + 36 * static_cast<std::size_t>(i);
    EXPECT_EQ(sf::image_get<std::int32_t>(b.data(), at), want[i].code) << i;
    EXPECT_EQ(sf::image_get<double>(b.data(), at + 4), want[i].p1) << i;
    EXPECT_EQ(sf::image_get<double>(b.data(), at + 12), want[i].p2) << i;
    EXPECT_EQ(sf::image_get<double>(b.data(), at + 20), want[i].p3) << i;
  }
  EXPECT_EQ(sf::image_get<double>(b.data(), 224 + 8), 12.5);
  // An edge type outside 0..5 is named with its value.
  set("AnglTy4", 7);
  EXPECT_EQ(build(0), nullptr);
  EXPECT_EQ(shown(), std::vector<std::string>{wrong("7", "AnglTy4")});
}

TEST_F(ParamPanelTest, SlotsGoOnTheirFaces) {
  // Slot 1 on side B straight; slot 3 on side D stepped (mode 1), also on
  // the rounded corner that goes with side D; slot 2 angled by 0 and slot 4
  // angled past the thickness are left out.
  set("AnglTy1", 2), set("AnglP11", 30);
  set("SlotTy1", 1), set("SlotSh1", 3), set("SlotDe1", 8), set("SlotWi1", 4);
  set("SlotTy3", 3), set("SlotDe3", 6), set("SlotWi3", 1);
  set("SlotTy2", 2), set("SlotDe2", 5), set("SlotWi2", 0.0);
  set("SlotTy4", 2), set("SlotDe4", 16), set("SlotWi4", 30);
  ENT_HEADER* p = build();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(shown().empty());
  const std::vector<Feature> f = features(p);
  ASSERT_EQ(f.size(), 3u);
  int straight = 0, stepped = 0;
  for (const Feature& x : f) {
    SCOPED_TRACE(x.side);
    if (x.code == 1000) {
      ++straight;
      EXPECT_EQ(x.block, (std::vector<double>{4, 8}));
      EXPECT_EQ(x.place[0], 3);
    } else {
      ++stepped;
      EXPECT_EQ(x.code, 1005);
      EXPECT_EQ(x.block, (std::vector<double>{16, 0, 6}));
      EXPECT_EQ(x.place[0], 0.5);
    }
    EXPECT_EQ(x.place[1], 0);
  }
  EXPECT_EQ(straight, 1);
  EXPECT_EQ(stepped, 2);
}

TEST_F(ParamPanelTest, AngledSlotsByTheirDepthAndAngle) {
  struct Case {
    double shift, depth, angle;
    std::vector<double> block;
    double second;
  } const cases[] = {
      {0, 6, 45, {16, 10, 10, 0, 0}, 0},       // v 6
      {-0.5, 2, 45, {22, 22, 22, 0, 0}, 3},    // v -6: the block widens, the place moves
      {0, 10, -45, {16, 0, 0, 6, 6}, 0},       // w 6
      {0.5, 4, -45, {20, 0, 0, 20, 20}, 2},    // w 20 > 16
  };
  for (const Case& c : cases) {
    set("SlotTy1", 2), set("SlotSh1", c.shift), set("SlotDe1", c.depth), set("SlotWi1", c.angle);
    ENT_HEADER* p = build();
    ASSERT_NE(p, nullptr);
    const std::vector<Feature> f = features(p);
    ASSERT_EQ(f.size(), 1u) << c.angle << " " << c.depth;
    EXPECT_EQ(f[0].code, 1006);
    ASSERT_EQ(f[0].block.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(f[0].block[i], c.block[i], 1e-9) << i << " " << c.depth;
    EXPECT_EQ(f[0].place[0], 0.5);
    EXPECT_NEAR(f[0].place[1], c.second, 1e-9);
  }
}

TEST_F(ParamPanelTest, TypePanTurnsThePlate) {
  struct Case {
    int type;
    D_POINT size;
  } const cases[] = {{12, {720, 400, 16}}, {11, {16, 400, 720}}, {13, {400, 16, 720}}, {14, {400, 16, 720}}};
  set("CoorX", 100), set("CoorY", 200), set("CoorZ", 300);
  for (const Case& c : cases) {
    set("TypePan", c.type);
    ENT_HEADER* p = build();
    ASSERT_NE(p, nullptr);
    D_POINT lo{}, hi{};
    ASSERT_TRUE(obj_extents(p, &lo, &hi));
    EXPECT_NEAR(hi.x - lo.x, c.size.x, 1e-6) << c.type;
    EXPECT_NEAR(hi.y - lo.y, c.size.y, 1e-6) << c.type;
    EXPECT_NEAR(hi.z - lo.z, c.size.z, 1e-6) << c.type;
    EXPECT_NEAR(lo.x, 100, 1e-6) << c.type;
    EXPECT_NEAR(lo.z, 300, 1e-6) << c.type;
    // The panel menu reads the group back: the plate's sizes, whatever the turn.
    PanelDesc d;
    ASSERT_TRUE(PanelDescFromObject(p->owner, &d, 0)) << c.type;
    EXPECT_NEAR(d.width(), 720, 1e-6) << c.type;
    EXPECT_NEAR(d.height(), 400, 1e-6) << c.type;
    EXPECT_NEAR(d.thickness, 16, 1e-6) << c.type;
    EXPECT_EQ(d.material, 40) << c.type;
  }
  // No orientation: said, nothing added.
  const int before = scene_count();
  set("TypePan", 9);
  EXPECT_EQ(build(0), nullptr);
  EXPECT_EQ(scene_count(), before);
  EXPECT_EQ(shown(), std::vector<std::string>{wrong("9", "TypePan")});
}

TEST_F(ParamPanelTest, EdgeLengthsAndFaceLooksOfTheBody) {
  store(7, 40, {{3, 12}, {11, 50}});  // the panel's look, half transparent
  store(23, 55, {{3, 30}});           // side A's finishing look
  set("RefineA", "55"), set("BandColor2", 77);  // a text entry reads as its number
  set("AnglTy1", 2), set("AnglP11", 30);  // a corner rounded by 30 goes with side D
  ENT_HEADER* p = build();
  ASSERT_NE(p, nullptr);
  ENT_HEADER* body = ent_data_as<PANEL_DATA>(p)->members.first;
  while (body && pnl_tag_of(body) != PNL_TAG_PART) body = body->links[0].next;
  ASSERT_NE(body, nullptr);
  double v = 0;
  struct Length {
    const char* name;
    double value;
  } const lengths[] = {{"Facer_B", 370}, {"Facer_C", 400}, {"Facer_D", 690 + 15 * M_PI}, {"Facer_E", 720}};
  for (const Length& l : lengths) {
    ASSERT_EQ(elem_attr_get_number(body, l.name, &v), 1) << l.name;
    EXPECT_NEAR(v, l.value, 1e-6) << l.name;
  }
  EXT_WORK* w = ext_work_alloc();
  ASSERT_NE(w, nullptr);
  ext_unpack(body, w);
  EXPECT_EQ(w->material[0], 1012);
  EXPECT_EQ(w->material[1], 1012);
  EXPECT_EQ(w->material[3], 1077);  // band 2 on face 5 - 2
  EXPECT_EQ(w->material[5], 1030);  // side A
  EXPECT_EQ(w->material[6], 1012);  // side F keeps the panel's look
  EXPECT_EQ(w->mapping[1].angle, 90.0f);  // PanDir 1: across
  EXPECT_EQ(w->mapping[3].angle, 0.0f);
  EXPECT_FLOAT_EQ(w->defaults.transparency, 0.5f);
  ext_work_release(w);
  EXPECT_TRUE(p->flags & 0x8000);
}

TEST_F(ParamPanelTest, NamesServedNativelyAndFilesRun) {
  hook_set(HOOK_PARAM_OBJECT_QUERY, &RunMacroNativeHook);
  publish();
  const std::string folder = folder_.str();
  // The full name in any case is built here; no file is looked for.
  EXPECT_EQ(TObjRunModuleMacro("R_PANNEW.MAC", folder.c_str(), 0, nullptr), 3);
  EXPECT_EQ(scene_count(), 1);
  EXPECT_EQ(RunMacroNativeHook("r_panNew"), 2);
  EXPECT_EQ(RunMacroNativeHook("Board.mac"), 2);
  // Without its extension the name is a macro file's.
  write("r_panNew", "global ran;\nran=7\n");
  TObjRunModuleMacro("r_panNew", folder.c_str(), 0, nullptr);
  EXPECT_EQ(number("ran"), 7);
  EXPECT_EQ(scene_count(), 1);
  app_hooks[HOOK_PARAM_OBJECT_QUERY] = nullptr;
}

}  // namespace
