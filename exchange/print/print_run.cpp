/*
 * Runs the print commands, each as one job on the stack. A PrintJob sets print_ctx and loads the
 * settings, then a printer is opened or chosen, a list of page numbers is built, and
 * print_run_document sends each page through a draw callback. Callbacks receive just a page
 * number, so everything else reaches them through print_ctx or, for view images, through
 * g_run_images. While pages are drawn, print_progress_step keeps events moving, and this is how
 * Cancel gets through. Errors are collected in a flag on the context and shown once, either by the
 * document or by the end of the job.
 */
#include "exchange/print/print_run.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/app/hooks.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/text/textutil.h"
#include "exchange/print/print_options_dlg.h"
#include "exchange/print/print_page.h"
#include "exchange/print/print_preview_dlg.h"
#include "exchange/print/print_tvi_layout.h"
#include "exchange/print/print_view_images.h"
#include "exchange/print/tvi_dialogs.h"
#include "exchange/print/view_images_cmd.h"
#include "frame/seams.h"
#include "furniture/frame/core_handlers.h"
#include "furniture/frame/hook_table.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/messages.h"
#include "render/views/view_image.h"
#include "render/views/view_rec.h"

// Empty until print_install fills it; the jobs test each slot before calling it.
PRINT_SEAMS print_seams{};

namespace {

constexpr int kRunDone = 3;
constexpr unsigned kProgressMessage = 1025;
constexpr int kCountItem = 472;
// Both intervals count calls of print_progress_step. Events are handled far more often than the
// number is redrawn, so Cancel answers quickly at little cost.
constexpr long kProgressEvery = 5000;
constexpr long kPumpEvery = 256;
constexpr int kAskAboveSheets = 100;
constexpr int TXT_PRINT_FAILED = 4906, TXT_PRINT_ABORTED = 4907, TXT_MANY_SHEETS = 4905, TXT_PEN_OPTIONS = 32800;

// The frame of one job: its context named by print_ctx, its settings loaded,
// the replay's callbacks kept and put back however the job ends; a step that
// failed and was not reported yet is reported at the end.
class PrintJob {
 public:
  // The order matters: loading the settings needs print_ctx, and the callbacks must be saved
  // before they are cleared. Jobs must not be nested, because the destructor sets print_ctx to
  // null and not to an earlier job.
  PrintJob(PrintSet set, bool clear_callbacks) {
    print_ctx = &context_;
    context_.saved_hooks = dl_replay_hooks;
    settings_io(set);
    if (clear_callbacks) dl_replay_hooks = DL_REPLAY_HOOKS{};
  }
  ~PrintJob() {
    // The device goes first, while print_ctx and the job's callbacks are still in place. print_ctx
    // is cleared last, after the message.
    if (context_.device) context_.device.reset();
    dl_replay_hooks = context_.saved_hooks;
    if (context_.error) msg_show_boxed(TXT_PRINT_FAILED, nullptr, 0);
    print_ctx = nullptr;
  }
  // print_ctx points into this object, so a copy would leave it naming the wrong context.
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;
  PRINT_CONTEXT& context() { return context_; }

 private:
  static void settings_io(PrintSet set) {
    switch (set) {
      case PRINT_SET_DIRECT: print_settings_io_direct(0); break;
      case PRINT_SET_PP: print_settings_io_pp(0); break;
      case PRINT_SET_PRINT: print_settings_io_print(0); break;
      case PRINT_SET_TVI: print_settings_io_tvi(0); break;
    }
  }
  PRINT_CONTEXT context_;
};

void run_show_count(plat::TmplDialog& d, long count) {
  char text[32];
  std::snprintf(text, sizeof text, " %ld ", count);
  d.set_text(kCountItem, text);
}

std::intptr_t run_progress_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void*) {
  switch (message) {
    case plat::WM_INITDIALOG: return 1;
    case plat::WM_COMMAND:
      if ((wparam & 0xFFFF) == plat::IDCANCEL && print_ctx) {
        // Cancel just marks the job; the document itself is dropped by print_abort_proc. The
        // window pointer is cleared before the dialog ends, so that no further count is sent to
        // it.
        print_ctx->abort = true;
        print_ctx->progress = nullptr;
        d.end(plat::IDCANCEL);
      }
      return 1;
    case kProgressMessage: run_show_count(d, static_cast<long>(lparam)); return 1;
    default: return 0;
  }
}

// The stored pointer is compared with the open windows and not followed, so a window that has
// closed meanwhile gives null instead of a dangling access.
plat::TmplDialog* run_progress_window() {
  if (!print_ctx || !print_ctx->progress) return nullptr;
  for (plat::TmplDialog* d : plat::tmpl_host().modeless())
    if (d == print_ctx->progress) return d;
  return nullptr;
}

