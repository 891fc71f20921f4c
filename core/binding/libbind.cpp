/*
 * Loads the XML, packing, script and report libraries from the program folder and publishes their
 * exports. The first three are bound by an explicit call that checks the version and requires each
 * export; their addresses go into lib_bindings. The report library is bound by the first wrapper
 * that needs it, its exports looked up one at a time into g_rep. An unload closes the handle and
 * empties the matching table, and the next binding fills it again. The script library alone can be
 * bound several times and keeps a handle for each binding.
 */
#include "core/binding/libbind.h"

#include "core/alloc/alloc.h"

#include <string>
#include <vector>

#include "core/app/appsvc.h"
#include "core/app/product.h"
#include "core/binding/bind_util.h"
#include "core/msg/msg.h"
#include "platform/libraries/dynlib.h"

// Callers read the entry points here. They are null before a binding and after the final release,
// so a caller must bind first.
LIB_BINDINGS lib_bindings{};

namespace {

plat::DynLib g_xml, g_pack, g_report;
// The newest binding is at the back and is released first.
std::vector<plat::DynLib> g_script;  // one a binding not yet released

// Loads the file; without it, the missing-file box (kind 2) with its name.
bool load_or_say(plat::DynLib& lib, const char* file) {
  // The new handle replaces the one in lib whether or not the load succeeded.
  lib = lib_load_program_folder(file);
  if (lib.loaded()) return true;
  msg_file_missing(2, plat::shared_object_name(file).c_str(), nullptr);
  return false;
}

// The report wrappers' cached addresses. They are valid only while g_report stays loaded, so both
// must be reset together.
struct ReportEntries {
  RepSetApplicationFn set_application = nullptr;
  RepSetFormSizeFn set_form_size = nullptr;
  RepFormShowFn form_show = nullptr;
  RepCreatePreviewFormFn create_preview_form = nullptr;
  RepCreateReportsFn create_reports = nullptr;
  RepFormActionFn form_action = nullptr;
} g_rep;

// The wrapper's export, bound and looked up now when it is not yet.
template <typename F>
F report_entry(F& slot, const char* name) {
  // A filled slot is returned without touching the library. An empty one is tried again on each
  // call, so a missing library shows its message each time, while a missing export is passed over
  // without a journal line.
  if (!slot && report_bind_library()) lib_resolve_as(g_report, name, slot, false);
  return slot;
}

}  // namespace

int xml_bind_library() {
  if (!load_or_say(g_xml, "Marklo.dll")) return 0;
  // A minimum of 0 accepts any minor version of the right major.
  if (!lib_version_ok(g_xml, MARKLO_VERSION_MAJOR, 0)) {
    // Released before the box opens, so the rejected library is not held while the user reads.
    xml_unload_library();
    lib_version_box(13968);
    return 0;
  }
  bool ok = lib_resolve_as(g_xml, "XmlErrOut", lib_bindings.xmlb.XmlErrOut, true);
  // The look-up stands to the left of "&& ok" so that it runs even after a failure; one attempt
  // then writes all missing exports to the journal instead of just the first.
  ok = lib_resolve_as(g_xml, "XmlErrHandle", lib_bindings.xmlb.XmlErrHandle, true) && ok;
  ok = lib_resolve_as(g_xml, "New_DOMDocument", lib_bindings.xmlb.New_DOMDocument, true) && ok;
  // One missing export is enough to drop the library and the whole table, so callers find either a
  // full set or nulls.
  if (!ok) xml_unload_library();
  return ok ? 1 : 0;
}

int zip_bind_library() {
  if (!load_or_say(g_pack, "Squeza.dll")) return 0;
  // Unlike the XML library, this one also has a least minor version.
  if (!lib_version_ok(g_pack, SQUEZA_VERSION_MAJOR, SQUEZA_VERSION_MINOR)) {
    pack_unload_library();
    lib_version_box(13966);
    return 0;
  }
  bool ok = lib_resolve_as(g_pack, "PackErrOut", lib_bindings.packb.PackErrOut, true);
  ok = lib_resolve_as(g_pack, "PackErrHandle", lib_bindings.packb.PackErrHandle, true) && ok;
  ok = lib_resolve_as(g_pack, "CompressData", lib_bindings.packb.CompressData, true) && ok;
  ok = lib_resolve_as(g_pack, "FreeCompressData", lib_bindings.packb.FreeCompressData, true) && ok;
  ok = lib_resolve_as(g_pack, "DecompressData", lib_bindings.packb.DecompressData, true) && ok;
  ok = lib_resolve_as(g_pack, "FreeDecompressData", lib_bindings.packb.FreeDecompressData, true) && ok;
  ok = lib_resolve_as(g_pack, "PackCoding", lib_bindings.packb.PackCoding, true) && ok;
  ok = lib_resolve_as(g_pack, "New_WorkZip", lib_bindings.packb.New_WorkZip, true) && ok;
  // Also clears the addresses that were found, which would otherwise point into a closed library.
  if (!ok) pack_unload_library();
  return ok ? 1 : 0;
}

void xml_unload_library() {
  if (g_xml.loaded()) g_xml.close();
  // Emptied even when nothing was loaded, so a repeated call is harmless.
  lib_bindings.xmlb = XML_ENTRY_TABLE{};
}

void pack_unload_library() {
  if (g_pack.loaded()) g_pack.close();
  lib_bindings.packb = PACK_ENTRY_TABLE{};
}

