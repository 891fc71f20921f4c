// The find and replace dialogs (templates 8601 and 8602) over the active editor.
#include <QMdiArea>

#include "platform/qt/qt_text.h"
#include "platform/ui/dlg_template.h"
#include "tesmar/qt/editor.h"
#include "tesmar/qt/frame.h"

namespace tesmar::qt {

namespace {

enum : int {
  kWhat = 1152,
  kWith = 1153,
  kWholeWord = 1040,
  kMatchCase = 1041,
  kUp = 1056,
  kReplace = 1024,
  kReplaceAll = 1025
};

// Pointers to the frame's own fields, so the last search outlives the dialog and serves find next
// and find previous.
struct FindContext {
  ScriptEditor* editor;
  QString* what;
  bool* match_case;
  bool* whole_word;
};

void take(plat::TmplDialog& d, FindContext& c) {
  *c.what = plat::qtui::qstr(d.text(kWhat));
  *c.match_case = d.check(kMatchCase) == 1;
  *c.whole_word = d.check(kWholeWord) == 1;
}

// Returns 1 for a message it has handled and 0 for the rest; the context is the FindContext on
// find_dialog's stack, alive while the modal run lasts.
std::intptr_t find_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t, void* context) {
  auto& c = *static_cast<FindContext*>(context);
  if (message == plat::WM_INITDIALOG) {
    QString initial = c.editor->selectedText();
    // An empty or multi-line selection is no useful search text, so the last one searched for is
    // offered instead.
    if (initial.isEmpty() || initial.contains(QLatin1Char('\n'))) initial = *c.what;
    d.set_text(kWhat, plat::qtui::cp1251(initial).c_str());
    d.set_check(kMatchCase, *c.match_case ? 1 : 0);
    d.set_check(kWholeWord, *c.whole_word ? 1 : 0);
    return 1;
  }
  if (message != plat::WM_COMMAND) return 0;
  const int id = static_cast<int>(plat::lo_word(wparam));
  if (id == plat::IDCANCEL) {
    d.end(plat::IDCANCEL);
    return 1;
  }
  if (id == plat::IDOK) {
    take(d, c);
    const bool forward = d.check(kUp) != 1;
    const bool found = c.editor->find_text(*c.what, forward, *c.match_case, *c.whole_word);
    // Without the kWith field the dialog ends after one search, its result telling whether the
    // text was found; with it the dialog stays open for further replacing.
    if (!d.has_item(kWith)) d.end(found ? plat::IDOK : plat::IDCANCEL);
    return 1;
  }
  if (id == kReplace || id == kReplaceAll) {
    take(d, c);
    const QString with = plat::qtui::qstr(d.text(kWith));
    if (id == kReplaceAll) {
      c.editor->replace_all(*c.what, with, *c.match_case, *c.whole_word);
    } else {
      // Only a selection equal to the search text is replaced. A first press with nothing selected
      // therefore just finds, and the next press replaces that match and moves on.
      if (c.editor->hasSelectedText() &&
          c.editor->selectedText().compare(*c.what, *c.match_case ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0)
        c.editor->replaceSelectedText(with);
      c.editor->find_text(*c.what, true, *c.match_case, *c.whole_word);
    }
    return 1;
  }
  return 0;
}

}  // namespace

void MainFrame::find_dialog(bool replace) {
  ScriptEditor* ed = active_editor();
  if (!ed) return;
  FindContext context{ed, &find_what_, &find_case_, &find_word_};
  plat::tmpl_host().run_modal(nullptr, replace ? "#8602" : "#8601", find_proc, &context, 0);
}

}  // namespace tesmar::qt
