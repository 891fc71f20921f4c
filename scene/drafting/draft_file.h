// The drafting set-up at start: the folder the drafting font and the draft
// information file are looked for in, the font loaded for dimensions and new
// texts, the definitions read; and the state the drafting keeps from the
// start to the end (the draft record with the drafting settings).
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "core/containers/blist.h"

// In the drafting folder (the program's folder).
constexpr char DRAFT_FONT_FILE[] = "ordel.shx";
constexpr char DRAFT_INFO_FILE[] = "Ordel.dti";

// Sets the font folder, the font path and the file path from the folder
// (Windows-1251), loads the font and reads the draft information file; a
// missing or bad font and a damaged file are reported by name and leave the
// fonts at 0 or the lists as read. Makes the draft record when there is
// none; 0 when it cannot.
int draft_set_folders(const char* folder);

// The subsystem's state: the draft record and the drafting settings.
void draft_subsystem_init();
void draft_subsystem_free();

// The contour records other subsystems keep: pieces of 112 bytes and points
// of 24, a list head and two counters that start at 1.
constexpr int DRAFT_CONTOUR_PIECE_SIZE = 112;
constexpr int DRAFT_CONTOUR_POINT_SIZE = 24;
struct DRAFT_CONTOUR_REC {
  BARR pieces;
  BARR points;
  BLIST_HEAD list;
  std::int32_t counter_a;
  std::int32_t counter_b;
};
void draft_contour_record_init(DRAFT_CONTOUR_REC* record);
