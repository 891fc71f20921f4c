// The report runner: named parameters (report variables and data
// connections) handed to the engine, a template prepared and saved as a
// prepared report (".fp3"), and printed; the macro built-in RunReport (1234)
// that drives it. The command LoadFR is furniture/panels/report_command.h.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "furniture/reports/report_engine.h"
#include "platform/types/variant.h"

// kind: 0 a data connection (the value its file name), 1 a report variable
// (a text, or a real or date number).
struct _REPORT_PARAM {
  std::string name;
  plat::Variant value;
  std::int32_t kind = 1;
};

class CRunFR {
 public:
  CRunFR();
  virtual ~CRunFR();
  CRunFR(const CRunFR&) = delete;
  CRunFR& operator=(const CRunFR&) = delete;

  // A number; a value of real or date type keeps its type, any other is read
  // as a real (0 when it does not convert). 1.
  int AddParamNumber(const char* name, const plat::Variant& value);
  // A text, handed to the engine as a text value as it stands. 1.
  int AddParamText(const char* name, const char* text);
  // A data connection to a database file, or a dBase table's file. 0 (and
  // nothing added) for a name that could change the connection's other
  // settings: empty, holding ';' or '"', or starting with a quote.
  int AddConnection(const char* name, const char* file);
  // Loads the template, sets the parameters, prepares the report and saves it
  // as result + ".fp3". 1, or 0 without an engine or when loading or
  // preparing fails.
  int Run(const char* template_file, const char* result_name);
  // The template (a prepared report) from the file, the result kept as the
  // last one: 1, or 0 without an engine or when the engine cannot load it.
  int LoadTemplate(const std::string& file);
  int LoadPrepared(const char* file) { return LoadTemplate(file ? file : ""); }
  // Prints a prepared report (0 when none is ready).
  int Print(int first, int second);

  CReportEngine& engine() { return *engine_; }
  const std::vector<_REPORT_PARAM>& params() const { return params_; }
  int ready() const { return ready_; }

 private:
  std::unique_ptr<CReportEngine> engine_;
  std::vector<_REPORT_PARAM> params_;
  int ready_ = 0;
};

// The connection text of a data connection's file: text 13707, the file, then
// ";Persist Security Info=False" for a name ending in "mdb" (any case), else
// text 13708.
std::string ReportConnectionText(const std::string& file);
// Whether a file name may become a connection's data source.
bool ReportConnectionFileValid(const std::string& file);

// The module's runners kept for the main menu's command 1206 (enabled while
// not empty, which clears it); emptied at shutdown. No command adds to it:
// the built-in and LoadFR run a runner of their own and delete it.
std::vector<std::unique_ptr<CRunFR>>& ReportRunList();
void ReportRunListClear();
// The frame's report seams (1206's state and clearing) over the list and the
// dialog entry table's engine-error slot; the uninstall empties the list and
// the slots.
void report_runner_install();
void report_runner_uninstall();

// The built-in's lists into the runner: 1; 0 when a connection's file is
// refused, -1 for a variable item without '=' (*bad: the item).
int ReportAddParams(CRunFR& run, const std::string& connections, const std::string& variables, std::string* bad);
// 1234: template, result name, connections and variables, each a list of
// name=value items separated by ','. A variable's value in single quotes is a
// text, any other a number. The result is the run's (1 or 0); 0 without a run
// when a connection's file is refused.
int ReportRunBuiltin(int code, int count, void* arguments);
