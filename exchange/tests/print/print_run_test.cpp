#include "exchange/print/print_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "exchange/print/print_options_dlg.h"
#include "exchange/print/print_page.h"
#include "exchange/print/print_preview_dlg.h"
#include "exchange/print/print_tvi_layout.h"
#include "exchange/print/print_view_images.h"
#include "exchange/print/tvi_dialogs.h"
#include "exchange/tests/print/recording_device.h"
#include "frame/seams.h"
#include "platform/text/numfmt.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/messages.h"
#include "render/palette/palette.h"
#include "render/tests/displist/dl_fixture.h"
#include "render/views/view_image.h"

namespace print_run_cases {

using print_test::RecordingDevice;

std::vector<std::string> g_log;
std::vector<print_test::RecordingPage> g_pages;  // the last device's pages, kept when the job ends
std::function<void()> g_on_page;
int g_copies = 1;
bool g_cancel_dialog = false;

std::unique_ptr<plat::PrintDevice> make_device() {
  auto d = std::make_unique<RecordingDevice>(&g_log);
  d->on_page = g_on_page;
  d->keep = &g_pages;
  return d;
}

// Cancel in the "Printing" window, as the user presses it.
void press_cancel() {
  for (plat::TmplDialog* d : plat::tmpl_host().modeless()) d->send(plat::WM_COMMAND, plat::IDCANCEL, 0);
}

class PrintRun : public dl_test::DisplistTest {
 protected:
  void SetUp() override {
    DisplistTest::SetUp();
    pal_init();
    tmpl_language_finder_install();
    hooks_ = dl_replay_hooks;
    // The views' replay as the screen has it, to see it come back.
    dl_replay_hooks.line = [](const VP2_MAP*, double, double, double, double) {};
    screen_ = dl_replay_hooks;
    g_log.clear();
    g_pages.clear();
    g_on_page = nullptr;
    g_copies = 1;
    g_cancel_dialog = false;
    print_device_source.open_default = [](const plat::PrintPageSetup&) { return make_device(); };
    print_device_source.choose = [](plat::PrintDialogRequest& r, bool* cancelled) -> std::unique_ptr<plat::PrintDevice> {
      *cancelled = g_cancel_dialog;
      if (g_cancel_dialog) return nullptr;
      r.copies = g_copies;
      return make_device();
    };
    segment_in_view();
  }
  void TearDown() override {
    EXPECT_EQ(dl_replay_hooks.line, screen_.line) << "the views draw as before";
    EXPECT_TRUE(plat::tmpl_host().modeless().empty()) << "no window left";
    EXPECT_EQ(print_ctx, nullptr);
    dl_replay_hooks = hooks_;
    print_device_source = {};
    print_seams = {};
    plat::tmpl_set_finder(nullptr);
    opt_clear();
    DisplistTest::TearDown();
  }
  static void segment_in_view() {
    BSTREAM& s = list(0);
    header(s, object(5), 5);
    segment(s, 10, 10, 90, 90);
    end(s);
  }
  std::vector<std::string> box_texts() const {
    std::vector<std::string> out;
    for (const auto& b : boxes_.shown()) out.push_back(b.text);
    return out;
  }
  int pages() const {
    int n = 0;
    for (const std::string& l : g_log) n += l == "page";
    return n;
  }
  DL_REPLAY_HOOKS hooks_, screen_;
};

TEST_F(PrintRun, PagesComeInTheOrderOfTheRangeCopiesAndCollation) {
  using V = std::vector<int>;
  struct Case {
    int across, down, from, to, copies;
    bool collate, fit;
    V pages;
  };
  for (const Case& c : {Case{2, 2, 0, 0, 3, true, false, {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}},
                        Case{2, 2, 0, 0, 3, false, false, {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}},
                        Case{2, 2, 2, 3, 2, true, true, {1, 1}},
                        Case{2, 2, 2, 9, 1, true, false, {1, 2, 3, 4}},
                        Case{2, 2, 2, 3, 1, true, false, {2, 3}},
                        Case{1, 1, 0, 0, 2, true, false, {1, 1}},
                        Case{1, 1, 0, 0, 0, true, false, {}}}) {
    EXPECT_EQ(print_page_order(c.across, c.down, c.from, c.to, c.copies, c.collate, c.fit), c.pages)
        << c.across << "x" << c.down << " " << c.from << ".." << c.to << " copies " << c.copies;
  }
}

// The Help buttons of the print dialog and of its printer set-up, as each print dialog the
// jobs open offers them (here pressed by the dialog's stand-in, which is then cancelled).
TEST_F(PrintRun, ThePrintDialogAndItsSetUpOpenTheirHelpTopics) {
  static std::vector<std::intptr_t> topics;
  topics.clear();
  frame_seams.help.html_call = [](void*, const char*, int, std::intptr_t data) {
    topics.push_back(data);
    return 1;
  };
  print_device_source.choose = [](plat::PrintDialogRequest& r, bool* cancelled) -> std::unique_ptr<plat::PrintDevice> {
    *cancelled = true;
    if (r.help) r.help();
    if (r.setup_help) r.setup_help();
    return nullptr;
  };
  EXPECT_EQ(print_run(), 3);
  frame_seams.help.html_call = nullptr;
  EXPECT_EQ(topics, (std::vector<std::intptr_t>{12441, 12440}));
  EXPECT_EQ(pages(), 0);
}

TEST_F(PrintRun, DirectPrintingPrintsOnePageAndSavesNothing) {
  EXPECT_EQ(print_direct_run(), 3);
  std::string name = txt_load(4168);
  name += txt_load(4105);  // the loaded texts share their buffers
  EXPECT_EQ(g_log, (std::vector<std::string>{"begin " + name, "page", "end page", "end"}));
  EXPECT_EQ(g_pages.size(), 1u);
  EXPECT_TRUE(box_texts().empty());
  std::uint8_t bytes[PRINT_SETTINGS_SIZE];
  EXPECT_EQ(opt_get_raw("Print.PrDirect", bytes, PRINT_SETTINGS_SIZE, OPT_ANY), 0);
}

TEST_F(PrintRun, WithoutAPrinterTheJobIsToldAsFailedAndNothingIsPrinted) {
  print_device_source = {};  // the headless backend has no printer
  EXPECT_EQ(print_direct_run(), 3);
  EXPECT_TRUE(g_log.empty());
  EXPECT_EQ(box_texts(), std::vector<std::string>{txt_load(4906)});
}

TEST_F(PrintRun, CancelInThePrintingWindowEndsTheJobWithTheAbortTextOnly) {
  g_on_page = &press_cancel;
  print_direct_run();
  EXPECT_EQ(box_texts(), std::vector<std::string>{txt_load(4907)});
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "abort"), 1);
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "end"), 0);
}

