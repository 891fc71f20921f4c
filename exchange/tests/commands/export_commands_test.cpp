// The exp3d and exp2d commands at the prompt: the options they ask and keep,
// the refused DXF release and plot size, the scene file that a 2D export of
// scene objects may not replace, and the slots they call.
#include "exchange/commands/export_commands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app/app_record.h"
#include "core/app/seams.h"
#include "core/msg/lang_text.h"
#include "core/settings/setblocks.h"
#include "exchange/export3d/exp3d_dispatch.h"
#include "exchange/export3d/export_walk.h"
#include "geom/model/o_slots.h"
#include "macro/tests/macro_test_env.h"
#include "scene/export/model_export.h"
#include "scene/import/dxf_groups.h"
#include "testing/temp_folder.h"
#include "ui/files/filedlg.h"
#include "ui/prompts/value_prompts.h"

namespace {

using macro_test::Feed;

struct Export2dCall {
  int kind;
  std::string path;
  double size[2];
};
std::vector<Export2dCall> g_2d;

class ExportCommandsTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    app_records_alloc();
    for (std::int16_t id : {1018, 1019, 1021, 1022, 1037}) std::memcpy(kept_[id % 32], settings_block_variable(id), 4);
    seams_ = model_export_seams;
    exp3d_options_defaults();
    exp3d_install();
    export_command_state = EXPORT_COMMAND_STATE{};
    for (std::int16_t id : kBlocks2d) {
      const auto* b = static_cast<const unsigned char*>(settings_block_variable(id));
      kept_2d_.emplace_back(b, b + (id == EXP2D_MATCHING ? 32 : 4));
    }
    export2d_switches_store();
    // The colour questions of the options, as the interface's start-up fills them.
    value_prompts_install();
    cmd_set_handler(86, cmd_exp3d);
    cmd_set_handler(1009, cmd_exp2d);
    g_2d.clear();
    slot_set_export_metafile([](int kind, const char* path, int, const double*, const double*, const double*,
                                const double* size, int, int, std::int32_t* count) {
      g_2d.push_back({kind, path, {size[0], size[1]}});
      *count = 2;
      return 1;
    });
    w_ = work_.str();
  }
  void TearDown() override {
    slot_set_export_3d(nullptr);
    slot_set_export_metafile(nullptr);
    app_seams.req_colour = nullptr;
    model_export_seams = seams_;
    export_command_state = EXPORT_COMMAND_STATE{};
    for (std::int16_t id : {1018, 1019, 1021, 1022, 1037}) std::memcpy(settings_block_variable(id), kept_[id % 32], 4);
    for (std::size_t i = 0; i < kept_2d_.size(); ++i)
      std::memcpy(settings_block_variable(kBlocks2d[i]), kept_2d_[i].data(), kept_2d_[i].size());
    app_records_free();
    MacroTest::TearDown();
  }
  static void type(std::initializer_list<std::string> lines) {
    Feed feed(lines);
    mac_cmd_loop();
  }
  static bool said_text(const std::string& text) {
    for (const auto& l : macro_test::g_lines)
      if (l.text.find(text) != std::string::npos) return true;
    for (const auto& b : ordel_test::HeadlessBoxes::ui().boxes())
      if (b.text.find(text) != std::string::npos) return true;
    return false;
  }
  std::string q(const char* name) const { return "\"" + w_ + name + "\""; }

  ordel_test::TempFolder work_{"exp_cmd"};
  std::string w_;
  unsigned char kept_[32][4] = {};
  static constexpr std::int16_t kBlocks2d[] = {EXP2D_MONOCHROME,     EXP2D_EXACT,           EXP2D_FULL_EXTENTS,
                                               EXP2D_MATCHING,       EXP2D_METAFILE_WIDTH,  EXP2D_METAFILE_HEIGHT,
                                               EXP2D_METAFILE_FRAME, EXP2D_METAFILE_PLACEABLE, EXP2D_LABEL};
  std::vector<std::vector<unsigned char>> kept_2d_;
  MODEL_EXPORT_SEAMS seams_{};
};

TEST_F(ExportCommandsTest, StlDecimalsAreStoredAndAnEmptyAnswerKeepsThem) {
  exp3d_option_set(EXP_DECIMALS, 5);
  type({"exp3d stl 3 " + q("a.stl")});
  EXPECT_EQ(export_decimals(), 3);
  EXPECT_EQ(ordel_test::file_bytes(w_ + "a.stl"), "solid\r\nendsolid\r\n");
  EXPECT_TRUE(said_text(w_ + "a.stl"));
  type({"exp3d stl", ""});  // an empty line keeps them (the file prompt then finds no name)
  EXPECT_EQ(export_decimals(), 3);
}

TEST_F(ExportCommandsTest, DxfReleaseThirteenIsRefusedAndTwelveTaken) {
  exp3d_option_set(EXP_DXF_RELEASE, 10);
  type({"exp3d dxf version 13", "12", "binary done " + q("c.dxf")});
  EXPECT_TRUE(said_text(txt_load(12619)));
  EXPECT_EQ(exp3d_option(EXP_DXF_RELEASE), 12);
  EXPECT_EQ(exp3d_option(EXP_DXF_BINARY), 1);
  EXPECT_EQ(ordel_test::file_bytes(w_ + "c.dxf").substr(0, 18), "AutoCAD Binary DXF");
  // The dialogue's check marks showed the switches as they were when it last asked.
  EXPECT_EQ(keyword_find(17567)->state & 1, 1);
  EXPECT_EQ(keyword_find(17566)->state & 1, 0);
}

