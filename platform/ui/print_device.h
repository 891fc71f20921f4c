// A printer as the program sees it: a document of pages drawn through a 2D
// surface, and what the device tells about its paper. The backend opens one
// (UiBackend::open_default_printer, choose_printer); the headless backend has
// no printer. Failures are answered by false or null; nothing is reported here.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/ui.h"

namespace plat {

// Device-mode codes, as the stored print settings keep them.
enum : int { PRINT_PAPER_A3 = 8, PRINT_PAPER_A4 = 9 };
enum : int { PRINT_PORTRAIT = 1, PRINT_LANDSCAPE = 2 };
enum : int { PRINT_SIMPLEX = 1, PRINT_DUPLEX_LONG = 2, PRINT_DUPLEX_SHORT = 3 };

// The page a printer is set up for.
struct PrintPageSetup {
  int paper_size = PRINT_PAPER_A4;
  int orientation = PRINT_LANDSCAPE;
  int duplex = PRINT_SIMPLEX;
};

// The paper in device pixels: the printable area, its offset from the paper's
// corner, the whole sheet, the resolution, and whether the device takes
// pictures (else only lines reach it).
struct PrintMetrics {
  int printable_width = 0, printable_height = 0;
  int dpi_x = 0, dpi_y = 0;
  int offset_x = 0, offset_y = 0;
  int physical_width = 0, physical_height = 0;
  bool accepts_bitmaps = false;
};

class PrintDevice {
 public:
  virtual ~PrintDevice() = default;
  virtual PrintMetrics metrics() const = 0;
  // The printer's name and page, as a window title shows them.
  virtual std::string description() const = 0;
  // name: the document's name for the queue; output: a file to print to
  // (empty: the printer). False when the document cannot start.
  virtual bool begin_document(const std::string& name, const std::string& output) = 0;
  virtual bool start_page() = 0;
  virtual bool end_page() = 0;
  virtual void end_document() = 0;
  // Drops the document being printed; end_document is not called after it.
  virtual void abort() = 0;
  // The page being drawn, in pixels from the printable area's corner; null
  // outside a page.
  virtual Surface2D* page() = 0;
};

// The print dialog: the page set up and the copies wanted. `options` runs the
// program's own options (a button of the dialog, captioned `options_caption`)
// when set; `help` and `setup_help` answer the Help buttons of the dialog and
// of its printer set-up, when set. Printing to a file chosen there sets
// `to_file` and gives the name the dialog showed; the program asks for the
// file itself.
struct PrintDialogRequest {
  PrintPageSetup setup;
  int copies = 1;
  bool collate = true;
  int from_page = 0, to_page = 0;  // out: the range asked (0, 0: none)
  int max_page = 0;                // in: pages there are (0: no range offered)
  bool to_file = false;          // out: the user chose printing to a file
  std::string file_name;         // out: the file the dialog named (with to_file)
  std::function<void()> options;
  std::string options_caption;
  std::function<void()> help;
  std::function<void()> setup_help;
};

}  // namespace plat