TEST_F(PrintRun, APageRefusedAfterCancelReportsAFailure) {
  print_seams.preview_dialog = [] {
    print_open_default_printer();
    print_ctx->dialog.copies = 2;
    return 1;
  };
  g_on_page = &press_cancel;
  print_preview_run(0);
  EXPECT_EQ(box_texts(), std::vector<std::string>{txt_load(4906)});
  EXPECT_EQ(pages(), 1);
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "refused"), 1);
}

TEST_F(PrintRun, ThePrintDialogsCopiesPrintAndACancelledDialogPrintsNothing) {
  g_copies = 3;
  print_run();
  EXPECT_EQ(pages(), 3);
  EXPECT_TRUE(box_texts().empty());
  std::uint8_t bytes[PRINT_SETTINGS_SIZE];
  EXPECT_EQ(opt_get_raw("Print.Print", bytes, PRINT_SETTINGS_SIZE, OPT_ANY), PRINT_SETTINGS_SIZE);
  g_log.clear();
  g_cancel_dialog = true;
  print_run();
  EXPECT_TRUE(g_log.empty());
  EXPECT_TRUE(box_texts().empty());
}

TEST_F(PrintRun, PreprintFittedPrintsTheFirstPageOncePerCopy) {
  print_seams.preview_dialog = [] {
    print_open_default_printer();
    print_ctx->settings.fit_to_page = 1;
    print_ctx->dialog.copies = 2;
    print_ctx->dialog.from_page = 2, print_ctx->dialog.to_page = 3;
    return 1;
  };
  print_preview_run(0);
  EXPECT_EQ(pages(), 2);
  ASSERT_EQ(g_pages.size(), 2u);
  EXPECT_EQ(g_pages.back().lines.size(), 1u);
  // Cancel in the dialog: nothing.
  g_log.clear();
  print_seams.preview_dialog = [] { return 0; };
  print_preview_run(0);
  EXPECT_TRUE(g_log.empty());
  EXPECT_TRUE(box_texts().empty());
}

