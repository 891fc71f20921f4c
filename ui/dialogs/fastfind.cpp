/*
 * Runs a modal search dialog over a list of entries and keeps a history of typed texts for each
 * numbered set in the settings. fast_find_run builds the run's state on its stack and passes it to
 * the dialog procedure as context, so the state lives exactly as long as the dialog. The procedure
 * feeds the search box, answers its notifications and, on OK, writes the result and stores the
 * history. Cancelling leaves both the caller's result and the stored history unchanged. The
 * history is held oldest first but shown newest first.
 */
#include "ui/dialogs/fastfind.h"

#include <algorithm>
#include <cstdio>

#include "core/msg/txt.h"
#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "frame/help.h"
#include "platform/ui/messages.h"
#include "ui/dialogs/autocombo.h"
#include "ui/dialogs/dlgrun.h"

namespace {

constexpr const char* kFFTemplate = "#10033";
constexpr int kFFSearch = 231, kFFHistory = 232, kFFCounts = 471, kFFHelpButton = 80;
constexpr int kFFCountsText = 4207, kFFSecondColumn = 160;

// Entries and result are borrowed; result points at the scratch copy in fast_find_run, not at the
// caller's string.
struct FastFindRun {
  std::vector<FAST_FIND_ENTRY>* entries;
  std::string* result;
  int options, set;
  std::vector<std::string> history;
  CAutoCombo search;
};

std::string ff_setting(int set, const char* what) {
  char name[64];
  // Set 2 with "Total" gives "FastFind.Set2.Total", and with "N1" the first stored text.
  std::snprintf(name, sizeof name, "FastFind.Set%d.%s", set, what);
  return name;
}

void ff_show_counts(plat::TmplDialog& d, int shown, int all) {
  char text[300];
  std::snprintf(text, sizeof text, "%s", txt_res_field(kFFCountsText, 0));
  std::string format = text;
  char out[400];
  // The text is the language library's; only two %d are ever given.
  if (std::count(format.begin(), format.end(), '%') == 2 && format.find("%d") != std::string::npos)
    std::snprintf(out, sizeof out, format.c_str(), shown, all);
  else
    std::snprintf(out, sizeof out, "%d / %d", shown, all);
  d.set_text(kFFCounts, out);
}

void ff_fill_history(plat::TmplDialog& d, const std::vector<std::string>& history, bool select_newest) {
  d.list_reset(kFFHistory);
  // Walks backwards so that row 0 is the newest text; the selection handler relies on this order
  // when it turns a row into an index.
  for (auto it = history.rbegin(); it != history.rend(); ++it) d.list_add(kFFHistory, it->c_str());
  d.list_select(kFFHistory, select_newest && !history.empty() ? 0 : -1);
}

std::intptr_t fast_find_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                             void* context) {
  auto* f = static_cast<FastFindRun*>(context);
  switch (message) {
    case plat::WM_INITDIALOG: {
      const int all = static_cast<int>(f->entries->size());
      ff_show_counts(d, all, all);
      f->search.match_anywhere = f->options & FAST_FIND_ANYWHERE ? 1 : 0;
      f->search.show_second = f->options & FAST_FIND_SECOND ? 1 : 0;
      f->search.Init(&d, kFFSearch, f->options & FAST_FIND_TWO_COLUMNS ? 1 : 0, kFFSecondColumn);
      d.list_reset(kFFSearch);
      int current = -1;
      for (int i = 0; i < all; ++i) {
        const FAST_FIND_ENTRY& e = (*f->entries)[static_cast<std::size_t>(i)];
        // The second text goes with every item, shown in two-column mode
        // only, so that the result can be it in either mode.
        f->search.AddItem(e.name.c_str(), e.second.c_str());
        // The loop does not stop at a match, so among names equal apart from case the last one
        // becomes current. With no match nothing is preselected.
        if (text_cmp_nocase(e.name.c_str(), f->result->c_str()) == 0) current = i;
      }
      if (current >= 0) {
        // The index comes from entries but is used on the search object, so items must be added in
        // the order of entries with none left out.
        f->search.SetCurrent(current);
        d.set_text(kFFSearch, (*f->entries)[static_cast<std::size_t>(current)].name.c_str());
      }
      f->history = fast_find_history_load(f->set);
      ff_fill_history(d, f->history, false);
      d.set_focus(kFFSearch);
      return 0;
    }
    case plat::WM_DRAWITEM:
      if (static_cast<int>(wparam) == kFFSearch) {
        f->search.DrawItem(*reinterpret_cast<const plat::DrawItem*>(lparam));
        return 1;
      }
      return 0;
    case plat::WM_HELP: help_show_context(0); return 1;
    case plat::WM_CLOSE: d.end(plat::IDCANCEL); return 1;
    case plat::WM_COMMAND: {
      // The low word of wparam is the control's id, the high word its notification code.
      const int id = static_cast<int>(plat::lo_word(wparam));
      const unsigned code = static_cast<unsigned>(wparam >> 16) & 0xFFFF;
      if (id == kFFSearch) {
        f->search.OnNotify(code);
        // The search object has handled the code by now, so the counts are read after it. Edited
        // text no longer stands for a history row, hence the cleared selection.
        if (code == plat::CBN_EDITCHANGE) {
          ff_show_counts(d, f->search.shown_count(), f->search.item_count());
          d.list_select(kFFHistory, -1);
        }
        return 1;
      }
      if (id == kFFHistory && code == plat::CBN_SELCHANGE) {
        const int row = d.list_selection(kFFHistory);
        const int n = static_cast<int>(f->history.size());
        if (row < 0 || row >= n) return 1;
        // Rows run opposite to the vector: of 5 texts, row 0 is index 4 and row 4 is index 0.
        d.set_text(kFFSearch, f->history[static_cast<std::size_t>(n - row - 1)].c_str());
        // Setting the text from code raises no edit notification, so one is sent by hand. It takes
        // the same path as typing, which updates the counts and also clears the history selection.
        d.send(plat::WM_COMMAND, static_cast<std::uintptr_t>(kFFSearch) | (std::uintptr_t{plat::CBN_EDITCHANGE} << 16), 0);
        d.set_focus(kFFSearch);
        return 1;
      }
      if (id == kFFHelpButton) {
        help_show_context(0);
        return 1;
      }
      if (id == plat::IDOK) {
        const std::string typed = d.text(kFFSearch);
        const int chosen = d.list_selection(kFFSearch);
        // With the second-text option and a chosen row, the result comes from the search object's
        // current item; otherwise it is the text as typed. The history gets the typed text either
        // way.
        if ((f->options & FAST_FIND_SECOND) && chosen >= 0) *f->result = f->search.GetItemText(f->search.GetCurrent());
        else *f->result = typed;
        fast_find_history_add(f->history, typed);
        ff_fill_history(d, f->history, true);
        fast_find_history_store(f->set, f->history);
        d.end(plat::IDOK);
        return 1;
      }
      if (id == plat::IDCANCEL) {
        d.end(plat::IDCANCEL);
        return 1;
      }
      return 0;
    }
    default: return 0;
  }
}

}  // namespace

