/*
 * Gives the running job its settings, its printer and its page geometry, all kept in the context
 * that print_ctx points to. Settings are loaded first, because the page set-up handed to a printer
 * comes from them. Opening a printer, by default or through the dialog, then reads its metrics,
 * and from these come the pixel and millimetre rectangles and the corrected margins. The
 * print_device_source hooks, where filled, take the place of the platform's own printer calls. The
 * document name and the output file are worked out last, when the document is about to start.
 */
#include <algorithm>
#include <cstring>

#include "core/app/app_record.h"
#include "core/msg/lang_text.h"
#include "exchange/print/print_job.h"
#include "frame/help.h"
#include "render/views/view_rec.h"

PRINT_CONTEXT* print_ctx = nullptr;
PRINT_DEVICE_SOURCE print_device_source{};

namespace {

constexpr double kPrinterMinFrameMm = 5;
// The print dialog's and its printer set-up's help topics.
constexpr int kPrintHelpTopic = 12441, kPrintSetupHelpTopic = 12440;
std::string g_last_print_file;  // proposed again until the program ends

// The set is noted in the context for loading and saving alike; without a running job nothing is
// touched and the result is 0.
int printer_settings_io(PrintSet set, int save) {
  if (!print_ctx) return 0;
  PRINT_CONTEXT& c = *print_ctx;
  c.set = set;
  if (save) return print_settings_save(set, &c.settings);
  const int read = print_settings_load(set, &c.settings);
  // A negative view number stands for the active view, and the result is held to the last view of
  // the layout. With 4 views, a stored 7 gives 3, while -1 with view 2 active gives 2.
  if (set == PRINT_SET_DIRECT) {
    const int active = views_state.view_current_index;
    const int chosen = c.settings.view_number < 0 ? active : c.settings.view_number;
    c.view_to_print = std::min(chosen, print_layout_views() - 1);
  }
  return read;
}

PRINT_IRECT printer_intersect(const PRINT_IRECT& a, const PRINT_IRECT& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}
PRINT_MRECT printer_intersect(const PRINT_MRECT& a, const PRINT_MRECT& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Any orientation other than 2 is passed on as 1, so a stored 0 or an odd value still makes a
// valid set-up.
plat::PrintPageSetup printer_setup_of(const PRINT_SETTINGS& s) {
  return {s.paper_size, s.orientation == 2 ? 2 : 1, s.duplex};
}

}  // namespace

int print_settings_io_direct(int save) { return printer_settings_io(PRINT_SET_DIRECT, save); }
int print_settings_io_pp(int save) { return printer_settings_io(PRINT_SET_PP, save); }
int print_settings_io_print(int save) { return printer_settings_io(PRINT_SET_PRINT, save); }
int print_settings_io_tvi(int save) { return printer_settings_io(PRINT_SET_TVI, save); }

// Pixels are cut towards zero, not rounded: 10 mm at 600 dpi is 236.2 and gives 236. The metrics
// must already be in the context; clip may be null.
void print_mm_rect_to_device(PRINT_IRECT* out, const PRINT_MRECT& mm, const PRINT_IRECT* clip) {
  const plat::PrintMetrics& m = print_ctx->page.metrics;
  const auto x = [&](double v) { return static_cast<int>(v / 25.4 * m.dpi_x); };
  const auto y = [&](double v) { return static_cast<int>(v / 25.4 * m.dpi_y); };
  PRINT_IRECT r{x(mm.left), y(mm.top), x(mm.right), y(mm.bottom)};
  *out = clip ? printer_intersect(r, *clip) : r;
}

// A resolution of 0 gives 0 mm instead of a division by zero.
void print_device_rect_to_mm(PRINT_MRECT* out, const PRINT_IRECT& px, const PRINT_MRECT* clip) {
  const plat::PrintMetrics& m = print_ctx->page.metrics;
  const auto x = [&](int v) { return m.dpi_x > 0 ? v * 25.4 / m.dpi_x : 0.0; };
  const auto y = [&](int v) { return m.dpi_y > 0 ? v * 25.4 / m.dpi_y : 0.0; };
  PRINT_MRECT r{x(px.left), y(px.top), x(px.right), y(px.bottom)};
  *out = clip ? printer_intersect(r, *clip) : r;
}

void print_apply_metrics(const plat::PrintMetrics& metrics) {
  PRINT_CONTEXT& c = *print_ctx;
  PRINT_GEOMETRY& g = c.page;
  // Stored before anything else, because both conversion functions read the resolution from the
  // context and not from the argument.
  g.metrics = metrics;
  const plat::PrintMetrics& m = g.metrics;
  // What remains after the left offset and the printable width: 4960 physical, offset 100 and 4760
  // printable leave 100 on the right.
  g.unprintable_right = m.physical_width - m.offset_x - m.printable_width;
  g.unprintable_bottom = m.physical_height - m.offset_y - m.printable_height;
  g.mm_per_px_x = m.dpi_x > 0 ? 25.4 / m.dpi_x : 0;
  g.mm_per_px_y = m.dpi_y > 0 ? 25.4 / m.dpi_y : 0;
  // Right and bottom are the last pixel inside, hence the - 1: a width of 4960 runs from 0 to
  // 4959.
  g.paper = {0, 0, m.physical_width - 1, m.physical_height - 1};
  g.printable = {m.offset_x, m.offset_y, m.offset_x + m.printable_width - 1, m.offset_y + m.printable_height - 1};
  // Four edge widths kept in a rectangle's fields, not two corners; the margins below are compared
  // with them side by side.
  g.unprintable = {m.offset_x, m.offset_y, g.unprintable_right, g.unprintable_bottom};
  print_device_rect_to_mm(&g.paper_mm, g.paper, nullptr);
  print_device_rect_to_mm(&g.printable_mm, g.printable, nullptr);
  print_device_rect_to_mm(&g.unprintable_mm, g.unprintable, nullptr);
  // Margins never reach into the unprintable edge and leave a frame of at least 5 mm.
  double* mg = c.settings.margins;
  // The outer min wins, so the room for the frame goes before the unprintable edge. Left and top
  // must be settled first, since the right and bottom limits subtract them: on paper ending at 210
  // mm with a left margin of 20, the right margin is at most 185. The corrected values replace
  // those in the settings and are stored with them at the next save.
  mg[0] = std::min(std::max(g.unprintable_mm.left, mg[0]), g.printable_mm.right - kPrinterMinFrameMm);
  mg[1] = std::min(std::max(g.unprintable_mm.top, mg[1]), g.printable_mm.bottom - kPrinterMinFrameMm);
  mg[2] = std::min(std::max(g.unprintable_mm.right, mg[2]), g.paper_mm.right - mg[0] - kPrinterMinFrameMm);
  mg[3] = std::min(std::max(g.unprintable_mm.bottom, mg[3]), g.paper_mm.bottom - mg[1] - kPrinterMinFrameMm);
  g.frame_mm = printer_intersect(PRINT_MRECT{mg[0], mg[1], g.paper_mm.right - mg[2], g.paper_mm.bottom - mg[3]},
                         g.printable_mm);
  print_mm_rect_to_device(&g.frame, g.frame_mm, &g.printable);
  // The drawing area starts out as the whole frame.
  g.drawing = g.frame, g.drawing_mm = g.frame_mm;
  c.has_metrics = true;
}

int print_device_metrics() {
  if (!print_ctx || !print_ctx->device) return 0;
  print_apply_metrics(print_ctx->device->metrics());
  return 1;
}

plat::PrintDevice* print_open_default_printer() {
  PRINT_CONTEXT& c = *print_ctx;
  const plat::PrintPageSetup setup = printer_setup_of(c.settings);
  // Assigning the device releases one the job already held. On failure the error flag is left for
  // the end of the job to report.
  c.device = print_device_source.open_default ? print_device_source.open_default(setup)
                                              : plat::ui().open_default_printer(setup);
  if (!c.device) {
    c.error = true;
    return nullptr;
  }
  print_device_metrics();
  c.device_changed = true;
  return c.device.get();
}

// Answers 1 on Cancel too, so a caller must also look at the device, which is then empty. 0 means
// that the dialog failed, with the error flag set.
int print_choose_printer() {
  PRINT_CONTEXT& c = *print_ctx;
  c.device_changed = true;
  c.dialog.setup = printer_setup_of(c.settings);
  c.dialog.help = [] { help_show_topic(kPrintHelpTopic); };
  c.dialog.setup_help = [] { help_show_topic(kPrintSetupHelpTopic); };
  bool cancelled = false;
  c.device = print_device_source.choose ? print_device_source.choose(c.dialog, &cancelled)
                                        : plat::ui().choose_printer(plat::ui().main_window(), c.dialog, &cancelled);
  if (!c.device) {
    if (cancelled) {
      c.device_changed = false;
      return 1;
    }
    c.error = true;
    return 0;
  }
  // The choice made in the dialog goes back into the settings, so that a later save keeps it.
  c.settings.paper_size = static_cast<std::int16_t>(c.dialog.setup.paper_size);
  c.settings.orientation = static_cast<std::int16_t>(c.dialog.setup.orientation);
  c.settings.duplex = static_cast<std::int16_t>(c.dialog.setup.duplex);
  return print_device_metrics();
}

// The name is a fixed text followed by the scene file's name without its folders, or by a
// substitute text when there is none. The result is 0 if printing goes to a file and no file was
// chosen; the caller then starts no document.
int print_doc_info(std::string* name, std::string* output) {
  const char* path = app_record ? app_record->scene_file : "";
  *name = txt_load(4168);
  if (path && *path) {
    const char* base = path;
    // Both separators count, so a mixed path such as a/b\c.x gives c.x.
    for (const char* p = path; *p; ++p)
      if (*p == '\\' || *p == '/') base = p + 1;
    *name += base;
  } else {
    *name += txt_load(4105);
  }
  output->clear();
  if (!print_ctx || !print_ctx->dialog.to_file) return 1;
  plat::UiFileDialog dialog;
  dialog.title = txt_load(4171);
  dialog.filter = txt_load(4172);
  dialog.save = true;
  // The last file printed to, else the one the print dialog named.
  dialog.path = g_last_print_file.empty() ? print_ctx->dialog.file_name : g_last_print_file;
  if (!plat::ui().choose_file(plat::ui().main_window(), dialog) || dialog.path.empty()) return 0;
  // The cut path is also the one remembered and proposed next time.
  if (dialog.path.size() > 257) dialog.path.resize(257);
  g_last_print_file = *output = dialog.path;
  return 1;
}
