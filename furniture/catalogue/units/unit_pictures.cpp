/*
 * Exports the active view and single units as JPEG files, and rebuilds a dBase table from the
 * parametric-object cache. Both jobs delete their earlier output before writing. WriteUnitPictures
 * takes the scene picture before any override mark is set, then lifts the mark from one unit at a
 * time. WriteSetParamTable works through an ADO connection to the folder and deletes the table
 * again when a step fails. The export reaches both through slots that unit_pictures_install fills,
 * so that call has to come first.
 */
#include "furniture/catalogue/units/unit_pictures.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/binding/dbbind.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/objects/dbhelp.h"
#include "dabrix/dabrix_flat.h"
#include "furniture/catalogue/room_info/room_info.h"
#include "furniture/model/artexport.h"
#include "furniture/model/seams.h"
#include "furniture/catalogue/units/units_table.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/options/options_db.h"
#include "furniture/state/module_state.h"
#include "furniture/tobj/tobj_set.h"
#include "furniture/tobj/tobj_state.h"
#include "geom/model/o_entity.h"
#include "geom/model/scene_state.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "render/draw/draw.h"
#include "render/pictures/view_export.h"
#include "render/views/view_frames.h"
#include "render/views/view_rec.h"
#include "scene/attr/attr_defs.h"

UNIT_PICTURE_SEAMS unit_picture_seams;

namespace {

constexpr int kPictureMsgWritten = 12560, kPictureTextNotWritten = 5978;
constexpr double kPictureOthersTransparency = 0.9;

std::string up_cp(const std::string& utf8) { return plat::utf8_to_cp1251(utf8); }

// The export's folder (UTF-8, with its separator): the module folder, else the
// scene's, else the program's.
std::string up_folder() {
  // The export root arrives in Windows-1251 and is converted, while room_info_folder() is UTF-8
  // already. Paths built on the result stay UTF-8 until up_cp turns them back for messages and the
  // connection text.
  const std::string root = ArtExportRootFolder();
  return root.empty() ? room_info_folder() : plat::cp1251_to_utf8(root);
}
void up_say(const std::string& text, int mode) { msg_show(TXT_ID_BARE, text.c_str(), mode); }
void up_not_written(const std::string& file) { up_say(plat::c_format(txt_load(kPictureTextNotWritten), up_cp(file).c_str()), 0); }

// A file removed; false when something is still there (a folder is never removed).
bool up_remove_file(const std::filesystem::path& file) {
  // The error_code overloads keep a locked or absent file from throwing. An absent file is no
  // failure: the answer comes from the last look at the path, not from remove(). symlink_status
  // looks at a link itself, so a link to a folder is removed as a link.
  std::error_code ec;
  if (std::filesystem::is_directory(std::filesystem::symlink_status(file, ec))) return false;
  std::filesystem::remove(file, ec);
  return !std::filesystem::exists(std::filesystem::symlink_status(file, ec));
}

// The active view into a JPEG file, 800 × 600, framed to the scene.
bool up_write_view(int kind, const std::string& file) {
  const int view = views_state.view_current_index;
  return view_picture_export(PICTURE_FORMAT_JPEG, kind, views_state.view_current, view, 800, 600,
                             view_frame_color(view), 1, 80, 3, 0, 0, file.c_str()) != 0;
}

// Flag 0x800 on the scope's objects (and what they hold), while the
// override style is installed.
class PictureOverrideMarks {
 public:
  explicit PictureOverrideMarks(int scope) : scope_(scope) {
    installed_ = unit_picture_seams.install_override && unit_picture_seams.install_override(kPictureOthersTransparency);
    mark(1);
  }
  // Undoes the constructor in reverse on every way out of the caller. The style is removed only if
  // this object installed it.
  ~PictureOverrideMarks() {
    mark(0);
    if (installed_ && unit_picture_seams.remove_override) unit_picture_seams.remove_override();
  }
  // A copy would clear the marks and remove the style a second time, the first time too early.
  PictureOverrideMarks(const PictureOverrideMarks&) = delete;
  PictureOverrideMarks& operator=(const PictureOverrideMarks&) = delete;

