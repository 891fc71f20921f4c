#include "furniture/model/artexport.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/files/fileio.h"
#include "core/msg/jou.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "furniture/catalogue/catalogue_seams.h"
#include "furniture/catalogue/requests.h"
#include "furniture/elements/project_files.h"
#include "furniture/frame/neighbours.h"
#include "furniture/model/modeldb_write.h"
#include "furniture/model/prod_tables.h"
#include "furniture/model/seams.h"
#include "furniture/model/unit_numbers.h"
#include "furniture/panels/annotate.h"
#include "furniture/state/module_state.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_list.h"
#include "macro/cmdloop.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "scene/file/scene_file_state.h"
#include "scene/file/scene_info.h"

namespace {

constexpr int kMsgWritten = 12560, kMsgMissing = 13007, kMsgMoved = 5016;
constexpr int kTextExport = 29460, kTextTime = 29459, kTextSkipped = 35000;

std::filesystem::path art_fs(const std::string& cp1251) { return plat::cp1251_to_utf8(cp1251); }

// Only a regular file goes: what else lies at an output name was refused
// before the run began, and a link stays for the write to follow.
void art_delete(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::symlink_status(art_fs(path), ec).type() == std::filesystem::file_type::regular)
    std::filesystem::remove(art_fs(path), ec);
}

// Every name the set writes, looked at before anything is deleted or written:
// false, after a message naming the file and why, when one cannot take a file.
bool art_names_writable(const std::string& root) {
  for (const char* name : {"ORDEL.MPR", "IX_NUnit.NDX", "CUSTOM.dbf", "CUSTOM.dst", "CUSTOM.dsk", "CUSTOM.dsc",
                           "CUSTOM.dss", "CUSTOM.dsr", "BOutTbl.dbf", "POutTbl.dbf", "LOutTbl.dbf", "BendTbl.dbf",
                           "CUSTOM.dns", "CUSTOM.J7", "CUSTOM.EXM", "NewCustom.MDB"})
    if (file_write_target_refused((root + name).c_str())) return false;
  return true;
}

// An empty export slot: nothing written, the step counts as done.
void art_skipped(const char* what) { jou_append(plat::c_format(txt_load(kTextSkipped), what).c_str(), 1, 0); }

// One text file of lines ended by CR LF; false when it cannot be written.
bool art_write_lines(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  const std::string native = file_native_name(path.c_str());
  if (plat::write_file_atomic(native, text)) return true;
  file_say_not_written(path.c_str(), errno);
  return false;
}

// The key lists of one run, released however the run ends.
struct ArtKeys {
  bool held = false;
  ~ArtKeys() {
    if (held && furn_model_seams.exports.release_keys) furn_model_seams.exports.release_keys();
  }
};

// A report of the root folder, else the one installed beside the program.
int art_report(const std::string& output, const char* report) {
  char definition[MODULE_PATH_SIZE];
  if (!ModuleReportPath(definition, report)) return 0;
  if (!furn_model_seams.exports.run_report) {
    art_skipped(report);
    return 1;
  }
  return furn_model_seams.exports.run_report(output.c_str(), report);
}

// A table or file writer of the set, its message after it; false aborts.
bool art_write_step(int (*writer)(const char*), const std::string& path, const char* what) {
  if (!writer) {
    art_skipped(what);
    return true;
  }
  if (!writer(path.c_str())) return false;
  // A list with nothing to hold (no prototype instances) is not written.
  std::error_code ec;
  if (std::filesystem::exists(art_fs(path), ec)) msg_show(kMsgWritten, path.c_str(), 1);
  return true;
}
int art_unit_out(const char* path) { return WriteUnitOutTable(path, 1); }
int art_long_out(const char* path) { return WriteLongOutTable(path, 1); }
int art_band(const char* path) { return WriteBandTable(path, 1); }

// The pictures of the ticked views, those with a macro after it; false aborts.
bool art_view_pictures(std::vector<MODEL_EXPORT_VIEW>* views, const std::string& base) {
  const FURN_MODEL_EXPORT_SEAMS& x = furn_model_seams.exports;
  if (x.write_view_pictures) x.write_view_pictures(*views, base.c_str());
  else art_skipped("WriteExportViewPictures");
  int number = 0;
  for (const MODEL_EXPORT_VIEW& v : *views) {
    if (!v.ticked) continue;
    ++number;
    if (v.macro.empty()) continue;
    const std::string macro = plat::utf8_to_cp1251(plat::program_folder()) + v.macro;
    if (!x.run_view_macro) {
      art_skipped("RunMacroForObjects");
      continue;
    }
    if (x.run_view_macro(macro.c_str(), v.objects) != 3) return false;
    if (x.write_view_picture) x.write_view_picture(base.c_str(), number);
  }
  return true;
}

// "CUSTOM.EXM": the count of ticked views (-1 for none), then their ids.
void art_write_view_list(const std::string& path, const std::vector<MODEL_EXPORT_VIEW>* views) {
  std::vector<std::string> lines{"-1"};
  int ticked = 0;
  if (views)
    for (const MODEL_EXPORT_VIEW& v : *views)
      if (v.ticked) {
        ++ticked;
        lines.push_back(std::to_string(v.id));
      }
  if (ticked) lines[0] = std::to_string(ticked);
  art_delete(path);
  art_write_lines(path, lines);
}

