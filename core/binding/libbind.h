// The binding of the suite's other libraries: the XML library (Marklo) and the
// compression library (Squeza), bound at start-up and required; the script host
// (Scrimo), bound at the start of every script call and released after it; and
// the report forms library (Repvex), each export looked up on first use.
#pragma once

#include "marklo/marklo.h"
#include "platform/types/variant.h"
#include "platform/ui/ui.h"
#include "repvex/repvex.h"
#include "scrimo/scrimo.h"
#include "squeza/squeza.h"

struct XML_ENTRY_TABLE {
  XmlErrOutFn XmlErrOut;
  XmlErrHandleFn XmlErrHandle;
  New_DOMDocumentFn New_DOMDocument;
};
struct PACK_ENTRY_TABLE {
  PackErrOutFn PackErrOut;
  PackErrHandleFn PackErrHandle;
  CompressDataFn CompressData;
  FreeCompressDataFn FreeCompressData;
  DecompressDataFn DecompressData;
  FreeDecompressDataFn FreeDecompressData;
  PackCodingFn PackCoding;
  New_WorkZipFn New_WorkZip;
};

// Each 1 bound; 0 with the missing-file box (the file), box 13968 / 13966 (a
// version other than Marklo 2.x / Squeza 2.2 and later within 2), or nothing
// shown for a missing export (written to the journal); the library is released
// on every failure.
int xml_bind_library();
int zip_bind_library();
void xml_unload_library();
void pack_unload_library();
int xml_library_loaded();
int pack_library_loaded();

// The script host's entry points, as the library declares them (scrimo.h).
struct SCRIPT_ENTRY_TABLE {
  J7DoHostModulProc J7DoHostModul;
  J7DoHostFuncProc J7DoHostFunc;
  J7HostDialogProc J7HostDialog;
  J7DoScriptMdbProc J7DoScriptMdb;
  J7HostDialogProc J7ScriptMdbDialog;
  J7ScriptGetInfoProc J7ScriptGetInfo;
  J7ScriptRunFuncProc J7ScriptRunFunc;
  DoTalkFileProc DoTalkVbs;
  DoTalkFileProc DoTalkJs;
  DoTalkTextProc DoTalkText;
  J7DoScriptMdbProc DoTalkModul;
  DoTalkProjProc DoTalkProj;
  DoTalkProjFnProc DoTalkProjFn;
};

// The bound entry points of the three libraries; a table is empty while its
// library is not bound.
struct LIB_BINDINGS {
  XML_ENTRY_TABLE xmlb;
  PACK_ENTRY_TABLE packb;
  SCRIPT_ENTRY_TABLE scriptb;
};
extern LIB_BINDINGS lib_bindings;

// Binds the script host afresh (a further load of the library) and fills its
// table: 1, or 0 with message 13800 (missing file), box 13967 (a version other
// than 3.1 and later within 3) or nothing shown (a missing export, journalled).
// Every successful binding is balanced by one script_unload_library.
int script_bind_library();
// 1 when a binding was released, 0 when none was held.
int script_unload_library();
// The one clean-up after a script call: frees the blocks a, c, d, b that are
// not null (VFree) and, with release set, gives back the call's binding of
// the host. The unloading's result with release, else 1 when a block was
// freed, 0 when none.
int script_call_cleanup(void* a, void* b, void* c, void* d, int release);
// The bindings not yet released.
int script_library_loads();

// The report forms library: its file is product kind 9 ("Repvex.DLL"). 1 when
// loaded; else message 13004 with the file name, on every attempt.
int report_bind_library();
void report_unload_library();
// Each wrapper binds the library and looks its export up on first use; without
// either it does nothing and answers 0 (the look-up is tried again next time).
void report_set_application(plat::WindowHandle owner);
void report_set_form_size(void* form, int width, int height);
void report_form_show(void* form, int show);
void* report_create_preview_form(plat::WindowHandle parent, void* module);
void* report_create_reports(void* form, const char* kind, const char* title, const char* text);
int report_form_action(void* form, int action, void* argument);