 private:
  void mark(int set) {
    // The second argument, 0 for the scene and 1 for the selection, is the link index units_scope
    // follows for the same scope.
    ENT_LIST* list = scope_ ? &scene_state.scene_objects : &scene_state.scene_selection;
    obj_list_mark_override(list, scope_ ? 0 : 1, list->first, set);
  }
  int scope_;
  bool installed_ = false;
};

// The unit's picture: it alone drawn as it is. False when it failed.
bool up_write_unit(ENT_HEADER* object, const std::string& folder) {
  double unit = 0;
  // An object without a finite NUnit gets no picture but counts as done, so the caller's loop goes
  // on.
  if (!elem_attr_get_number(object, "NUnit", &unit) || !std::isfinite(unit)) return true;
  // The number is cut to its whole part: 12.0 gives "12.jpg". Units with the same number share one
  // file, and the later picture replaces the earlier.
  const std::string file = folder + std::to_string(static_cast<long long>(unit)) + ".jpg";
  up_remove_file(file);
  // The mark is lifted for this export alone and set again even when the export failed, because
  // the next unit needs this one back in the override style.
  obj_list_mark_override(nullptr, 0, object, 0);
  const bool written = up_write_view(PICTURE_KIND_SCENE, file);
  obj_list_mark_override(nullptr, 0, object, 1);
  if (written) msg_show(kPictureMsgWritten, up_cp(file).c_str(), 1);
  return written;
}

// A set parameter's value as stored: texts as they are, numbers with at most
// three decimals and no trailing zeros.
std::string up_param_value(int type, const void* cell) {
  if (!cell) return std::string();
  if (tobj_type_is_text(type)) return static_cast<const char*>(cell);
  // The format always leaves a point for finite values, so stripping zeros cannot eat into the
  // whole part: 600 goes "600.000", "600.", "600", and 2.5 gives "2.5". A value such as -0.0001
  // ends as "-0" and is returned as "0".
  std::string text = plat::c_format("%.3f", *static_cast<const double*>(cell));
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text == "-0" ? "0" : text;
}

bool up_write_params(CADODataBase* db) {
  const std::string table = db_name("CustomM");
  if (!db_execute(db, ("CREATE TABLE " + table + " (SetCode int, PName char(12), PType int, PValue char(254))").c_str(), {}))
    return false;
  const std::string insert = "INSERT INTO " + table + " (SetCode, PName, PType, PValue) VALUES (?, ?, ?, ?)";
  for (int i = 0; i < tobj_cache_count(); ++i) {
    const TObjParamTable* entry = tobj_cache_at(i);
    if (!entry || entry->kind != 7) continue;
    // Names, values and types are parallel arrays indexed by row; an entry lacking one of them
    // adds no rows. A null value still gives a row, with an empty PValue.
    auto* const* names = static_cast<char* const*>(entry->arrays[TOBJ_SV_NAMES]);
    auto* const* values = static_cast<void* const*>(entry->arrays[TOBJ_SV_VALUES]);
    const auto* types = static_cast<const std::int32_t*>(entry->arrays[TOBJ_SV_TYPES]);
    for (int r = 0; names && types && values && r < entry->count; ++r) {
      // The columns' widths are the table's: longer texts are cut to them.
      std::string name = names[r] ? names[r] : "";
      if (name.size() > 12) name.resize(12);
      std::string value = up_param_value(types[r], values[r]);
      if (value.size() > 254) value.resize(254);
      if (!db_execute(db, insert.c_str(), {entry->key, name.c_str(), types[r], value.c_str()})) return false;
    }
  }
  return true;
}

}  // namespace

int WriteUnitPictures(int scope) {
  const FURN_SETTINGS& settings = furn_module_state.furn_settings;
  const int option = settings.create_picture, mode = settings.picture_mode;
  // Leaves before the cleaning below, so with the option off earlier pictures stay on disk.
  if (option == 0) return 1;
  const std::string folder = up_folder() + "Custom/";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // Clears pictures of units that may no longer exist. If the folder cannot be opened the loop has
  // nothing to visit, and the scene export below decides the result.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::string ext = entry.path().extension().string();
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".jpg" && !entry.is_directory(ec)) up_remove_file(entry.path());
  }
  const std::string scene = folder + "Custom.jpg";
  up_remove_file(scene);
  if (!up_write_view(mode, scene)) {
    up_not_written(scene);
    return 0;
  }
  msg_show(kPictureMsgWritten, up_cp(scene).c_str(), 1);
  if (option == 1 || (mode != 2 && mode != 3)) return 1;
  // Must follow the scene picture, which would otherwise show the override style. The destructor
  // restores the scene on both returns below.
  const PictureOverrideMarks marks(scope);
  if (!blk_find_by_name("NUnit")) return 0;
  // Hidden units are skipped. The first failed unit ends the loop, but the result stays 1 because
  // the scene picture is there.
  for (ENT_HEADER* object : units_scope(scope))
    if (!(object->flags & ENT_HIDDEN) && !up_write_unit(object, folder)) break;
  return 1;
}

void WriteSetParamTable() {
  if (!tobj_state || !tobj_state->db || !furn_options_db()) return;
  const auto started = std::chrono::steady_clock::now();
  const std::string folder = up_folder();
  const std::string file = folder + "CustomM.dbf";
  // CREATE TABLE needs the old file gone, so a file that cannot be removed ends the run here.
  if (!up_remove_file(file)) {
    up_not_written(file);
    return;
  }
  bool ok = false;
  if (dbb.NewADO_Database) {
    // The connection belongs to this block, so it is gone before the failure path below tries to
    // delete the file.
    plat::Owned<CADODataBase> db(dbb.NewADO_Database());
    const std::string where = up_cp(folder);
    // Each text read on its own: the loader hands out one buffer.
    std::string connection = txt_load(13707);
    connection += dabrix_quoted(dbb.VDB_QuoteValue, where).value_or(where);
    connection += txt_load(13708);
    ok = db && db->Open(connection.c_str(), "", "") && up_write_params(db.get());
  }
  if (!ok) {
    up_not_written(file);
    up_remove_file(file);
    return;
  }
  // Whole seconds and a three-digit rest: 2045 ms is shown as 2.045, padded on the left.
  const long long ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  msg_show(kPictureMsgWritten, plat::c_format("%s [%5lld.%03lldc]", up_cp(file).c_str(), ms / 1000, ms % 1000).c_str(), 1);
}

void unit_pictures_install() {
  FURN_MODEL_EXPORT_SEAMS& x = furn_model_seams.exports;
  x.write_unit_thumbnails = [](int scope) { WriteUnitPictures(scope); };
  x.write_custom_param_table = [] { WriteSetParamTable(); };
}
