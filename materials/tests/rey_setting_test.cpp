// The ray tracer's settings dialog played by the answer script through the
// entry function: the quality presets, the picture size, the store check and
// the caller's record on Cancel.
#include "materials/dialogs/rey_setting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "core/text/textutil.h"
#include "platform/files/paths.h"
#include "platform/ui/ui_headless.h"
#include "ui/dialogs/dlg_entries.h"

namespace {

std::vector<std::string> g_rs_journal;

int rs_store_ray_settings(void* settings) {
  RaySettingsStore(*static_cast<RaySettings*>(settings));
  return 1;
}

// The fields the dialog edits, for comparing records.
std::string rs_fields_of(const RaySettings& r) {
  std::string s;
  for (int v : r.p) s += std::to_string(v) + ",";
  s += std::to_string(r.p8) + "," + std::to_string(r.p7) + "," + std::to_string(r.p9) + "," + std::to_string(r.p20);
  for (int v : {r.p21, r.p22, r.p23, r.p24, r.p25, r.p27, int(r.p26), r.store}) s += "," + std::to_string(v);
  return s + "," + r.p30;
}

class ReySettingDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    text_init_tables();  // settings keys compare without regard to case
    ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
    tmpl_language_finder_install();
    plat::headless_ui().clear_scripts();
    plat::headless_ui().set_echo_to_stderr(false);
    plat::headless_ui().set_journal_sink([](const std::string& line) { g_rs_journal.push_back(line); });
    g_rs_journal.clear();
    seams_ = dlg_entry_seams;
    rey_setting_install();
    opt_clear();
    percent_ = 100;
    ray_prefs_p61 = &percent_;
    ray_last_report.clear();
    ray_prefs_take_preset(&r_, 0);
    r_.p20 = 0;
    r_.p23 = 640, r_.p24 = 480;
  }
  void TearDown() override {
    dlg_entry_seams = seams_;
    rey_setting_seams = {};
    plat::headless_ui().set_journal_sink(nullptr);
    plat::headless_ui().clear_scripts();
    plat::tmpl_set_finder(nullptr);
    txt_lang_free();
    opt_clear();
  }
  int run(const std::string& steps, int source = 0) {
    EXPECT_TRUE(plat::headless_ui().load_answer_script(steps.c_str()).empty());
    return RunRaySettingsDialog(nullptr, &r_, &r_.store, source, &rs_store_ray_settings);
  }
  bool journal_has(const std::string& part) const {
    for (const std::string& line : g_rs_journal)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }

  DLG_ENTRY_SEAMS seams_{};
  std::int32_t percent_ = 100;
  RaySettings r_;
};

// The quality page is the second tab; its edits are 101..108 in the order
// Q1, Q2, Q3, Q5, Q6, Q7, Q8, Q9 and the list 231 holds Q4.
const char* kRsQualityTab = "dialog\nselect 1044 1\n";

TEST_F(ReySettingDialog, ValuesOfAPresetMoveTheSliderAndValuesOffAllClearTheCheck) {
  // Preset 0 typed into preset 3's values: matched, the position 3 / 9.
  EXPECT_EQ(run(std::string(kRsQualityTab) +
                "set 101 3\nset 102 2\nset 105 2\nset 106 10\nset 107 6\nset 108 10\nfocus 101\npress 1\n"),
            1);
  EXPECT_EQ(RaySettingsMatchPreset(&r_), 3);
  EXPECT_NEAR(r_.p20, 3 / 9.0, 1e-12);

  // Q8 at 3 is no preset's: custom, the position kept as -1 - 3 / 9 ...
  EXPECT_EQ(run(std::string(kRsQualityTab) + "set 107 3\nfocus 101\npress 1\n"), 1);
  EXPECT_EQ(r_.p7, 3);
  EXPECT_NEAR(r_.p20, -1 - 3 / 9.0, 1e-12);
  // ... so checking 432 again brings preset 3 back: the slider stayed at 3.
  EXPECT_EQ(run(std::string(kRsQualityTab) + "check 432 1\npress 1\n"), 1);
  EXPECT_EQ(r_.p7, 6);
  EXPECT_NEAR(r_.p20, 3 / 9.0, 1e-12);

  // The slider copies its preset; values are clamped to their ranges.
  EXPECT_EQ(run(std::string(kRsQualityTab) + "scroll 371 7\npress 1\n"), 1);
  EXPECT_EQ(RaySettingsMatchPreset(&r_), 7);
  EXPECT_EQ(run(std::string(kRsQualityTab) + "set 101 9\nset 106 250\nset 102 2.95\nfocus 101\npress 1\n"), 1);
  EXPECT_EQ(r_.p[0], 3);
  EXPECT_EQ(r_.p[1], 3);
  EXPECT_FLOAT_EQ(r_.p8, 100.0f);
}

