// The text report dialog (template 10017: the caller's lines in a text box,
// OK, a second button the caller captions or hides with "<<hide>>", and a
// save as a text file) and the one-line text prompt (template 10019: a text
// under a coloured label). They fill the dialog classes CAlterInfoDlg and
// CGetSmbdDlg of the entry table: RunStackedListDialog takes the lines as a
// const std::vector<std::string>*, RunGetSmbdDialog a text of 256 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/dlg_template.h"

// The report's whole text: each line followed by CR LF.
std::string report_text(const std::vector<std::string>& lines);
// The file the save proposes: the user folder, the title and ".txt".
std::string report_save_proposal(const char* title);
// The prompt label's colours for a palette index: with an index of 0 or more
// (at most 239) a gradient from white to that colour; with a negative one
// the template's background (gradient false). The text is black either way.
struct PROMPT_LABEL_COLOURS {
  bool gradient;
  int index;
  std::uint32_t from, to, text;
};
PROMPT_LABEL_COLOURS prompt_label_colours(int colour);

// The report's buttons: OK captioned first (when not empty), the second
// button captioned second, or hidden by "<<hide>>" with save and OK moved
// right by half a step so that the pair stays centred.
void report_buttons(plat::TmplDialog& dialog, const std::string& first, const std::string& second);

// Fills the two slots of dlg_entry_seams.
void report_prompt_install();
