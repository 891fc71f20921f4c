// The catalogue protocol: a text file (and optionally the message window)
// recording every catalogue call with its time, and a table of calls and times
// per function at the end; the exports R4WriteLog and R4MappingDlg for
// plug-ins; the material filter list the database back end asks for extra
// clauses; keeping the module log on a fatal error.
//
// Times come from a steady clock in milliseconds, dates are written in the C
// locale. A relative file path lies under $XDG_STATE_HOME/Vorn/Ordel/. The
// file is made new at every begin (a temporary renamed over it); each line is
// one write on an O_APPEND descriptor, so lines never interleave or tear, and
// a line longer than the buffer is cut.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/text/guid.h"
#include "furniture/state/module_state.h"
#include "platform/libraries/export.h"

struct DB_PARAM_BLOCK;
struct OrdelDbBlock;  // the plug-in header's view of DB_PARAM_BLOCK

// The protocol options are furn_module_state.db_protocol (module_state.h).

// 1; load fills the record (missing values take their defaults), save writes it.
int DbProtocolOptionsIo(DB_PROTOCOL_OPTIONS* options, int save);

// The protocol settings dialog: 26 rows over a working copy of the options;
// Apply makes the copy active, makes the file anew when writing to file and
// saves the options.
struct PROP_DESC;
int DbProtocolDialogInit(PROP_DESC** rows, int* count);
int DbProtocolDialogApply(int* changed);

// ---- The protocol
void ProtLogBegin();
void ProtLogEnd();
void ProtLogStart(int function, const char* text, int force);
void ProtLogFinish(int function, const char* text, int force);
// kind 0 "(+>", 1 "(->", other kinds no marker.
void ProtLogLine(int kind, const char* text, int function, int force);
// Whether a function (clamped) is logged.
bool prot_logged(int function);
// The file's full path (UTF-8) that the options name; empty for none.
std::string prot_file_path();
// Whether the file is open for lines.
bool prot_file_open();

// Text of an object id in the options' format: "<Null>" for none; 1 the
// number (a negative one as the linked long id); 2 the 20 bytes with bytes
// 1..31 as '?'; 3 40 hexadecimal digits; 0 and others the braced GUID.
void DbBridgeFormatOid(char* out, int size, const OID* id);

// ---- Exports for plug-ins
// A numbered line "* %05d * text" into the protocol; its number, 0 for a
// null text or one of more than 1000 characters.
ORDEL_EXPORT std::int32_t R4WriteLog(const char* text);
// The mapping dialog over the block's request numbers and texts; on OK the
// answer arrays (task allocator) hold the dialog's values. 0.
ORDEL_EXPORT std::int32_t R4MappingDlg(OrdelDbBlock* block);
struct _NumUniPar;
struct _StrUniPar;

// ---- The material filter list
struct _R4xFILTER {
  std::int32_t kind;      // 2 and 3 have a D2 condition
  std::int32_t word1;
  std::int32_t d2_mode;   // 0 none, 1 equal, 2 lower bound
  std::int32_t order;     // 0 none, 1 ascending, 2 descending
  std::int32_t word4;
  std::int32_t disabled;
};
// Filters get numbers from 101 on, in the order added; the list starts empty.
int material_filter_add(const _R4xFILTER& filter);
void material_filter_clear();
// Both texts emptied; 1 with the filter's condition ("%s" for D2) and order.
int material_filter_clauses(std::string* condition, std::string* order, int number);

// ---- The module log on a fatal error (hook slot 53)
// Ends the catalogue link, then renames "Ordel.log" beside the journal to
// "<stamp>~Ordel.log" without replacing one that exists.
void KeepModuleLogOnFatal(const char* stamp);

// What the protocol asks of others; filled by their owners.
struct PROTOCOL_SEAMS {
  // Tests: the milliseconds the protocol reads (null: the steady clock).
  std::int64_t (*prot_clock)() = nullptr;
  // The parameter mapping dialog (caption text 29222, mode 1) over numbers and
  // texts; on 1 (confirmed) the lists hold the dialog's values, as many as it
  // gives. Empty: cancelled.
  int (*furn_run_mapping_dialog)(int caption, int mode, std::vector<_NumUniPar>* nums,
                                 std::vector<_StrUniPar>* strs) = nullptr;
  // What ends the catalogue link on the fatal-error path (the bridge's session end).
  void (*prot_fatal_session_end)() = nullptr;
};
extern PROTOCOL_SEAMS protocol_seams;