TEST_F(ReySettingDialog, CustomSizeAboveOneOnlyAndThePercentageClamped) {
  EXPECT_EQ(run("dialog\ncheck 503 1\nset 101 1\nset 102 300\nset 104 55\npress 1\n"), 1);
  EXPECT_EQ(r_.p22, 2);
  EXPECT_EQ(r_.p23, 640);  // a width of 1 is not stored
  EXPECT_EQ(r_.p24, 300);
  EXPECT_EQ(percent_, 55);

  // A fixed mode shows its own size and leaves the custom one alone.
  r_.mode_size[1][0] = 1024, r_.mode_size[1][1] = 768;
  EXPECT_EQ(run("dialog\ncheck 502 1\nset 104 150\npress 1\n"), 1);
  EXPECT_EQ(r_.p22, 1);
  EXPECT_EQ(r_.p23, 640);
  EXPECT_EQ(percent_, 100);
}

TEST_F(ReySettingDialog, TheFileMustBeOfAPictureKindTheRendererWrites) {
  const std::string tga = ::testing::TempDir() + "rey.tga";
  // The page's save check shares its id with the dialog's store check, which
  // the script reaches first: the record asks for saving.
  r_.p25 = 1;
  EXPECT_EQ(run("dialog\npress 201\npress 1\nfile " + ::testing::TempDir() + "rey.png\n"), 1);
  EXPECT_TRUE(journal_has(txt_load(13410)));
  EXPECT_EQ(std::string(r_.p30), "");
  EXPECT_EQ(r_.p25, 1);
  EXPECT_EQ(run("dialog\npress 201\npress 1\nfile " + tga + "\n"), 1);
  EXPECT_EQ(std::string(r_.p30), tga);

  // Where saving is not allowed the check is cleared and stays so.
  rey_setting_seams.saving_allowed = [] { return 0; };
  EXPECT_EQ(run("dialog\npress 1\n"), 1);
  EXPECT_EQ(r_.p25, 0);
}

TEST_F(ReySettingDialog, TheStoreCheckKeepsTheSettingsForTheNextRun) {
  // Without the check nothing is stored.
  EXPECT_EQ(run("dialog\ncheck 503 1\nset 101 800\npress 1\n"), 1);
  EXPECT_EQ(opt_get_int("Ray.P23", -1), -1);

  EXPECT_EQ(run(std::string(kRsQualityTab) + "scroll 371 5\ncheck 431 1\npress 1\n"), 1);
  EXPECT_EQ(r_.store, 1);
  EXPECT_EQ(opt_get_int("Ray.P23", -1), 800);
  EXPECT_EQ(opt_get_int("Ray.P7", -1), 8);
  EXPECT_EQ(opt_get_int("Ray.P61", -1), 100);
  RaySettings next;
  int p61 = 0;
  ray_prefs_load(&next, nullptr, &p61);
  EXPECT_EQ(rs_fields_of(next).substr(0, 40), rs_fields_of(r_).substr(0, 40));
  EXPECT_EQ(RaySettingsMatchPreset(&next), 5);
  EXPECT_EQ(next.p23, 800);

  // The entry clears the store field before each run.
  opt_clear();
  EXPECT_EQ(run("dialog\npress 1\n"), 1);
  EXPECT_EQ(r_.store, 0);
  EXPECT_EQ(opt_get_int("Ray.P7", -1), -1);
}

TEST_F(ReySettingDialog, CancelGivesTheCallersRecordBackUntouched) {
  const std::string before = rs_fields_of(r_);
  EXPECT_EQ(run(std::string(kRsQualityTab) + "scroll 371 9\nset 108 40\nfocus 101\nselect 1044 0\ncheck 503 1\n"
                                           "set 101 999\ncheck 431 1\nesc\n"),
            0);
  EXPECT_EQ(rs_fields_of(r_), before);
  EXPECT_EQ(percent_, 100);
  EXPECT_EQ(opt_get_int("Ray.P9", -1), -1);
}

TEST_F(ReySettingDialog, TheStatusPageShowsTheLastReportWhenAsked) {
  ray_last_report = "Время: 2 с\nЛучей: 1000";
  // Without a source the third tab is not there: the step is refused.
  EXPECT_EQ(run("dialog\nselect 1044 2\npress 1\n"), 1);
  EXPECT_TRUE(journal_has("step refused (control 1044)"));
  g_rs_journal.clear();
  EXPECT_EQ(run("dialog\nselect 1044 2\npress 1\n", 1), 1);
  EXPECT_FALSE(journal_has("step refused"));
  // Enter on a page is the dialog's OK.
  EXPECT_EQ(run("dialog\nselect 1044 1\nset 107 3\nfocus 101\nenter\n"), 1);
  EXPECT_EQ(r_.p7, 3);
}

}  // namespace