// The steps that write the set; 3, or 0 when one aborts.
int art_write_set(const std::string& root, std::vector<MODEL_EXPORT_VIEW>* views) {
  const FURN_MODEL_EXPORT_SEAMS& x = furn_model_seams.exports;
  const std::string base = root + "CUSTOM";
  auto custom = [&](const char* ext) { return base + ext; };
  if (!art_names_writable(root)) return 0;
  // Deleted first: an aborted run leaves no marker naming a mixed set.
  art_delete(root + "ORDEL.MPR");
  art_delete(root + "IX_NUnit.NDX");
  std::error_code ec;
  char definition[MODULE_PATH_SIZE];
  if (!ModuleReportPath(definition, "Ordel.exd")) {
    msg_show(kMsgMissing, "Ordel.exd", 0);
    return 0;
  }
  if (!art_report(custom(".dbf"), "Ordel.exd")) return 0;
  if (!art_write_step(x.fill_custom_table, custom(".dbf"), "FillCustomTable")) return 0;
  if (!art_write_step(x.link_custom_units, custom(".dbf"), "LinkCustomUnits")) return 0;
  art_delete(custom(".dst"));
  std::filesystem::rename(art_fs(custom(".dbf")), art_fs(custom(".dst")), ec);
  if (!ec)
    msg_show(TXT_ID_BARE,
             plat::c_format(txt_load(kMsgMoved), custom(".dbf").c_str(), custom(".dst").c_str()).c_str(), 1);
  if (x.write_unit_thumbnails) x.write_unit_thumbnails(1);
  else art_skipped("WriteUnitThumbnails");
  if (x.write_custom_param_table) x.write_custom_param_table();
  else art_skipped("WriteCustomParamTable");
  // Their results do not count: a missing definition leaves its output unwritten.
  art_report(custom(".dsk"), "ZIROVO.EXD");
  art_report(custom(".dsc"), "ORDELC.EXD");
  art_report(custom(".dss"), "ORDELS.EXD");
  art_report(custom(".dsr"), "ORDELR.EXD");
  if (!art_write_step(&art_unit_out, root + "BOutTbl.dbf", "BOutTbl") ||
      !art_write_step(x.write_proto_param_table, root + "POutTbl.dbf", "WriteProtoParamTable") ||
      !art_write_step(&art_long_out, root + "LOutTbl.dbf", "LOutTbl") ||
      !art_write_step(&art_band, root + "BendTbl.dbf", "BendTbl") ||
      !art_write_step(x.write_proto_list_file, custom(".dns"), "WriteProtoListFile") ||
      !art_write_step(x.write_project_scene, root + "CUSTOM.J7", "WriteProjectScene"))
    return 0;
  bool any_ticked = false;
  if (views)
    for (const MODEL_EXPORT_VIEW& v : *views) any_ticked = any_ticked || v.ticked;
  if (any_ticked && !art_view_pictures(views, base)) return 0;
  art_write_view_list(custom(".EXM"), views);

  const std::string database = root + "NewCustom.MDB";
  art_delete(database);
  const auto started = std::chrono::steady_clock::now();
  if (ModelDbWrite(database.c_str(), 0)) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    const long long t = ms.count();
    msg_show(kMsgWritten, plat::c_format("%s [%5lld.%03lldc]", database.c_str(), t / 1000, t % 1000).c_str(), 1);
  } else {
    msg_show(TXT_ID_BARE, plat::c_format(txt_res_field(kTextExport, 2), database.c_str()).c_str(), 0);
  }
  return art_write_lines(root + "ORDEL.MPR", {base}) ? 3 : 0;
}

}  // namespace

int ArtExport() {
  if (!scene_state.scene_objects.first) return 0;
  const FURN_MODEL_EXPORT_SEAMS& x = furn_model_seams.exports;
  const std::string root = ArtExportRootFolder();
  if (root.empty()) return 0;
  ArtKeys keys;
  if (x.collect_keys) {
    keys.held = true;
    // Numbers the user fixed are checked, not given afresh.
    if (!x.collect_keys(annotate_state.fix_position ? 0 : 1)) return 0;
  }
  std::vector<MODEL_EXPORT_VIEW>* views = x.views ? x.views() : nullptr;
  if (views && !views->empty()) {
    if (!x.ask_views) art_skipped("AskExportViews");
    else if (x.ask_views(views) != 3) return 0;
  }
  sel_unhighlight_all();
  const auto started = std::chrono::steady_clock::now();
  if (furn_neighbours.ensure_unique_ids) furn_neighbours.ensure_unique_ids(nullptr);
  if (x.clear_display_filter) x.clear_display_filter();
  msg_show(TXT_ID_BARE, txt_res_field(kTextExport, 0), 1);
  if (x.init_display_filters) x.init_display_filters();
  if (x.render_preview) x.render_preview();
  RenumberUnitsForExport();
  if (x.assign_product_codes) x.assign_product_codes();
  else art_skipped("AssignProductCodes");

  if (art_write_set(root, views) != 3) return 0;
  msg_show(TXT_ID_BARE, txt_res_field(kTextExport, 1), 1);
  title_mark_modified(0);
  const long long t =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  msg_show(TXT_ID_BARE, plat::c_format(txt_res_field(kTextTime, 3), t / 1000, t % 1000).c_str(), 1);

  if (furn_module_state.furn_settings.order_post_processing) {
    const std::string macro = root + "ArtExportPostProc.mac";
    // A path too long to quote is not run (it would be cut).
    if (macro.size() + 3 < TEXT_QUOTE_SIZE) {
      char quoted[TEXT_QUOTE_SIZE];
      text_quote(macro.c_str(), quoted);
      AddStrToStartupBuffer((std::string(";macro ") + quoted + " done").c_str());
    }
  }
  jou_append("Начинаем выполнение расширения R4ArtExport", 1, 0);
  std::string message, command;
  const int bridged = DbBridgeArtExport(&message, &command);
  jou_append("Выполнено расширение R4ArtExport", 1, 0);
  if (bridged) {
    if (!message.empty()) msg_show(TXT_ID_BARE, message.c_str(), 1);
    if (!command.empty()) AddStrToStartupBuffer(command.c_str());
  }
  return 3;
}