// While the job is not stopped, the events waiting are handled (the window's
// Cancel among them); a stopped job's document is dropped once.
bool print_abort_proc() {
  PRINT_CONTEXT& c = *print_ctx;
  // Handling the events can set the abort flag through Cancel, so the flag is tested again
  // afterwards and the document is dropped in the same call.
  if (!c.abort) plat::ui().pump_events(0);
  if (c.abort && c.device && !c.abort_sent) {
    c.device->abort();
    c.abort_sent = true;
  }
  return !c.abort;
}

int draw_print_page(int) { return print_page_print(); }
int draw_direct_page(int) { return print_page_direct(); }
int draw_preprint_page(int page) {
  // Turns a page number from 1 into column and row from 0. With 3 sheets across, page 5 is column
  // 1, row 1. The lower limit of 1 avoids a division by zero.
  const int across = std::max(print_ctx->pages_across, 1);
  return print_page_preprint((page - 1) % across, (page - 1) / across);
}

}  // namespace

// Does nothing outside a job, so it may be called whether or not one is running.
void print_progress_step() {
  if (!print_ctx) return;
  PRINT_CONTEXT& c = *print_ctx;
  ++c.counter;
  if (c.counter % kPumpEvery == 0) print_abort_proc();
  // The count is first shown at step 5001, then after each further 5001 steps.
  if (c.counter - c.shown > kProgressEvery) {
    c.shown = c.counter;
    if (plat::TmplDialog* d = run_progress_window()) d->send(kProgressMessage, 0, c.counter);
  }
}

// For 3 by 2 sheets, range 2 to 4 and 2 copies, the order is 2 3 4 2 3 4 collated and 2 2 3 3 4 4
// otherwise. A range that starts after its end, or no copies, gives an empty list.
std::vector<int> print_page_order(int across, int down, int from, int to, int copies, bool collate, bool fit) {
  const int n = std::max(across, 1) * std::max(down, 1);
  int first = from, last = to;
  // Fit-to-page goes before any range. A range ending past the last sheet is replaced by the whole
  // set: 2 to 9 of 6 sheets prints 1 to 6. A start of 0 with a given end is raised to 1 below.
  if (fit) {
    first = last = 1;
  } else if (to > n || (n > 1 && from == 0 && to == 0)) {
    first = 1, last = n;
  } else if (from == 0 && to == 0) {
    first = last = 1;
  }
  first = std::max(first, 1);
  std::vector<int> order;
  if (collate) {
    for (int copy = 0; copy < copies; ++copy)
      for (int p = first; p <= last; ++p) order.push_back(p);
  } else {
    for (int p = first; p <= last; ++p)
      for (int copy = 0; copy < copies; ++copy) order.push_back(p);
  }
  return order;
}

// The job must already hold an open device. Errors and a stop are reported here, so callers clear
// the error flag afterwards to keep the job's end from showing 4906 again.
void print_run_document(const std::vector<int>& pages, int (*draw)(int page)) {
  PRINT_CONTEXT& c = *print_ctx;
  std::string name, output;
  // No output file was chosen: nothing has been started, so the function leaves without a message.
  if (!print_doc_info(&name, &output)) return;
  c.abort = c.error = c.abort_sent = false;
  plat::TmplDialog* window =
      plat::tmpl_host().create_modeless(plat::ui().main_window(), "Printing", &run_progress_proc, nullptr, 0);
  c.progress = window;
  if (!c.device->begin_document(name, output)) {
    c.error = true;
  } else {
    if (window) run_show_count(*window, 0);
    for (int page : pages) {
      // Called before and after each page, so that Cancel is noticed even when a page takes too
      // few steps to reach the regular event handling.
      print_abort_proc();
      if (!c.device->start_page()) {
        c.error = true;
        break;
      }
      if (plat::TmplDialog* d = run_progress_window()) d->send(kProgressMessage, 0, page - 1);
      draw(page);
      print_abort_proc();
      c.device->end_page();
    }
    // A stopped job's document has already been dropped by print_abort_proc and must not be ended
    // as well.
    if (!c.abort) c.device->end_document();
  }
  // Looked up again, because Cancel may have closed the window during the run.
  if (plat::TmplDialog* d = run_progress_window()) plat::tmpl_host().destroy_modeless(d);
  c.progress = nullptr;
  if (c.error)
    msg_show_boxed(TXT_PRINT_FAILED, nullptr, 0);
  else if (c.abort)
    msg_show_boxed(TXT_PRINT_ABORTED, nullptr, 0);
}