TEST_F(PrintRun, ASheetSetOfMoreThanAHundredSheetsIsAskedAboutFirst) {
  print_seams.preview_dialog = [] {
    print_open_default_printer();
    print_ctx->settings.fit_to_page = 0;
    print_ctx->settings.visible_only = 1;
    print_ctx->settings.scale = 0.01;  // 100 x 100 units at 0.01 a millimetre: 10 m each way
    return 1;
  };
  print_preview_run(0);  // the box's default answer: No
  ASSERT_EQ(boxes_.count(), 1u);
  std::string question = txt_load(4905);
  question.resize(question.find('%'));
  EXPECT_EQ(boxes_.last_text().substr(0, question.size()), question);
  EXPECT_EQ(pages(), 0);
  EXPECT_TRUE(std::find(g_log.begin(), g_log.end(), "begin") == g_log.end());
}

using Step = plat::HeadlessUi::DialogStep;
Step step(Step::Kind kind, int id = 0, int value = 0, const std::string& text = {}) {
  Step s;
  s.kind = kind, s.id = id, s.value = value, s.text = text;
  return s;
}

// The page set-up dialog played by steps; what it stored under "Print.PP", read without repair.
PRINT_SETTINGS page_setup(std::vector<Step> steps) {
  ordel_test::HeadlessBoxes::ui().push_dialog_steps(steps);
  print_seams.preview_dialog = &print_preview_dialog;
  print_preview_run(0);
  std::uint8_t bytes[PRINT_SETTINGS_SIZE] = {};
  PRINT_SETTINGS s;
  s.reserved = -1;  // left so when nothing was stored
  print_settings_decode(bytes, opt_get_raw("Print.PP", bytes, PRINT_SETTINGS_SIZE, OPT_ANY), &s);
  return s;
}

TEST_F(PrintRun, PageSetupOkStoresItsSettingsWithSizeModeAndGapZero) {
  PRINT_SETTINGS s = page_setup({step(Step::Check, 435, 1), step(Step::Press, 1)});
  ASSERT_EQ(s.reserved, 0);
  EXPECT_EQ(s.black_white, 1);
  EXPECT_EQ(s.size_mode, 0);
  EXPECT_EQ(s.frame_gap_mm, 0);
  EXPECT_EQ(pages(), 1);  // fitted: one page
  PRINT_SETTINGS loaded;
  print_settings_load(PRINT_SET_PP, &loaded);
  EXPECT_EQ(loaded.frame_gap_mm, 1);
}

TEST_F(PrintRun, ATypedScaleIsLimitedAndKeptWhereItsSheetsCanBePrinted) {
  // A visible window of 0.001 units: even the smallest scale needs one sheet.
  VP2_MAP& window = views_state.view_array[0].proj.window;
  window.wx0 = window.wy0 = 0, window.wx1 = window.wy1 = 0.001;
  struct Case {
    const char* typed;
    double stored;
  };
  for (const Case& c : {Case{"0", 0.00001}, Case{"1000000", 100000}, Case{"2.5", 2.5}, Case{"abc", -1}}) {
    const PRINT_SETTINGS s = page_setup({step(Step::Check, 433, 0), step(Step::Check, 431, 1),
                                         step(Step::SetText, 106, 0, c.typed), step(Step::Focus, 109),
                                         step(Step::Press, 1)});
    if (c.stored > 0)
      EXPECT_EQ(s.scale, c.stored) << c.typed;
    else
      EXPECT_GT(s.scale, 0.00001) << "not a number: not taken as 0";
    EXPECT_EQ(s.fit_to_page, 0);
  }
}

TEST_F(PrintRun, TheAllViewsEntryChecksFitToPage) {
  const int views = print_layout_views();
  PRINT_SETTINGS s = page_setup({step(Step::Check, 433, 0), step(Step::Select, 231, views), step(Step::Press, 1)});
  EXPECT_EQ(s.all_views, 1);
  EXPECT_EQ(s.fit_to_page, 1);
  s = page_setup({step(Step::Select, 231, 0), step(Step::Press, 1)});
  EXPECT_EQ(s.all_views, 0);
}

TEST_F(PrintRun, CancelInThePageSetupStoresAndPrintsNothing) {
  const PRINT_SETTINGS s = page_setup({step(Step::Check, 435, 1), step(Step::Press, 2)});
  EXPECT_EQ(s.reserved, -1);
  EXPECT_EQ(pages(), 0);
  EXPECT_TRUE(box_texts().empty());
}

