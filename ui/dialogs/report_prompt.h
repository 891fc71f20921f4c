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
#include "ui/dialogs/dlg_place.h"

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

// The report as its procedure sees it; the entry runs template 10017 modally
// with report_dialog_proc over one of these. Its size and place are kept
// under "Alternative.Info": text box stretched with the dialog, the three
// buttons kept at the bottom centre, never smaller than the template.
struct REPORT_DIALOG {
  std::string title, first, second;
  const std::vector<std::string>* lines = nullptr;
  DlgAnchors anchors;
};
std::intptr_t report_dialog_proc(plat::TmplDialog& dialog, unsigned message, std::uintptr_t wparam,
                                 std::intptr_t lparam, void* context);

// Fills the two slots of dlg_entry_seams.
void report_prompt_install();
