/*
 * Fills two process-wide records with function pointers looked up at run time in the database and
 * compression libraries, and shows the program's message boxes. A bind goes through the same steps
 * for either library: load the file, check its version, then look up each export into its slot.
 * The rest of the program reaches the slots through ado() and pack(), so a successful bind must
 * come first. The two records differ after a missing export: the database record keeps what it
 * found, the compression record is emptied.
 */
#include "tesmar/core/bind.h"

#include "platform/text/numfmt.h"
#include "platform/ui/ui.h"

namespace tesmar {
namespace {

constexpr const char* kTitle = "Tesmar";

// Looks each export up into its slot; false when one is missing.
template <class F>
bool look_up(const plat::DynLib& lib, const char* name, F& slot) {
  // The slot is written even when the lookup fails, so a missing export leaves null in it and not
  // an older pointer.
  slot = lib.function<F>(name);
  return slot != nullptr;
}

// The library loaded (the program folder first), or the box naming its file.
plat::DynLib load_or_say(std::string_view dll_name) {
  // A failed load is still returned, after the box; the caller has to test loaded() before it goes
  // on.
  plat::DynLib lib = plat::DynLib::load(dll_name);
  if (!lib.loaded()) ShowMessage(plat::c_format("Cant't find %s!", plat::shared_object_name(dll_name).c_str()));
  return lib;
}

// The least version is only text for the box. The test itself stands in each bind, so the two must
// be changed together.
void say_version(std::string_view dll_name, const char* least) {
  ShowMessage(plat::c_format("Версия %s должна быть не ниже %s", plat::shared_object_name(dll_name).c_str(), least));
}

// The record is made on the first call and is the same one from then on; binding, releasing and
// ado() all work on it.
AdoLibrary& ado_binding() {
  static AdoLibrary binding;
  return binding;
}

PackLibrary& pack_binding() {
  static PackLibrary binding;
  return binding;
}

}  // namespace

void ShowMessage(std::string_view text) {
  // The view need not end in a zero character, and message_box takes a C string, so the text is
  // copied first.
  const std::string t(text);
  plat::ui().message_box(plat::ui().main_window(), t.c_str(), kTitle, plat::MB_OK);
}

bool AskYesNo(std::string_view text) {
  const std::string t(text);
  // Any answer other than IDYES counts as No.
  return plat::ui().message_box(plat::ui().main_window(), t.c_str(), kTitle, plat::MB_YESNO | plat::MB_ICONQUESTION) ==
         plat::IDYES;
}

// The handle is moved out before the record is reset, because the reset overwrites lib together
// with the slots. After the reset no pointer of the earlier binding is left, whatever becomes of
// the new one.
int AdoLibrary::bind(std::string_view dll_name) {
  // A binding again takes the earlier one's place: its handle is released
  // after the new load, so that a library bound twice is held once and never
  // leaves memory in between.
  plat::DynLib earlier = std::move(lib);
  *this = AdoLibrary{};
  lib = load_or_say(dll_name);
  earlier.close();
  if (!lib.loaded()) return 0;
  DLLVERSIONINFO info{};
  // The major version must match exactly: 3.1 passes, while 3.0 and 4.1 are refused, as is a
  // library that gives no version.
  if (!lib.version(info) || info.dwMajorVersion != 3 || info.dwMinorVersion == 0) {
    lib.close();
    say_version(dll_name, "3.1");
    return 0;
  }
  // The chain stops at the first missing export. The slots before it are filled and those after it
  // stay null from the reset, so a caller must go by the result of bind and not by a single
  // pointer.
  const bool first = look_up(lib, "VSetErrHandle", VSetErrHandle) && look_up(lib, "VCR_Tree", VCR_Tree) &&
                     look_up(lib, "VCR_Open", VCR_Open) && look_up(lib, "VCR_Close", VCR_Close) &&
                     look_up(lib, "VCR_AddTable", VCR_AddTable) && look_up(lib, "VCR_AddLink", VCR_AddLink) &&
                     look_up(lib, "VCR_DelTable", VCR_DelTable) && look_up(lib, "VCR_AddField", VCR_AddField) &&
                     look_up(lib, "VCR_DelField", VCR_DelField) &&
                     look_up(lib, "VCR_GetFieldCount", VCR_GetFieldCount) &&
                     look_up(lib, "VCR_GetConnStr", VCR_GetConnStr);
  if (!first) return 0;
  const bool second =
      look_up(lib, "VDB_OpenDB", VDB_OpenDB) && look_up(lib, "VCR_Connect", VCR_Connect) &&
      look_up(lib, "VDB_CloseDB", VDB_CloseDB) && look_up(lib, "VDB_Execute", VDB_Execute) &&
      look_up(lib, "VDB_Modify", VDB_Modify) && look_up(lib, "VRS_CloseRS", VRS_CloseRS) &&
      look_up(lib, "VDB_BegTransDB", VDB_BegTransDB) && look_up(lib, "VDB_EndTransDB", VDB_EndTransDB) &&
      look_up(lib, "VDB_BackTransDB", VDB_BackTransDB) && look_up(lib, "VDB_AddRow", VDB_AddRow) &&
      look_up(lib, "VRS_AddNew", VRS_AddNew) && look_up(lib, "VRS_DelRow", VRS_DelRow) &&
      look_up(lib, "VRS_GetRow", VRS_GetRow) && look_up(lib, "VRS_PutRow", VRS_PutRow) &&
      look_up(lib, "VRS_Update", VRS_Update) && look_up(lib, "VRS_GetField", VRS_GetField) &&
      look_up(lib, "VRS_GetIField", VRS_GetIField) && look_up(lib, "VRS_PutField", VRS_PutField) &&
      look_up(lib, "VRS_PutIField", VRS_PutIField) && look_up(lib, "VRS_GetType", VRS_GetType) &&
      look_up(lib, "VRS_GetSize", VRS_GetSize) && look_up(lib, "VRS_GetFieldName", VRS_GetFieldName) &&
      look_up(lib, "VRS_GetFieldNum", VRS_GetFieldNum) && look_up(lib, "VRS_PutBlob", VRS_PutBlob) &&
      look_up(lib, "VRS_GetBlob", VRS_GetBlob) && look_up(lib, "VRS_SizeBlob", VRS_SizeBlob) &&
      look_up(lib, "VRS_RowCount", VRS_RowCount) && look_up(lib, "VRS_ColCount", VRS_ColCount) &&
      look_up(lib, "VRS_First", VRS_First) && look_up(lib, "VRS_Next", VRS_Next) &&
      look_up(lib, "VRS_Last", VRS_Last) && look_up(lib, "VRS_Prev", VRS_Prev) &&
      look_up(lib, "VRS_GoTo", VRS_GoTo) && look_up(lib, "VRS_IsEOF", VRS_IsEOF) &&
      look_up(lib, "VRS_IsBOF", VRS_IsBOF) && look_up(lib, "VRS_GetBmk", VRS_GetBmk) &&
      look_up(lib, "VRS_SetBmk", VRS_SetBmk);
  if (!second) return 0;
  // The factories are taken as they are; nothing here needs them all.
  look_up(lib, "VDB_QuoteName", VDB_QuoteName);
  // The results of these lookups are dropped on purpose: a missing export leaves its slot null and
  // bind still gives 1.
  look_up(lib, "VDB_QuoteValue", VDB_QuoteValue);
  look_up(lib, "NewADO_Command", NewADO_Command);
  look_up(lib, "NewADO_Database", NewADO_Database);
  look_up(lib, "NewADO_Parameter", NewADO_Parameter);
  look_up(lib, "NewADO_Recordset", NewADO_Recordset);
  look_up(lib, "NewADO_RecordsetD", NewADO_RecordsetD);
  look_up(lib, "NewJET_Engine", NewJET_Engine);
  look_up(lib, "NewADOX_Catalog", NewADOX_Catalog);
  look_up(lib, "NewADOX_Index", NewADOX_Index);
  look_up(lib, "NewADOX_IndexS", NewADOX_IndexS);
  look_up(lib, "NewADOX_IndexI", NewADOX_IndexI);
  look_up(lib, "NewADOX_Key", NewADOX_Key);
  look_up(lib, "NewADOX_KeyS", NewADOX_KeyS);
  look_up(lib, "NewADOX_KeyI", NewADOX_KeyI);
  look_up(lib, "NewADOX_Procedure", NewADOX_Procedure);
  look_up(lib, "NewADOX_TableS", NewADOX_TableS);
  look_up(lib, "NewADOX_TableI", NewADOX_TableI);
  look_up(lib, "NewADOX_User", NewADOX_User);
  look_up(lib, "NewADOX_View", NewADOX_View);
  look_up(lib, "NewADOX_ColumnS", NewADOX_ColumnS);
  look_up(lib, "NewADOX_ColumnI", NewADOX_ColumnI);
  look_up(lib, "NewADOX_ColumnIndexS", NewADOX_ColumnIndexS);
  look_up(lib, "NewADOX_ColumnIndexI", NewADOX_ColumnIndexI);
  look_up(lib, "NewADOX_ColumnKeyS", NewADOX_ColumnKeyS);
  look_up(lib, "NewADOX_ColumnKeyI", NewADOX_ColumnKeyI);
  return 1;
}

int PackLibrary::bind(std::string_view dll_name) {
  plat::DynLib earlier = std::move(lib);  // as in AdoLibrary::bind
  *this = PackLibrary{};
  lib = load_or_say(dll_name);
  earlier.close();
  if (!lib.loaded()) return 0;
  DLLVERSIONINFO info{};
  // Here a higher minor version passes too: 2.2 and 2.5 are accepted, 2.1 and 3.0 are not.
  if (!lib.version(info) || info.dwMajorVersion != 2 || info.dwMinorVersion < 2) {
    lib.close();
    say_version(dll_name, "2.2");
    return 0;
  }
  const bool all = look_up(lib, "PackErrOut", PackErrOut) && look_up(lib, "PackErrHandle", PackErrHandle) &&
                   look_up(lib, "CompressData", CompressData) &&
                   look_up(lib, "FreeCompressData", FreeCompressData) &&
                   look_up(lib, "DecompressData", DecompressData) &&
                   look_up(lib, "FreeDecompressData", FreeDecompressData) &&
                   look_up(lib, "PackCoding", PackCoding) && look_up(lib, "New_WorkZip", New_WorkZip);
  // The reset matters as much as the close. BindPackLibrary takes a filled CompressData for a
  // finished binding, and that slot is filled before the later exports are tried. If, say,
  // New_WorkZip were missing and the slots were kept, the next call would give 1 for a closed
  // library.
  if (!all) {
    lib.close();
    *this = PackLibrary{};
    return 0;
  }
  return 1;
}

int BindAdoLibrary() { return ado_binding().bind("Dabrix.dll"); }

int BindPackLibrary() {
  PackLibrary& b = pack_binding();
  // A failed bind leaves this slot null, so the next call tries again; after a success the library
  // is not loaded a second time.
  if (b.CompressData != nullptr) return 1;
  return b.bind("Squeza.dll");
}

// The records themselves live on with null slots, so references from ado() and pack() stay valid.
// Function pointers copied out of them earlier must not be called any more.
void ReleaseBindings() {
  ado_binding().lib.close();
  ado_binding() = AdoLibrary{};
  pack_binding().lib.close();
  pack_binding() = PackLibrary{};
}

const AdoLibrary& ado() { return ado_binding(); }

std::string JetConnection(const std::string& path) {
  // The quoting slot is passed as it stands, which is null when nothing is bound or the library
  // lacks that export.
  return dabrix_jet_connection(ado().VDB_QuoteValue, path);
}
const PackLibrary& pack() { return pack_binding(); }

}  // namespace tesmar