TEST_F(PrintRun, APrintedSizeGivesTheScaleAndItsSheets) {
  // The segment's 80 × 80 units printed 500 mm wide: 0.16 units a millimetre, 3 × 2 A4 sheets.
  // The height follows the width; one typed last decides.
  PRINT_SETTINGS s = page_setup({step(Step::Check, 433, 0), step(Step::Press, 502),
                                 step(Step::SetText, 107, 0, "500"), step(Step::Focus, 109), step(Step::Press, 1)});
  EXPECT_NEAR(s.scale, 80 / 500.0, 1e-5);
  EXPECT_EQ(s.size_mode, 0) << "the mode lasts as long as the dialog";
  EXPECT_EQ(pages(), 6);
  s = page_setup({step(Step::Check, 433, 0), step(Step::Press, 502), step(Step::SetText, 107, 0, "500"),
                  step(Step::Focus, 108), step(Step::SetText, 108, 0, "100"), step(Step::Focus, 109), step(Step::Press, 1)});
  EXPECT_NEAR(s.scale, 80 / 100.0, 1e-5);
  // A width of 0 is computed as 1e-20: the largest scale, one sheet.
  const int before = pages();
  s = page_setup({step(Step::Check, 433, 0), step(Step::Press, 502), step(Step::SetText, 107, 0, "0"),
                  step(Step::Focus, 109), step(Step::Press, 1)});
  EXPECT_EQ(s.scale, 100000);
  EXPECT_EQ(pages() - before, 1);
}

TEST_F(PrintRun, APrintedSizeOfTooManySheetsIsWarnedAboutOnce) {
  // 100 m wide: about 500 sheets across. The first OK only warns; Cancel then keeps the old settings.
  const std::vector<Step> typed = {step(Step::Check, 433, 0), step(Step::Press, 502),
                                   step(Step::SetText, 107, 0, "100000"), step(Step::Focus, 109),
                                   step(Step::Press, 1)};
  std::vector<Step> steps = typed;
  steps.push_back(step(Step::Press, 2));
  EXPECT_EQ(page_setup(steps).reserved, -1);
  EXPECT_EQ(pages(), 0);
  // A second OK takes it; the run asks about the sheets first (its default: No).
  steps = typed;
  steps.push_back(step(Step::Press, 1));
  const PRINT_SETTINGS s = page_setup(steps);
  EXPECT_NEAR(s.scale, 80 / 100000.0, 1e-7);
  EXPECT_EQ(pages(), 0);
  EXPECT_EQ(boxes_.count(), 1u);
}

TEST_F(PrintRun, TheSizeFieldsAreReadOnlyInTheSizeMode) {
  // Without the size mode a width typed changes nothing.
  const PRINT_SETTINGS s = page_setup({step(Step::Check, 433, 0), step(Step::SetText, 106, 0, "2"),
                                       step(Step::Focus, 107), step(Step::SetText, 107, 0, "500"),
                                       step(Step::Focus, 109), step(Step::Press, 1)});
  EXPECT_EQ(s.scale, 2);
}

TEST_F(PrintRun, ThePenOptionsShowTheWidthInTheUnitAndOkTakesThem) {
  PRINT_CONTEXT job;
  print_ctx = &job;
  job.settings.pen_width_mm = 0.2, job.settings.unit = 2;
  // In inches 0.2 mm shows as 0.008, which OK reads back.
  ordel_test::HeadlessBoxes::ui().push_dialog_steps(
      {step(Step::Select, 231, 0), step(Step::Check, 431, 1), step(Step::Check, 432, 0), step(Step::Press, 1)});
  EXPECT_EQ(print_options_dialog(nullptr), 1);
  EXPECT_DOUBLE_EQ(job.settings.pen_width_mm, 0.008 * 25.4);
  EXPECT_EQ(job.settings.black_white, 1);
  EXPECT_EQ(job.settings.white_as_grey, 0);
  EXPECT_EQ(job.settings.unit, 2) << "the unit is the dialog's own";
  // A width typed in centimetres, limited to 25.5 mm.
  ordel_test::HeadlessBoxes::ui().push_dialog_steps(
      {step(Step::Select, 231, 1), step(Step::SetText, 101, 0, "3"), step(Step::Press, 1)});
  EXPECT_EQ(print_options_dialog(nullptr), 1);
  EXPECT_EQ(job.settings.pen_width_mm, 25.5);
  // Cancel leaves them.
  ordel_test::HeadlessBoxes::ui().push_dialog_steps({step(Step::Check, 431, 0), step(Step::SetText, 101, 0, "1"),
                                                     step(Step::Press, 2)});
  EXPECT_EQ(print_options_dialog(nullptr), 0);
  EXPECT_EQ(job.settings.black_white, 1);
  EXPECT_EQ(job.settings.pen_width_mm, 25.5);
  print_ctx = nullptr;
}

