// The report commands: report (90) builds a report definition in a keyword
// dialogue and writes it as a ".rep" file, or as an export definition ".exd"
// when it has summary fields; putreport (92) runs a ".rep" over picked objects
// into a text file; dBase (160) runs an ".exd" over picked objects into a
// dBase table. Definitions are report files of core/records/report.h.
//
// Beside the result columns a definition keeps its texts as rows of kinds the
// run does not lay out: REP_ROW_HEADING, the header, footer and condition lines.
// The report's head holds the export-definition flag and the section counts.
#pragma once

#include <cstdint>

#include "core/records/report.h"

enum : std::uint8_t {
  REP_ROW_HEADING = 5,
  REP_ROW_HEADER = 6,
  REP_ROW_FOOTER = 7,
  REP_ROW_CONDITION = 8,
};
// The report head's bytes: flags (REP_HEAD_EXPORT, REP_HEAD_ANY_CONDITION),
// then the fields of sections 1..3.
constexpr int REP_HEAD_FLAGS = 0;
constexpr std::uint8_t REP_HEAD_EXPORT = 1, REP_HEAD_ANY_CONDITION = 2;
constexpr int REP_HEAD_SECTIONS = 1;

int cmd_report();
int cmd_putreport();
int cmd_dbase();

// Runs the export definition (".exd") at path over the scene's objects (all,
// or those of the selection) into the dBase table out, as the furniture
// module's file set runs its own reports: parameters the definition brings
// are asked with prompt 16158, and every definition, variable and stack entry
// the run added is gone afterwards. 1 written (message 12560 with out); 0 when
// the file is not readable (no message), is not an export definition (13279
// with the path), the parameters were not given, or the run failed (out is
// then not left behind).
int report_run_table_file(const char* path, const char* out, int all_objects);

// The dialogue of one field into the report (its row appended); 3 added, 2
// ended, others to stop.
int report_field_ask(REPORT* r, int section);
// Fields of a section until the dialogue ends with 2; 3, or the result that stopped it.
int report_fields_ask(REPORT* r, int section, int* added);
// One summary field (not_first offers "done"); 3 added, 2 ended.
int report_summary_field_ask(REPORT* r, int not_first);
// 3 when at least one summary field was added.
int report_summary_fields_ask(REPORT* r, int* added);
// A dBase field name: at most 10 characters, a Latin letter, then Latin
// letters or digits.
bool report_field_name_valid(const char* name);