int xml_library_loaded() { return g_xml.loaded() ? 1 : 0; }
int pack_library_loaded() { return g_pack.loaded() ? 1 : 0; }

int script_bind_library() {
  constexpr const char* kFile = "Scrimo.dll";
  // Loaded into a local handle, so a failure on any of the paths below leaves earlier bindings and
  // the published table as they were.
  plat::DynLib lib = lib_load_program_folder(kFile);
  if (!lib.loaded()) {
    msg_show(13800, plat::shared_object_name(kFile).c_str(), 0);
    return 0;
  }
  if (!lib_version_ok(lib, 3, 1)) {
    lib.close();
    lib_version_box(13967);
    return 0;
  }
  // Filled on the side and copied to lib_bindings only when complete.
  SCRIPT_ENTRY_TABLE t{};
  bool ok = lib_resolve_as(lib, "J7DoHostModul", t.J7DoHostModul, true);
  ok = lib_resolve_as(lib, "J7DoHostFunc", t.J7DoHostFunc, true) && ok;
  ok = lib_resolve_as(lib, "J7HostDialog", t.J7HostDialog, true) && ok;
  ok = lib_resolve_as(lib, "J7DoScriptMdb", t.J7DoScriptMdb, true) && ok;
  ok = lib_resolve_as(lib, "J7ScriptMdbDialog", t.J7ScriptMdbDialog, true) && ok;
  ok = lib_resolve_as(lib, "J7ScriptGetInfo", t.J7ScriptGetInfo, true) && ok;
  ok = lib_resolve_as(lib, "J7ScriptRunFunc", t.J7ScriptRunFunc, true) && ok;
  ok = lib_resolve_as(lib, "DoTalkVbs", t.DoTalkVbs, true) && ok;
  ok = lib_resolve_as(lib, "DoTalkJs", t.DoTalkJs, true) && ok;
  ok = lib_resolve_as(lib, "DoTalkText", t.DoTalkText, true) && ok;
  ok = lib_resolve_as(lib, "DoTalkModul", t.DoTalkModul, true) && ok;
  ok = lib_resolve_as(lib, "DoTalkProj", t.DoTalkProj, true) && ok;
  ok = lib_resolve_as(lib, "DoTalkProjFn", t.DoTalkProjFn, true) && ok;
  if (!ok) {
    lib.close();
    return 0;
  }
  lib_bindings.scriptb = t;
  // The handle moves into the list, which keeps the library loaded after this function returns.
  // Each success therefore needs its own script_unload_library: two bindings take two releases.
  g_script.push_back(std::move(lib));
  return 1;
}

int script_unload_library() {
  // 0 tells the caller that there was nothing left to release.
  if (g_script.empty()) return 0;
  g_script.back().close();
  g_script.pop_back();
  // The table stays filled while another binding remains and is emptied with the last one.
  if (g_script.empty()) lib_bindings.scriptb = SCRIPT_ENTRY_TABLE{};
  return 1;
}

int script_call_cleanup(void* a, void* b, void* c, void* d, int release) {
  int result = 0;
  // The blocks are freed in the order a, c, d, b, and null ones are skipped. Ownership passes to
  // this call, so the caller must not use or free them afterwards.
  for (void* block : {a, c, d, b}) {
    if (!block) continue;
    VFree(block);
    result = 1;
  }
  // With release set, the answer says whether a binding was released, and the result of the
  // freeing is dropped.
  return release ? script_unload_library() : result;
}

int script_library_loads() { return static_cast<int>(g_script.size()); }

int report_bind_library() {
  // Makes repeated calls cheap, which report_entry relies on while its slots are still empty.
  if (g_report.loaded()) return 1;
  char file[260];
  app_product_info(9, file);
  g_report = lib_load_program_folder(file);
  if (g_report.loaded()) return 1;
  msg_show(13004, plat::shared_object_name(file).c_str(), 0);
  return 0;
}

void report_unload_library() {
  if (g_report.loaded()) g_report.close();
  // Without this the wrappers would go on calling cached addresses in a closed library. With the
  // slots empty, the next wrapper call binds the library again.
  g_rep = ReportEntries{};
}

void report_set_application(plat::WindowHandle owner) {
  // Without the library or the export the call does nothing, and the caller is not told.
  if (auto fn = report_entry(g_rep.set_application, "_SetApplicationHandler")) fn(owner);
}

void report_set_form_size(void* form, int width, int height) {
  if (auto fn = report_entry(g_rep.set_form_size, "_SetFormSize")) fn(form, width, height);
}

void report_form_show(void* form, int show) {
  if (auto fn = report_entry(g_rep.form_show, "_FormShow")) fn(form, show);
}

void* report_create_preview_form(plat::WindowHandle parent, void* module) {
  auto fn = report_entry(g_rep.create_preview_form, "_CreateRPvForm");
  // Null also stands for a library or export that could not be had, so the result must be tested
  // before it is used as a form.
  return fn ? fn(parent, module) : nullptr;
}

void* report_create_reports(void* form, const char* kind, const char* title, const char* text) {
  auto fn = report_entry(g_rep.create_reports, "_CreateReports");
  return fn ? fn(form, kind, title, text) : nullptr;
}

int report_form_action(void* form, int action, void* argument) {
  auto fn = report_entry(g_rep.form_action, "_RPvFormAction");
  // 0 is also the answer when the library or the export is missing and no action was carried out.
  return fn ? fn(form, action, argument) : 0;
}
