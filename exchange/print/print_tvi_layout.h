// The layout of the view image sheets (template 113): which images print,
// margins, each image's scale or a common one, placement on the frame, pens,
// outlines and the current image's sheet pictured; then the confirmation
// (a count to agree to, or the warning of template 114 listing the images
// that do not fit). Works over the running job (print_ctx) and the list's
// context.
#pragma once

#include <string>
#include <vector>

#include "exchange/print/print_view_images.h"

struct TVI_CONTEXT;

// 1 when the layout ended with OK and the printing was confirmed ("Print.TVI"
// stored, the entries' selection and scales set, a printer in the job); 0 on
// Cancel or without a printer.
int print_tvi_layout_dialog(TVI_CONTEXT* context);

// The warning's lines: for each selected image that does not fit at its
// scale, field 1 of text 4192 with its number, its name and the per cent that
// fits. None with fit_to_page.
std::vector<std::string> print_tvi_unfit_lines(const std::vector<PRINT_IMAGE_ENTRY>& entries, int fit_to_page,
                                               int common_scale_on, double common_scale);

// Whether the images print: the count agreed to when all fit (text 4292),
// else the warning's answer; its "only those that fit" deselects the others.
bool print_tvi_confirm(std::vector<PRINT_IMAGE_ENTRY>* entries, PRINT_SETTINGS* settings, void* owner);
