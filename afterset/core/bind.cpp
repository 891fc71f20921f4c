/*
 * Loads the database library at run time, checks its version and exports, and hands its entry
 * points to the stages through one Dabrix record. Binding works on a local handle and moves it
 * into the record late, so a refused library leaves no factory pointers behind. The record must
 * outlive the objects made through it.
 */
#include "afterset/core/bind.h"

#include <string>

#include "platform/text/numfmt.h"
#include "platform/ui/ui.h"

namespace afterset {

namespace {

// The flat exports the updater insists on, though it calls none of them.
constexpr const char* kRequired[] = {
    "VSetErrHandle", "VCR_Tree", "VCR_Open", "VCR_Close", "VCR_AddTable", "VCR_AddLink", "VCR_DelTable",
    "VCR_AddField", "VCR_DelField", "VCR_GetFieldCount", "VCR_GetConnStr", "VDB_OpenDB", "VCR_Connect",
    "VDB_CloseDB", "VDB_Execute", "VDB_Modify", "VRS_CloseRS", "VDB_BegTransDB", "VDB_EndTransDB",
    "VDB_BackTransDB", "VDB_AddRow", "VRS_AddNew", "VRS_DelRow", "VRS_GetRow", "VRS_PutRow", "VRS_Update",
    "VRS_GetField", "VRS_GetIField", "VRS_PutField", "VRS_PutIField", "VRS_GetType", "VRS_GetSize",
    "VRS_GetFieldName", "VRS_GetFieldNum", "VRS_PutBlob", "VRS_GetBlob", "VRS_SizeBlob", "VRS_RowCount",
    "VRS_ColCount", "VRS_First", "VRS_Next", "VRS_Last", "VRS_Prev", "VRS_GoTo", "VRS_IsEOF", "VRS_IsBOF",
    "VRS_GetBmk", "VRS_SetBmk"};

}  // namespace

void ShowMessage(std::string_view text) {
  // The view need not end in a zero byte, so the copy supplies the one message_box reads to.
  const std::string t(text);
  plat::ui().message_box(plat::ui().main_window(), t.c_str(), "Afterset", plat::MB_OK);
}

int BindDabrix(Dabrix& out, std::string_view name, std::string* said) {
  out = Dabrix{};
  const auto say = [said](const std::string& text) {
    if (said) *said = text;
    ShowMessage(text);
  };
  // A 0 with this still empty tells the caller that an export was missing, the one failure without
  // a box.
  if (said) said->clear();
  plat::DynLib lib = plat::DynLib::load(name);
  if (!lib.loaded()) {
    say(plat::c_format("Cant't find %s!", plat::shared_object_name(name).c_str()));
    return 0;
  }
  DLLVERSIONINFO info{};
  if (!lib.version(info) || info.dwMajorVersion != 3) {
    lib.close();
    say("Версия Dabrix.Dll должна быть не ниже 3.0");
    return 0;
  }
  for (const char* export_name : kRequired)
    if (lib.symbol(export_name) == nullptr) {
      out.lib = std::move(lib);
      return 0;
    }
  // These lookups are not checked here: a factory may be null, and its users test it before the
  // call.
  out.NewADO_Database = lib.function<NewADO_DatabaseFn>("NewADO_Database");
  out.NewADO_Recordset = lib.function<NewADO_RecordsetFn>("NewADO_Recordset");
  out.NewADOX_Catalog = lib.function<NewADOX_CatalogFn>("NewADOX_Catalog");
  out.NewADOX_TableI = lib.function<NewADOX_TableIFn>("NewADOX_TableI");
  out.VDB_QuoteValue = lib.function<VDB_QuoteFn>("VDB_QuoteValue");
  out.lib = std::move(lib);
  return 1;
}

// Objects made by the factories must be destroyed first, since their code goes away with the
// library.
void UnbindDabrix(Dabrix& binding) {
  binding.lib.close();
  binding = Dabrix{};
}

}  // namespace afterset