TEST_F(PrintRun, OnlyThePrintCommandsDialogOffersThePenOptions) {
  // The user presses the options button in the print dialog and asks for black lines.
  static bool offered;
  offered = false;
  print_device_source.choose = [](plat::PrintDialogRequest& r, bool* cancelled) -> std::unique_ptr<plat::PrintDevice> {
    *cancelled = false;
    offered = static_cast<bool>(r.options);
    if (r.options) r.options();
    return make_device();
  };
  ordel_test::HeadlessBoxes::ui().push_dialog_steps({step(Step::Check, 431, 1), step(Step::Press, 1)});
  print_run();
  EXPECT_TRUE(offered);
  ASSERT_EQ(g_pages.size(), 1u);
  ASSERT_FALSE(g_pages[0].lines.empty());
  for (const print_test::Line& l : g_pages[0].lines) EXPECT_EQ(l.colour, 0u) << "black after the options";
  // The page set-up's printer button does not offer them.
  print_seams.preview_dialog = [] {
    print_choose_printer();
    return 0;
  };
  print_preview_run(0);
  EXPECT_FALSE(offered);
}

TEST_F(PrintRun, PrintingToAFileAsksForItsNameAndACancelledNamePrintsNothing) {
  print_device_source.choose = [](plat::PrintDialogRequest& r, bool* cancelled) -> std::unique_ptr<plat::PrintDevice> {
    *cancelled = false;
    r.to_file = true;
    r.file_name = "/tmp/named.pdf";
    return make_device();
  };
  auto& ui = ordel_test::HeadlessBoxes::ui();
  ui.push_file_choice("", 0);
  print_run();
  EXPECT_EQ(pages(), 0);
  EXPECT_TRUE(std::none_of(g_log.begin(), g_log.end(), [](const std::string& l) { return l.rfind("begin", 0) == 0; }));
  EXPECT_TRUE(box_texts().empty()) << "a cancelled name is no failure";
  ui.push_file_choice("/tmp/chosen.pdf", 0);
  print_run();
  EXPECT_EQ(pages(), 1);
  ASSERT_FALSE(g_log.empty());
  EXPECT_NE(std::find_if(g_log.begin(), g_log.end(),
                         [](const std::string& l) { return l.rfind("begin", 0) == 0 && l.find("> /tmp/chosen.pdf") != std::string::npos; }),
            g_log.end());
  // The name chosen last is offered next, before the one the print dialog named.
  ui.push_file_choice("", 0);
  print_run();
  ASSERT_FALSE(ui.file_choices().empty());
  EXPECT_EQ(ui.file_choices().back().initial, "/tmp/chosen.pdf");
  EXPECT_TRUE(ui.file_choices().back().save);
}

TEST_F(PrintRun, SelectedViewImagesPrintOneASheetEachOncePerCopy) {
  std::vector<CViewImage> images(3);
  std::vector<CViewImage*> list;
  const std::uint8_t colours[] = {3, 4, 5};
  for (int i = 0; i < 3; ++i) {
    view_image_create(&images[i]);
    BSTREAM& s = images[i].view.display_list;
    header(s, object(colours[i]), colours[i]);
    segment(s, 0, 0, 50, 50 + 10 * i);
    end(s);
    VP2_MAP& m = images[i].view.proj.window;
    m.wx0 = m.wy0 = 0, m.wx1 = m.wy1 = 100;
    list.push_back(&images[i]);
  }
  std::vector<PRINT_IMAGE_ENTRY> entries(3);
  entries[0].selected = entries[2].selected = 1;
  print_view_images_run(list, entries, 3);
  ASSERT_EQ(g_pages.size(), 6u);
  std::vector<std::uint32_t> got;
  for (const auto& page : g_pages) {
    ASSERT_EQ(page.lines.size(), 1u);
    got.push_back(page.lines[0].colour);
  }
  const std::uint32_t a = pal_index_to_rgb_impl(3), c = pal_index_to_rgb_impl(5);
  EXPECT_EQ(got, (std::vector<std::uint32_t>{a, a, a, c, c, c}));
  EXPECT_TRUE(box_texts().empty());
  for (CViewImage& i : images) view_image_destroy(&i);
}

