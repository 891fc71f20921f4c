// The page set-up's picture of the sheets: the paper (one sheet fitted, or
// the whole set at the scale) scaled into an area of a surface with its drop
// shadow, the printable area and the frame, the drawing (its lines with
// "preview drawing", else its rectangle crossed), the outlines asked for and
// the boundaries between the sheets. Works on the running job (print_ctx).
#pragma once

#include "platform/ui/ui.h"

struct CViewImage;
struct PRINT_IMAGE_ENTRY;

// Colours of the picture (0x00BBGGRR).
enum : unsigned {
  PRINT_PREVIEW_BACKGROUND = 0x00C0C0C0u,
  PRINT_PREVIEW_SHADOW = 0x00808080u,
  PRINT_PREVIEW_PAPER = 0x00FFFFFFu,
  PRINT_PREVIEW_FRAME = 0x00F4F4F4u,
  PRINT_PREVIEW_CROSS = 0x00000000u,
  PRINT_PREVIEW_DIVISION = 0x00A0A0A0u,
};

// Draws the picture inside `area`: 1; 0 with the background only (no printer
// metrics yet, the view cannot be mapped, or more than 100 sheets a direction).
int print_sheet_preview(plat::Surface2D& surface, const plat::UiRect& area);
// One view image's sheet as it prints at `scale`: the paper with its shadow,
// the printable area, the frame, the image (its lines, or its rectangle
// crossed) and the outlines asked for. 0 with the background only.
int print_image_sheet_preview(plat::Surface2D& surface, const plat::UiRect& area, CViewImage* image,
                              const PRINT_IMAGE_ENTRY& entry, double scale);