TEST_F(ExportCommandsTest, PlotWidthOutsideItsBoundsIsAskedAgain) {
  type({"exp2d hpgl width 801", "800 continue " + q("p")});
  EXPECT_TRUE(said_text(text_format_strings(txt_load(5801), {"1", "800"})));
  ASSERT_EQ(g_2d.size(), 1u);
  EXPECT_EQ(g_2d[0].kind, 0);
  EXPECT_EQ(g_2d[0].path, w_ + "p.plt");
  EXPECT_EQ(g_2d[0].size[0], 800);
}

struct PictureCall {
  int width, height, kind, quality;
  std::string path;
};
std::vector<PictureCall> g_pictures;

// A raster kind: a typed number is the background and then the size is
// asked; the picture slot gets the size, the kind and the JPEG quality.
TEST_F(ExportCommandsTest, RasterSizeAndQualityReachThePictureSlot) {
  g_pictures.clear();
  slot_set_export_picture([](int width, int height, int kind, int, int, int, int quality, int, int, int, int,
                             const char* path) {
    g_pictures.push_back({width, height, kind, quality, path});
    return 1;
  });
  type({"exp2d jpeg jquality 101", "60 size 1", "640 480 continue " + q("r")});
  type({"exp2d bmp 5 320 200 " + q("s")});
  slot_set_export_picture(nullptr);
  EXPECT_TRUE(said_text(text_format_strings(txt_load(5801), {"0", "100"})));
  EXPECT_TRUE(said_text(text_format_strings(txt_load(5801), {"2", "5000"})));
  ASSERT_EQ(g_pictures.size(), 2u);
  EXPECT_EQ(g_pictures[0].kind, 305);
  EXPECT_EQ(g_pictures[0].quality, 60);
  EXPECT_EQ(g_pictures[0].width, 640);
  EXPECT_EQ(g_pictures[0].path, w_ + "r.jpg");
  EXPECT_EQ(g_pictures[1].kind, 7);
  EXPECT_EQ(g_pictures[1].width, 320);
  EXPECT_EQ(g_pictures[1].height, 200);
  EXPECT_EQ(export_command_state.background, 5);
}

// Background and pen colours are asked at the colour question: a number in
// the palette is taken, 240 and above is no background.
TEST_F(ExportCommandsTest, TheRasterColoursAreAskedAtTheColourQuestion) {
  slot_set_export_picture([](int, int, int, int, int, int, int, int, int, int, int, const char*) { return 1; });
  const struct {
    const char* answers;
    int background, pen;
  } cases[] = {{"background 9 hemcolor 12", 9, 12}, {"background 250", 242, 12}};
  for (const auto& c : cases) {
    type({std::string("exp2d bmp ") + c.answers + " continue " + q("c")});
    EXPECT_EQ(export_command_state.background, c.background) << c.answers;
    EXPECT_EQ(export_command_state.pen, c.pen) << c.answers;
  }
  slot_set_export_picture(nullptr);
}

// The 2D switches live in their settings blocks: what the option pages leave
// there is what the next export takes.
TEST_F(ExportCommandsTest, TwoDimensionalSwitchesAreKeptInTheirSettingsBlocks) {
  std::int32_t v = 2000;
  std::memcpy(settings_block_variable(EXP2D_METAFILE_WIDTH), &v, 4);
  v = 1;
  std::memcpy(settings_block_variable(EXP2D_MONOCHROME), &v, 4);
  std::memcpy(static_cast<unsigned char*>(settings_block_variable(EXP2D_MATCHING)) + 12, &v, 4);  // joining
  export2d_switches_load();
  EXPECT_EQ(export_command_state.metafile_size[0], 2000);
  EXPECT_EQ(export_command_state.flag_b, 1);
  EXPECT_EQ(export_command_state.switches[3], 1);
  export_command_state.projection_note = 1;
  export2d_switches_store();
  std::int32_t label = 0;
  std::memcpy(&label, settings_block_variable(EXP2D_LABEL), 4);
  EXPECT_EQ(label, 1);
}

// The dialog of an empty answer offers every kind (its title and filter are two
// texts) with the options button, and only that dialog has the button.
TEST_F(ExportCommandsTest, TheKindsFileDialogHasAnOptionsButton) {
  auto& ui = ordel_test::HeadlessBoxes::ui();
  ui.push_file_choice(w_ + "d.dxf", 2);
  type({"exp2d", "", ""});
  ASSERT_FALSE(ui.file_choices().empty());
  EXPECT_TRUE(ui.file_choices().back().info_button);
  ASSERT_EQ(g_2d.size(), 1u);
  EXPECT_EQ(g_2d[0].kind, 3);
  char path[260] = "";
  EXPECT_EQ(file_dialog_filtered("a|*.a|", 1, path, "t", 1), 0);  // later dialogs are without it
  EXPECT_FALSE(ui.file_choices().back().info_button);
}

TEST_F(ExportCommandsTest, SceneObjectsMayNotReplaceTheSceneItself) {
  std::snprintf(app_record->scene_file, sizeof app_record->scene_file, "%sPlan.J7", w_.c_str());
  type({"exp2d j7 done " + q("plan.j7")});
  EXPECT_TRUE(said_text(txt_load(4170)));
  EXPECT_TRUE(g_2d.empty());
}

}  // namespace