// The list's print button: the images the list has selected, each at the
// scale that fits it (no layout has scaled them), once.
TEST_F(PrintRun, TheListsPrintButtonPrintsItsSelectedImagesFitted) {
  CViewImageList list;
  view_image_list_init(&list);
  for (int i = 0; i < 3; ++i) {
    auto* image = new CViewImage;
    view_image_create(image);
    BSTREAM& s = image->view.display_list;
    header(s, object(3), 3);
    segment(s, 0, 0, 500, 500);
    end(s);
    VP2_MAP& m = image->view.proj.window;
    m.wx0 = m.wy0 = 0, m.wx1 = m.wy1 = 1000;
    image->value_a = i != 1;
    list.images.push_back(image);
  }
  EXPECT_EQ(print_view_images(nullptr, "TVI", &list, 0), 1);
  ASSERT_EQ(g_pages.size(), 2u);
  for (const auto& page : g_pages) EXPECT_EQ(page.lines.size(), 1u);
  EXPECT_EQ(tvi_context, nullptr);
  // Nothing selected: no job.
  for (CViewImage* image : list.images) image->value_a = 0;
  g_pages.clear();
  EXPECT_EQ(print_view_images(nullptr, "TVI", &list, 0), 0);
  EXPECT_TRUE(g_pages.empty());
  view_image_list_free(&list);
}

// The list's print button through the layout: images of one line each, A and
// C selected; the layout's steps, its confirmation answered as scripted.
class PrintImageLayout : public PrintRun {
 protected:
  void SetUp() override {
    PrintRun::SetUp();
    view_image_list_init(&list_);
    const double sizes[] = {100, 100, 1000};
    for (int i = 0; i < 3; ++i) {
      auto* image = new CViewImage;
      view_image_create(image);
      BSTREAM& s = image->view.display_list;
      header(s, object(3), 3);
      segment(s, 0, 0, static_cast<float>(sizes[i]), static_cast<float>(sizes[i]));
      end(s);
      vp2_set_world_window(&image->view.proj.window, 0, 0, sizes[i], sizes[i]);
      view_image_set_title(image, i == 0 ? "A" : i == 1 ? "B" : "C");
      image->value_a = i != 1;
      list_.images.push_back(image);
    }
    print_seams.image_layout = &print_tvi_layout_dialog;
  }
  void TearDown() override {
    view_image_list_free(&list_);
    PrintRun::TearDown();
  }
  int run(std::vector<Step> steps, int current = 0) {
    ordel_test::HeadlessBoxes::ui().push_dialog_steps(steps);
    return print_view_images(nullptr, "TVI", &list_, current);
  }
  bool stored() const {
    std::uint8_t bytes[PRINT_SETTINGS_SIZE];
    return opt_get_raw("Print.TVI", bytes, PRINT_SETTINGS_SIZE, OPT_ANY) == PRINT_SETTINGS_SIZE;
  }
  CViewImageList list_;
};

TEST_F(PrintImageLayout, OkAsksWithTheCountThenPrintsTheSelectedImagesAndStoresTheSettings) {
  ASSERT_EQ(run({step(Step::Check, 433, 1), step(Step::Press, 1)}), 1);
  EXPECT_EQ(pages(), 2);
  ASSERT_EQ(box_texts().size(), 1u);
  EXPECT_EQ(box_texts()[0], plat::c_format(txt_load(4292), 2));
  EXPECT_TRUE(stored());
  EXPECT_EQ(tvi_context, nullptr);
}

TEST_F(PrintImageLayout, CancelInTheLayoutOrInItsQuestionPrintsNothing) {
  EXPECT_EQ(run({step(Step::Press, 2)}), 0);
  EXPECT_EQ(pages(), 0);
  EXPECT_FALSE(stored());
  ordel_test::HeadlessBoxes::ui().push_answers({plat::IDCANCEL});
  EXPECT_EQ(run({step(Step::Check, 433, 1), step(Step::Press, 1), step(Step::Press, 2)}), 0);
  EXPECT_EQ(pages(), 0);
  EXPECT_FALSE(stored());
}

TEST_F(PrintImageLayout, SelectionOperationsAndTheCurrentImagesBoxChooseTheSheets) {
  // "Only the current image" on the second, then the first added by its box.
  ASSERT_EQ(run({step(Step::Check, 433, 1), step(Step::Select, 233, 5), step(Step::Press, 202),
                 step(Step::Check, 440, 1), step(Step::Press, 1)},
                1),
            1);
  EXPECT_EQ(pages(), 2);
  EXPECT_EQ(box_texts().back(), plat::c_format(txt_load(4292), 2));
}

