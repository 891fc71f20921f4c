// One print job: its settings, its printer and the page geometry read from
// it, the page's output mapping and what the job changed of the view replay
// (restored at its end). A process-wide pointer names the running job; the
// replay's callbacks reach it through that pointer. One job at a time.
//
// Page geometry: rectangles are inclusive, in printer pixels from the paper's
// corner and in millimetres. The printer's own drawing coordinates start at
// the printable area's corner (the physical offsets).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "exchange/print/print_settings.h"
#include "geom/kernel/vp2.h"
#include "platform/ui/print_device.h"
#include "render/displist/dl_view_replay.h"

struct PRINT_IRECT {
  int left = 0, top = 0, right = 0, bottom = 0;
};
struct PRINT_MRECT {
  double left = 0, top = 0, right = 0, bottom = 0;
};

struct PRINT_GEOMETRY {
  plat::PrintMetrics metrics;
  int unprintable_right = 0, unprintable_bottom = 0;
  double mm_per_px_x = 0, mm_per_px_y = 0;
  PRINT_IRECT paper, printable, unprintable, frame, drawing;
  PRINT_MRECT paper_mm, printable_mm, unprintable_mm, frame_mm, drawing_mm;
};

struct PRINT_CONTEXT {
  PRINT_SETTINGS settings;
  PrintSet set = PRINT_SET_PP;
  plat::PrintDialogRequest dialog;
  std::unique_ptr<plat::PrintDevice> device;
  bool device_changed = false;
  bool has_metrics = false;
  PRINT_GEOMETRY page;
  VP2_MAP output{};               // the page's world window on its device rectangle
  DL_REPLAY_HOOKS saved_hooks{};  // put back at the end of the job
  int colour = 0;                 // current colour index of the lines
  int width = 0;                  // current width byte, tenths of a millimetre
  int view = 0;                   // the view being printed
  int view_to_print = 0;          // direct printing's chosen view
  int pages_down = 1, pages_across = 1;
  bool abort = false;
  bool abort_sent = false;         // the device was told to drop the document
  plat::WindowHandle progress = nullptr;  // the "Printing" window
  long counter = 0, shown = 0;
  bool error = false;
  std::string output_name;        // printing to a file
};
extern PRINT_CONTEXT* print_ctx;

// Where the job's printer comes from: the backend's, unless replaced (tests
// hand in a recording device).
struct PRINT_DEVICE_SOURCE {
  std::unique_ptr<plat::PrintDevice> (*open_default)(const plat::PrintPageSetup& setup) = nullptr;
  std::unique_ptr<plat::PrintDevice> (*choose)(plat::PrintDialogRequest& request, bool* cancelled) = nullptr;
};
extern PRINT_DEVICE_SOURCE print_device_source;

// The job's settings exchange (save 0 loads, 1 stores); 1 when a stored
// record was read or the record was stored.
int print_settings_io_direct(int save);
int print_settings_io_pp(int save);
int print_settings_io_print(int save);
int print_settings_io_tvi(int save);

// The default printer set up with the settings' paper, orientation and
// duplex, its metrics read; null (error flag set) when there is none.
plat::PrintDevice* print_open_default_printer();
// The print dialog: 1 when a printer is ready or the user cancelled (then no
// device), 0 on a failure (error flag set).
int print_choose_printer();
// Reads the device's metrics into the page geometry and limits the margins; 0
// without a device.
int print_device_metrics();
// The same from given metrics (no device needed).
void print_apply_metrics(const plat::PrintMetrics& metrics);
// The document's name (and its file when printing to one); 0 when the user
// cancelled the file name.
int print_doc_info(std::string* name, std::string* output);
// Millimetres to printer pixels and back, each clipped when a clip is given.
void print_mm_rect_to_device(PRINT_IRECT* out, const PRINT_MRECT& mm, const PRINT_IRECT* clip);
void print_device_rect_to_mm(PRINT_MRECT* out, const PRINT_IRECT& px, const PRINT_MRECT* clip);
