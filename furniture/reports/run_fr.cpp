/*
 * Collects the variables and connections of a report, runs it through CReportEngine and offers
 * this to macros as a builtin. Parameters wait in a list and reach the engine only in Run, after
 * the template is loaded; Run then prepares the report, saves it and marks it ready, which Print
 * requires. ReportAddParams fills a run from two comma-separated texts. The install function
 * connects the shared run list and the engine's error message to the frame and dialog hooks, and
 * uninstall takes them away.
 */
#include "furniture/reports/run_fr.h"

#include <cstdio>
#include <cstring>

#include "core/app/mac_errors.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/text/numbers/numtext.h"
#include "core/text/resfield.h"
#include "frame/seams.h"
#include "macro/value.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "ui/dialogs/dlg_entries.h"

namespace {

constexpr int kRunProvider = 13707, kRunDbaseProperties = 13708, kRunWaitCaption = 9522;

// The size test comes first because the subtraction would wrap on a shorter string. The tail has
// no dot of its own: "base.MDB" matches "mdb".
bool ends_with_nocase(const std::string& s, const char* tail) {
  const std::size_t n = std::strlen(tail);
  return s.size() >= n && plat::cp1251_equal_nocase(std::string_view(s).substr(s.size() - n), tail);
}

// "name=value": the name before the first '='; false without one.
bool report_item(const std::string& item, std::string* name, std::string* value) {
  // Only the first '=' splits, so "a=b=c" gives the value "b=c". Without one the outputs stay
  // untouched, and ReportAddParams counts on that for connections.
  const std::size_t at = item.find('=');
  if (at == std::string::npos) return false;
  *name = item.substr(0, at);
  *value = item.substr(at + 1);
  return true;
}

void release_args(MAC_REF* args, int from, int count) {
  for (int i = from; i < count; ++i) mac_release_temp(args[i]);
}

}  // namespace

CRunFR::CRunFR() : engine_(std::make_unique<CReportEngine>()) {}

CRunFR::~CRunFR() = default;

int CRunFR::AddParamNumber(const char* name, const plat::Variant& value) {
  const plat::Variant v = value.resolved();
  plat::Variant kept;
  // Doubles and dates keep their type; other values become a double, or 0 when they can't be
  // converted. Run can therefore read each non-text value with real().
  if (v.vt() == plat::VT_R8 || v.vt() == plat::VT_DATE) {
    kept = v;
  } else {
    const auto number = v.to_double();
    kept = plat::Variant::from_r8(number ? number.value : 0.0);
  }
  params_.push_back({name ? name : "", std::move(kept), 1});
  return 1;
}

int CRunFR::AddParamText(const char* name, const char* text) {
  // The last member is the kind that Run sorts by: 1 for a variable, 0 for a connection.
  params_.push_back({name ? name : "", plat::Variant::from_text(plat::cp1251_to_utf16(text ? text : "")), 1});
  return 1;
}

int CRunFR::AddConnection(const char* name, const char* file) {
  const std::string f = file ? file : "";
  if (!ReportConnectionFileValid(f)) return 0;
  params_.push_back({name ? name : "", plat::Variant::from_text(plat::cp1251_to_utf16(f)), 0});
  return 1;
}

int CRunFR::Run(const char* template_file, const char* result_name) {
  if (!engine_->HasEngine() || !engine_->LoadReport(template_file)) return 0;
  for (const _REPORT_PARAM& p : params_) {
    // A value that isn't text gets a failed result here, which sends a variable to the number
    // branch below.
    const auto text = p.value.vt() == plat::VT_BSTR ? p.value.to_text() : plat::VarResult<std::u16string>{{}, E_FAIL};
    if (p.kind == 1) {
      if (text)
        engine_->SetVariableText(p.name.c_str(), plat::utf16_to_cp1251(text.value).c_str());
      else
        engine_->SetVariableNumber(p.name.c_str(), p.value.real());
    } else if (p.kind == 0 && text) {
      engine_->SetConnection(p.name.c_str(), ReportConnectionText(plat::utf16_to_cp1251(text.value)).c_str());
    }
  }
  if (!engine_->Show(1, plat::ui().main_window(), txt_load(kRunWaitCaption))) return 0;
  engine_->SavePrepared((std::string(result_name ? result_name : "") + ".fp3").c_str());
  // Set only once the report has been prepared, so Print refuses to work after a first run that
  // failed.
  ready_ = 1;
  return 1;
}

int CRunFR::Print(int first, int second) {
  if (!engine_->HasEngine() || !ready_) return 0;
  return engine_->Print(first, second);
}