TEST_F(PrintImageLayout, ImagesThatDoNotFitAreListedAndTheWarningCanLeaveThemOut) {
  // A common scale at which only the two small images fit: C is listed.
  const std::vector<Step> layout = {step(Step::Check, 433, 0), step(Step::Check, 441, 1),
                                    step(Step::SetText, 111, 0, "1"), step(Step::Press, 1)};
  ordel_test::HeadlessBoxes::ui().push_dialog_steps(layout);
  ordel_test::HeadlessBoxes::ui().push_dialog_steps({step(Step::Press, 201)});  // the warning's "only those that fit"
  ASSERT_EQ(print_view_images(nullptr, "TVI", &list_, 0), 1);
  EXPECT_EQ(pages(), 1);
  EXPECT_TRUE(box_texts().empty());
  EXPECT_EQ(list_.images[2]->value_a, 1) << "the list's own flags stay";
  g_log.clear();
  // The warning's Cancel keeps the layout open; its own Cancel ends it.
  std::vector<Step> steps = layout;
  steps.push_back(step(Step::Press, 2));
  ordel_test::HeadlessBoxes::ui().push_dialog_steps(steps);
  ordel_test::HeadlessBoxes::ui().push_dialog_steps({step(Step::Press, 2)});
  EXPECT_EQ(print_view_images(nullptr, "TVI", &list_, 0), 0);
  EXPECT_EQ(pages(), 0);
  // Its OK prints them all, the part that fits of C.
  ordel_test::HeadlessBoxes::ui().push_dialog_steps(layout);
  ordel_test::HeadlessBoxes::ui().push_dialog_steps({step(Step::Press, 1)});
  EXPECT_EQ(print_view_images(nullptr, "TVI", &list_, 0), 1);
  EXPECT_EQ(pages(), 2);
}

// The warning's sheet options: C (1000 units at a common scale of 1, 5 x 4 frames) reduced
// into its sheet or printed on twenty; the option is stored with the settings. Above 100
// sheets the run asks first.
TEST_F(PrintImageLayout, TheWarningsSheetOptionReducesOrTilesTheImagesThatDoNotFit) {
  const auto layout = [](const char* scale) {
    return std::vector<Step>{step(Step::Check, 433, 0), step(Step::Check, 441, 1), step(Step::SetText, 111, 0, scale),
                             step(Step::Press, 1)};
  };
  const auto stored_option = [] {
    std::uint8_t bytes[PRINT_SETTINGS_SIZE] = {};
    PRINT_SETTINGS s;
    EXPECT_TRUE(print_settings_decode(bytes, opt_get_raw("Print.TVI", bytes, PRINT_SETTINGS_SIZE, OPT_ANY), &s));
    return s.sheet_option;
  };
  // Reduced: C's diagonal spans the frame's width (a pixel is 0.1 mm), A's its 100 mm.
  ordel_test::HeadlessBoxes::ui().push_dialog_steps(layout("1"));
  ordel_test::HeadlessBoxes::ui().push_dialog_steps({step(Step::Check, 502, 1), step(Step::Press, 1)});
  ASSERT_EQ(print_view_images(nullptr, "TVI", &list_, 0), 1);
  ASSERT_EQ(g_pages.size(), 2u);
  const auto width = [](const print_test::RecordingPage& page) {
    int left = 1 << 30, right = -(1 << 30);
    for (const print_test::Line& l : page.lines) left = std::min({left, l.x0, l.x1}), right = std::max({right, l.x0, l.x1});
    return right - left;
  };
  EXPECT_NEAR(width(g_pages[0]), 1000, 2);
  EXPECT_NEAR(width(g_pages[1]), 2020, 20);
  EXPECT_EQ(stored_option(), PRINT_SHEET_REDUCE);
  // Tiled: A, then C on 5 x 4 sheets, each with its piece of the diagonal at the scale.
  g_log.clear(), g_pages.clear();
  ordel_test::HeadlessBoxes::ui().push_dialog_steps(layout("1"));
  ordel_test::HeadlessBoxes::ui().push_dialog_steps({step(Step::Check, 503, 1), step(Step::Press, 1)});
  ASSERT_EQ(print_view_images(nullptr, "TVI", &list_, 0), 1);
  EXPECT_EQ(pages(), 21);
  EXPECT_EQ(stored_option(), PRINT_SHEET_TILE);
  ASSERT_EQ(g_pages.size(), 21u);
  // The diagonal runs from the bottom-left sheet to the top-right one, each piece at the scale.
  int drawn = 0;
  for (std::size_t i = 1; i < g_pages.size(); ++i) {
    if (g_pages[i].lines.empty()) continue;
    ++drawn;
    EXPECT_LE(width(g_pages[i]), 2021) << "sheet " << i;
  }
  EXPECT_GE(drawn, 5);
  EXPECT_LT(drawn, 20);
  EXPECT_TRUE(box_texts().empty());
  // At 0.2, A needs 3 x 2 sheets and C 25 x 18: asked with the count (the option kept), and No
  // prints nothing.
  g_log.clear(), g_pages.clear();
  ordel_test::HeadlessBoxes::ui().push_dialog_steps(layout("0.2"));
  ordel_test::HeadlessBoxes::ui().push_dialog_steps({step(Step::Press, 1)});
  ordel_test::HeadlessBoxes::ui().push_answers({plat::IDNO});
  EXPECT_EQ(print_view_images(nullptr, "TVI", &list_, 0), 1);
  EXPECT_EQ(pages(), 0);
  ASSERT_EQ(box_texts().size(), 1u);
  EXPECT_EQ(box_texts()[0], text_format_strings(txt_load(4905), {std::to_string(3 * 2 + 25 * 18)}));
}