int print_run() {
  PrintJob job(PRINT_SET_PRINT, true);
  PRINT_CONTEXT& c = job.context();
  // Set before the dialog opens, as its starting values.
  c.dialog.copies = 1;
  c.dialog.collate = true;
  c.dialog.to_file = false;
  // Only this job's print dialog offers the pen options.
  c.dialog.options = [] { print_options_dialog(plat::ui().main_window()); };
  c.dialog.options_caption = txt_load(TXT_PEN_OPTIONS);
  if (!print_choose_printer() || !c.device) return kRunDone;  // a failure is reported by the frame
  // One sheet with fit-to-page set gives page 1 once per copy: 3 copies make the list 1 1 1.
  const std::vector<int> pages = print_page_order(1, 1, 0, 0, c.dialog.copies, true, true);
  print_run_document(pages, &draw_print_page);
  // The settings are stored unless a step failed; stopping with Cancel does not prevent it. The
  // flag must be read here, before the next line clears it.
  if (!c.error) print_settings_io_print(1);
  c.error = false;
  return kRunDone;
}

int print_direct_run() {
  PrintJob job(PRINT_SET_DIRECT, false);
  PRINT_CONTEXT& c = job.context();
  // Leaves the error flag set, so the end of the job reports the missing printer.
  if (!print_open_default_printer()) return kRunDone;
  print_run_document({1}, &draw_direct_page);
  c.error = false;
  return kRunDone;
}

void print_preview_run(int preview_only) {
  PrintJob job(PRINT_SET_PP, false);
  PRINT_CONTEXT& c = job.context();
  // Set before the dialog opens, since the dialog works on this same context.
  c.view = views_state.view_current_index;
  c.dialog.copies = 1;
  c.dialog.collate = true;
  if (print_seams.preview_dialog) {
    if (!print_seams.preview_dialog()) return;
  } else if (!print_open_default_printer()) {
    return;
  }
  // With preview_only the dialog has done all the work; its printer is released when the job ends.
  if (!c.device || preview_only) return;
  int across = 1, down = 1;
  // Fit-to-page needs no counting and stays at one sheet. Otherwise the scale decides how many
  // sheets the view covers.
  if (!c.settings.fit_to_page && !print_count_sheets(c.settings.scale, &across, &down, nullptr, nullptr)) {
    msg_show(13001, txt_load(5175), 0);
    return;
  }
  // Must be stored before the document runs, because draw_preprint_page derives column and row
  // from it.
  c.pages_across = across, c.pages_down = down;
  // A mistyped scale could start thousands of sheets: asked first.
  if (across * down > kAskAboveSheets) {
    // The number is that of the full sheet set, without page range or copies: 10 by 10 prints
    // unasked, 11 by 10 asks about 110. No is the default button.
    const std::string question = text_format_strings(txt_load(TXT_MANY_SHEETS), {std::to_string(across * down)});
    if (plat::ui().message_box(plat::ui().main_window(), question.c_str(), "Ordel",
                               plat::MB_YESNO | plat::MB_ICONQUESTION | plat::MB_DEFBUTTON2) != plat::IDYES)
      return;
  }
  const std::vector<int> pages = print_page_order(across, down, c.dialog.from_page, c.dialog.to_page,
                                                  std::max(c.dialog.copies, 1), c.dialog.collate,
                                                  c.settings.fit_to_page != 0);
  print_run_document(pages, &draw_preprint_page);
  c.error = false;
}

namespace {

// The images of the view image job being printed.
struct RunImages {
  const std::vector<CViewImage*>* images = nullptr;
  const std::vector<PRINT_IMAGE_ENTRY>* entries = nullptr;
  std::vector<PRINT_IMAGE_SHEET> sheets;
} g_run_images;

// Page 1 is the first entry of the sheet list. The sheet's image index serves both the images and
// the entries, so these two lists must stay in the same order.
int draw_image_sheet(int page) {
  const PRINT_IMAGE_SHEET& sheet = g_run_images.sheets[static_cast<std::size_t>(page - 1)];
  const auto i = static_cast<std::size_t>(sheet.image);
  const PRINT_SETTINGS& s = print_ctx->settings;
  const PRINT_IMAGE_ENTRY& e = (*g_run_images.entries)[i];
  return print_image_sheet((*g_run_images.images)[i], e, print_image_scale(e, s.common_scale, s.scale), sheet.tile);
}

}  // namespace