std::vector<std::string> fast_find_history_load(int set) {
  std::int32_t count = opt_get_int(ff_setting(set, "Total").c_str(), 0);
  // Bounds the loop whatever number the settings hold, a negative one included.
  count = std::clamp(count, 0, FAST_FIND_HISTORY_MAX);
  std::vector<std::string> history;
  for (int i = 1; i <= count; ++i) {
    std::string text;
    // Stored names count from 1. A missing text is read with an empty default and still takes its
    // place in the list.
    opt_get_string(&text, ff_setting(set, ("N" + std::to_string(i)).c_str()).c_str(), "");
    history.push_back(text);
  }
  return history;
}

void fast_find_history_store(int set, const std::vector<std::string>& history) {
  // Entries numbered above the new total are not erased; the total is what keeps them from being
  // loaded.
  opt_set_int(ff_setting(set, "Total").c_str(), static_cast<std::int32_t>(history.size()));
  for (std::size_t i = 0; i < history.size(); ++i)
    opt_set_text(ff_setting(set, ("N" + std::to_string(i + 1)).c_str()).c_str(), history[i].c_str());
}

void fast_find_history_add(std::vector<std::string>& history, const std::string& text) {
  const auto same = std::find_if(history.begin(), history.end(),
                                 [&](const std::string& h) { return text_cmp_nocase(h.c_str(), text.c_str()) == 0; });
  // A repeated text moves to the newest place in its new spelling: adding "b" to A, B, C gives A,
  // C, b. The oldest is dropped only when nothing was removed and the history is full, so the
  // limit holds.
  if (same != history.end()) history.erase(same);
  else if (history.size() >= static_cast<std::size_t>(FAST_FIND_HISTORY_MAX)) history.erase(history.begin());
  history.push_back(text);
}

int fast_find_run(std::vector<FAST_FIND_ENTRY>& entries, std::string* result, int options, int set) {
  // The dialog works on a copy, so the caller's text changes only after OK. A null result is
  // allowed and starts with an empty search.
  std::string scratch = result ? *result : std::string();
  // Sorts the caller's own vector, which stays sorted even after Cancel. Names equal apart from
  // case keep their relative order.
  if (options & FAST_FIND_SORTED)
    std::stable_sort(entries.begin(), entries.end(), [](const FAST_FIND_ENTRY& a, const FAST_FIND_ENTRY& b) {
      return text_cmp_nocase(a.name.c_str(), b.name.c_str()) < 0;
    });
  FastFindRun f{&entries, &scratch, options, set, {}, {}};
  const int r = dlg_run_template(kFFTemplate, plat::ui().main_window(), &fast_find_proc, &f, 1);
  // A missing template ends here as well and is reported like Cancel.
  if (r != plat::IDOK) return 0;
  if (result) *result = scratch;
  return 1;
}