// An image's scale typed in the layout is the one it prints at, also after another printer was
// chosen there (its margins then limited by that printer).
TEST_F(PrintImageLayout, AScaleTypedForAnImagePrintsAlsoAfterThePrinterChanged) {
  // The printer chosen there keeps 10 mm unprintable all round.
  print_device_source.choose = [](plat::PrintDialogRequest&, bool* cancelled) -> std::unique_ptr<plat::PrintDevice> {
    *cancelled = false;
    auto d = std::make_unique<RecordingDevice>(&g_log);
    d->metrics_.offset_x = d->metrics_.offset_y = 100;
    d->metrics_.printable_width = 1900, d->metrics_.printable_height = 2770;
    d->keep = &g_pages;
    return d;
  };
  for (const bool change : {false, true}) {
    // Only A, typed at 2 units a millimetre.
    std::vector<Step> steps = {step(Step::Check, 433, 0), step(Step::Select, 233, 5), step(Step::SetText, 106, 0, "2"),
                               step(Step::Focus, 109)};
    if (change) steps.push_back(step(Step::Press, 201));
    steps.push_back(step(Step::Press, 1));
    ASSERT_EQ(run(steps), 1);
    ASSERT_EQ(g_pages.size(), 1u);
    int left = 1 << 30, right = -(1 << 30);
    for (const print_test::Line& l : g_pages[0].lines)
      left = std::min({left, l.x0, l.x1}), right = std::max({right, l.x0, l.x1});
    EXPECT_NEAR(right - left, 500, 2) << "A's 100 units at 2 a millimetre: 50 mm at 254 dpi; printer changed " << change;
    std::uint8_t bytes[PRINT_SETTINGS_SIZE] = {};
    PRINT_SETTINGS stored;
    ASSERT_TRUE(print_settings_decode(bytes, opt_get_raw("Print.TVI", bytes, PRINT_SETTINGS_SIZE, OPT_ANY), &stored));
    for (double m : stored.margins) EXPECT_NEAR(m, change ? 10 : 4, 1e-9) << "limited by the printer";
    g_pages.clear();
  }
}

TEST_F(PrintImageLayout, TheWarningsLinesNameEachSelectedImageThatDoesNotFit) {
  std::vector<PRINT_IMAGE_ENTRY> e(3);
  e[0] = {10, 5, 5, 1, "A"};
  e[1] = {10, 5, 5, 0, "B"};
  e[2] = {10, 10, 10, 1, "C"};
  const std::string format = txt_res_field(TXT_TVI_IMAGES, 1);
  EXPECT_EQ(print_tvi_unfit_lines(e, 0, 0, 0),
            std::vector<std::string>{plat::c_format(format.c_str(), 1, "A", "25.00")});
  EXPECT_TRUE(print_tvi_unfit_lines(e, 1, 0, 0).empty());  // fitted to the sheet: everything fits
  EXPECT_EQ(print_tvi_unfit_lines(e, 0, 1, 5).size(), 2u);  // the common scale tells
}

}  // namespace print_run_cases