namespace {

// Images no layout has scaled yet print at the scale that fits them on the frame.
void run_images_fill_scales(const std::vector<CViewImage*>& images, std::vector<PRINT_IMAGE_ENTRY>* scaled) {
  std::vector<PRINT_IMAGE_ENTRY> fitted;
  print_images_fit_scales(images, &fitted);
  for (std::size_t i = 0; i < scaled->size() && i < fitted.size(); ++i) {
    PRINT_IMAGE_ENTRY& e = (*scaled)[i];
    // A positive fit scale means that a layout has already scaled the image. For the others, a
    // chosen scale that is already positive is kept, and just the fit scale is filled in.
    if (e.fit_scale > 0) continue;
    e.fit_scale = fitted[i].fit_scale;
    if (e.chosen_scale <= 0) e.chosen_scale = e.kept_scale = fitted[i].fit_scale;
  }
}

// The sheets of the job's printer, numbered from 1 in printing order.
void run_images_document(const std::vector<CViewImage*>& images, const std::vector<PRINT_IMAGE_ENTRY>& entries,
                         int copies) {
  std::vector<PRINT_IMAGE_ENTRY> scaled = entries;
  run_images_fill_scales(images, &scaled);
  // Tiled images can take many sheets each: above the limit, asked first (one copy counted).
  const std::size_t once = print_image_sheet_list(images, scaled, 1).size();
  if (once > kAskAboveSheets &&
      once > static_cast<std::size_t>(std::count_if(scaled.begin(), scaled.end(),
                                                    [](const PRINT_IMAGE_ENTRY& e) { return e.selected != 0; }))) {
    const std::string question = text_format_strings(txt_load(TXT_MANY_SHEETS), {std::to_string(once)});
    if (plat::ui().message_box(plat::ui().main_window(), question.c_str(), "Ordel",
                               plat::MB_YESNO | plat::MB_ICONQUESTION | plat::MB_DEFBUTTON2) != plat::IDYES)
      return;
  }
  // Set after the question and emptied at the end, so no pointer to the local list outlives this
  // call.
  g_run_images = {&images, &scaled, print_image_sheet_list(images, scaled, copies)};
  std::vector<int> pages(g_run_images.sheets.size());
  for (std::size_t i = 0; i < pages.size(); ++i) pages[i] = static_cast<int>(i) + 1;
  if (!pages.empty()) print_run_document(pages, &draw_image_sheet);
  print_ctx->error = false;
  g_run_images = {};
}

}  // namespace

void print_view_images_run(const std::vector<CViewImage*>& images, const std::vector<PRINT_IMAGE_ENTRY>& entries,
                           int copies) {
  PrintJob job(PRINT_SET_TVI, false);
  // The selection is tested first, so an empty one opens no printer and shows no message.
  if (print_image_sheets(entries, copies).empty() || !print_open_default_printer()) return;
  run_images_document(images, entries, copies);
}

int print_view_images_job(TVI_CONTEXT* t) {
  if (!t || !t->list) return 0;
  PrintJob job(PRINT_SET_TVI, false);
  PRINT_CONTEXT& c = job.context();
  c.dialog.copies = 1;
  c.dialog.collate = true;
  // The range offered runs from the current image, counted from 0 in the list and from 1 here, to
  // the last one.
  c.dialog.max_page = c.dialog.to_page = static_cast<int>(t->entries.size());
  c.dialog.from_page = t->current + 1;
  if (!print_seams.image_layout) {
    if (print_image_sheets(t->entries, 1).empty() || !print_open_default_printer()) return 0;
    run_images_document(t->list->images, t->entries, 1);
    return 1;
  }
  // The default printer, else the print dialog; a failing dialog ends the job (4906), a cancelled one leaves
  // the layout without a printer.
  if (!print_open_default_printer()) {
    // The default printer's failure has set the flag. It is cleared because the dialog is a second
    // try; otherwise a cancelled layout would still end with 4906.
    c.error = false;
    if (!print_choose_printer()) return 0;
  }
  if (!print_seams.image_layout(t)) return 0;
  // Without a printer a confirmed layout prints nothing, yet the answer is still 1.
  if (c.device) run_images_document(t->list->images, t->entries, std::max(c.dialog.copies, 1));
  return 1;
}

// Until this has run, print_preview_run shows no dialog and goes straight to the default printer,
// and the image job skips its layout.
void print_install() {
  furn_core_handlers.print = &print_run;
  furn_core_handlers.prdirect = &print_direct_run;
  furn_core_handlers.prsetup = &cmd_prsetup;
  furn_core_handlers.view_images = &cmd_view_images;
  frame_seams.reports.print_preview_run = &print_preview_run;
  print_seams.preview_dialog = &print_preview_dialog;
  print_seams.image_layout = &print_tvi_layout_dialog;
  // The view image list's buttons call these slots; the module's own list leaves them alone.
  hook_set(HOOK_VIEW_IMAGES_PRINT, static_cast<HookViewImagesFn>(&print_view_images));
  hook_set(HOOK_VIEW_IMAGES_EXPORT, static_cast<HookViewImagesFn>(&export_view_images));
  // The module's own pair of slots for the same two buttons leads to the same routines.
  furn_later_slots.print_layout = reinterpret_cast<HookFn>(&print_view_images);
  // HookFn serves here just as a storage type: the pointer must be cast back to the routine's own
  // type before it is called.
  furn_later_slots.print_preview = reinterpret_cast<HookFn>(&export_view_images);
  tvi_dialogs_install();
}