std::string ReportConnectionText(const std::string& file) {
  const char* provider = txt_load(kRunProvider);
  std::string out = std::string(provider ? provider : "") + file;
  // An mdb file gets the provider text, its path and the fixed ending; any other file gets the
  // dBase properties text instead of that ending.
  if (ends_with_nocase(file, "mdb")) return out + ";Persist Security Info=False";
  const char* dbase = txt_load(kRunDbaseProperties);
  return out + (dbase ? dbase : "");
}

bool ReportConnectionFileValid(const std::string& file) {
  // A semicolon or double quote would break the connection text the name is pasted into. An
  // apostrophe is refused only in front, so "d'or.mdb" passes. The empty test must come first, as
  // front() needs a character.
  return !file.empty() && file.find_first_of(";\"") == std::string::npos && file.front() != '\'';
}

std::vector<std::unique_ptr<CRunFR>>& ReportRunList() {
  static std::vector<std::unique_ptr<CRunFR>> list;
  return list;
}

void ReportRunListClear() { ReportRunList().clear(); }

void report_runner_install() {
  frame_seams.reports.runner_clear = &ReportRunListClear;
  frame_seams.reports.report_list_count = [] { return static_cast<int>(ReportRunList().size()); };
  dlg_entry_seams.ShowReportEngineError = &ShowReportEngineError;
}

void report_runner_uninstall() {
  // The runs are destroyed while the hooks are still in place; after that the hooks go back to
  // null.
  ReportRunListClear();
  frame_seams.reports.runner_clear = nullptr;
  frame_seams.reports.report_list_count = nullptr;
  dlg_entry_seams.ShowReportEngineError = nullptr;
}

// Answers 1 when all items were taken, 0 for a refused connection and -1 for a variable without
// '='; `bad` then gets that item. Items before it stay in the run.
int ReportAddParams(CRunFR& run, const std::string& connections, const std::string& variables, std::string* bad) {
  std::vector<std::string> items;
  text_split(connections, ",", items, 1);
  for (const std::string& item : items) {
    std::string name = item, file;  // no '=': a name without a file, refused
    report_item(item, &name, &file);
    if (!run.AddConnection(name.c_str(), file.c_str())) {
      if (bad) *bad = item;
      return 0;
    }
  }
  items.clear();
  text_split(variables, ",", items, 1);
  for (const std::string& item : items) {
    std::string name, value;
    if (!report_item(item, &name, &value)) {
      if (bad) *bad = item;
      return -1;
    }
    const bool opens = !value.empty() && value.front() == '\'';
    // A lone quote counts as opening only, as closing needs a second character; its text is then
    // empty. For 'abc' the cut below starts at 1 and takes 5 - 1 - 1 = 3 characters.
    const bool closes = value.size() > (opens ? 1u : 0u) && value.back() == '\'';
    if (opens || closes) {
      // Only the quotes go: a value quoted on one side keeps all its characters.
      const std::size_t from = opens ? 1 : 0;
      run.AddParamText(name.c_str(), value.substr(from, value.size() - from - (closes ? 1 : 0)).c_str());
    } else {
      double number = 0;
      std::int16_t error = 0;
      // An unquoted value that isn't a number is sent as 0 and is not refused.
      if (!text_parse_number_only(value.c_str(), &number, &error)) number = 0;
      run.AddParamNumber(name.c_str(), plat::Variant::from_r8(number));
    }
  }
  return 1;
}

// The four texts are the template, the result name, the connections and the variables. The run is
// local, so its engine is released when the builtin returns.
int ReportRunBuiltin(int, int count, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  char texts[4][MAC_STRING_MAX + 1];
  for (int k = 0; k < 4; ++k) {
    if (!mac_get_string_arg(args[k], texts[k])) {
      // Arguments after the failing one have not been read yet, so their temporaries are released
      // here.
      release_args(args, k + 1, count);
      return 0;
    }
  }
  CRunFR run;
  std::string bad;
  const int added = ReportAddParams(run, texts[2], texts[3], &bad);
  // A malformed variable raises a macro type error naming the item, while a refused connection
  // below only gives the macro the number 0.
  if (added < 0) {
    mac_set_error(MAC_ERR_TYPE, bad.c_str());
    return 0;
  }
  if (added == 0) return mac_number_result(0);
  const int result = run.Run(texts[0], texts[1]);
  // Prints one copy without a dialog. After a failed run Print does nothing, and its own answer
  // doesn't change the result given to the macro.
  run.Print(0, 1);
  return mac_number_result(result);
}
