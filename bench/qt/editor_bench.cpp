// Colouring 100,000 VBScript lines in the editor: our lexer (the workbench's
// line parser through QsciLexerCustom) against the VBScript lexer that
// QScintilla carries (its Scintilla "vbscript" lexer, chosen by name: the
// library has no wrapper class for it) styling the same text, the anchor, in
// the same run. Goal: at most twice the
// anchor. Both sides are checked to have coloured the keywords.
#include <Qsci/qsciscintilla.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/bench_main.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_ui.h"
#include "tesmar/core/syntax.h"
#include "tesmar/core/textbuf.h"
#include "tesmar/qt/editor.h"

namespace {

constexpr int kLines = 100000;
// The keyword style of Scintilla's VB lexers.
constexpr int kVbKeywordStyle = 3;

const std::string& script_text() {
  static const std::string text = [] {
    static const char* const lines[] = {
        "Dim total, i ' a running total",
        "For i = 1 To 100 Step 2",
        "  total = total + CInt(\"42\") * 0x1F / 1.5e3",
        "  If total > 1000 Then Exit For",
        "Next",
        "MsgBox \"Итого: \" & CStr(total)",
        "Function Area(w, h)",
        "  Area = w * h",
        "End Function",
        "Rem the end of a block",
    };
    std::string t;
    for (int i = 0; i < kLines; ++i) {
      t += lines[i % 10];
      t += "\r\n";
    }
    return t;
  }();
  return text;
}

bool start_qt() {
  static const bool started = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char name[] = "editor_bench";
    char* argv[] = {name, nullptr};
    return plat::qtui::ui_start_qt(1, argv);
  }();
  return started;
}

void colourise(QsciScintilla& ed) {
  ed.SendScintilla(QsciScintilla::SCI_CLEARDOCUMENTSTYLE);
  ed.SendScintilla(QsciScintilla::SCI_COLOURISE, 0, -1);
}

// The style of the first character of line 1 ("For"): a keyword on both sides.
int keyword_style(QsciScintilla& ed) {
  return static_cast<int>(ed.SendScintilla(QsciScintilla::SCI_GETSTYLEAT, ed.positionFromLineIndex(1, 0)));
}

void BM_OurLexer(benchmark::State& state) {
  if (!start_qt()) {
    state.SkipWithError("no Qt platform");
    return;
  }
  tesmar::TextBuffer buffer;
  buffer.load_from_text(script_text());
  tesmar::qt::ScriptEditor ed(buffer, 1, tesmar::LookSettings{});
  colourise(ed);
  bench_require(keyword_style(ed) == tesmar::kColourKeyword, "our lexer coloured no keyword");
  for (auto _ : state) colourise(ed);
}
BENCHMARK(BM_OurLexer)->Unit(benchmark::kMillisecond);

void BM_QsciVBScript(benchmark::State& state) {
  if (!start_qt()) {
    state.SkipWithError("no Qt platform");
    return;
  }
  QsciScintilla ed;
  ed.setUtf8(true);
  ed.SendScintilla(QsciScintilla::SCI_SETLEXERLANGUAGE, 0UL, "vbscript");
  ed.SendScintilla(QsciScintilla::SCI_SETKEYWORDS, 0UL,
                   "dim for to step next if then exit function end rem msgbox cint cstr");
  ed.setText(plat::qtui::qstr(script_text()));
  colourise(ed);
  bench_require(keyword_style(ed) == kVbKeywordStyle, "the anchor coloured no keyword");
  for (auto _ : state) colourise(ed);
}
BENCHMARK(BM_QsciVBScript)->Unit(benchmark::kMillisecond);

const bool ratio =
    bench_ratio({"colouring 100,000 VBScript lines vs QScintilla's lexer", "BM_OurLexer", "BM_QsciVBScript", {}, 2.0});

}  // namespace
