// The print commands and the frame of every print job: the job's context and
// settings, the document with its pages and copies, the "Printing" window
// with its Cancel, and the view replay's callbacks put back on every path.
// Failures are reported here (4906 a failed step, 4907 the user stopped the
// job); the handlers answer 3 to the command loop.
#pragma once

#include <cstdint>
#include <vector>

#include "exchange/print/print_job.h"

// "print" (2001): the print dialog, then the active view on one page per copy.
int print_run();
// "prdirect" (2023): the chosen view on one page of the default printer.
int print_direct_run();
// "preprint" (2002): the page set-up and preview dialog, then its pages.
void print_preview_run(int preview_only);
// "prsetup" (2022): the direct print settings from the command line.
int cmd_prsetup();
// The check marks of "prsetup"'s options as the settings stand.
void prsetup_show_checks(const PRINT_SETTINGS& s);

// The pages of a sheet set in printing order (numbered from 1, row by row):
// the range from..to of the dialog (0, 0: none given), the copies, collated
// or not; fit-to-page prints page 1 only.
std::vector<int> print_page_order(int across, int down, int from, int to, int copies, bool collate, bool fit);

// Runs the document of the job on its device: document name, "Printing"
// window, then `pages` pages drawn by `draw` (given the page's index), each
// between start_page and end_page; reports 4906 or 4907 at the end.
void print_run_document(const std::vector<int>& pages, int (*draw)(int page));

// The page set-up and preview dialog of "preprint" (print_preview_dlg.h, put
// here by print_install): 1 when it ended with OK (settings stored, a printer
// left in the job). Empty: the job prints with its stored settings on the
// default printer.
// The view images' layout (print_tvi_layout.h): 1 when printing was
// confirmed. Empty: the selected images print with the stored settings.
struct TVI_CONTEXT;
struct PRINT_SEAMS {
  int (*preview_dialog)() = nullptr;
  int (*image_layout)(TVI_CONTEXT* context) = nullptr;
};
extern PRINT_SEAMS print_seams;

// The view image list's print button: the job with "Print.TVI", the default
// printer (else the print dialog), the layout, then each selected image once
// per copy on its sheet. 1 when the layout was confirmed (or, without one,
// when images were selected and a printer was there).
int print_view_images_job(TVI_CONTEXT* context);

// Fills the print commands' slots of the furniture module's handlers and the
// frame's "preprint" slot.
void print_install();
