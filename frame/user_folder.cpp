/*
 * Points the program at a user folder: user_folder_open first has template_folder_set fill
 * draw_template with the folder, template and information paths, then applies the configuration
 * and rebuilds what depends on it. Most of the work goes through seams that are skipped while
 * empty, so the steps that remain still run in the same order. The undo history is cleared only
 * after the views are restored, and the outcome is queued at the very end.
 */
#include "frame/user_folder.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/files/filetest.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/ftype.h"
#include "frame/language.h"
#include "frame/seams.h"
#include "platform/files/paths.h"
#include "platform/ui/ui.h"
#include "scene/params/config_file.h"
#include "scene/undo/undo.h"

USER_FOLDER_SEAMS user_folder_seams{};

namespace {

DRAW_TEMPLATE draw_template{};

constexpr int kTemplateKind = 4;  // ".dti"
constexpr int kConfigKind = 2;    // ".cfg"
constexpr int kNotReported = 2;
constexpr int kTemplateMissingText = 5042;
constexpr int kConfigLoadedText = 12584;

void copy_path(char* out, const std::string& text) { std::snprintf(out, APP_PATH_SIZE, "%s", text.c_str()); }

}  // namespace

int template_folder_set(const char* template_name, const char* folder) {
  const std::string name = template_name ? template_name : "";
  copy_path(draw_template.folder, folder ? folder : "");
  const std::string path = plat::path_join(draw_template.folder, name);
  copy_path(draw_template.path, path);
  if (user_folder_seams.draft_load_file) {
    int status = 0;
    const std::int32_t loaded = user_folder_seams.draft_load_file(path.c_str(), &status);
    // A failed load leaves the template loaded before as the current one. The failure is shown in
    // a message box unless the loader set the status to kNotReported.
    if (loaded) draw_template.current = loaded;
    if (!loaded && status != kNotReported) {
      const std::string text = std::string(txt_load(kTemplateMissingText)) + name;
      plat::ui().message_box(plat::ui().main_window(), text.c_str(), path.c_str(), 0);
    }
  }
  draw_template.second_current = draw_template.current;
  // The drawing information in the language's own file when there is one.
  const char* language = lang_state.lang_current >= 0 && lang_state.lang_current < lang_state.lang_count
                             ? lang_state.lang_table[lang_state.lang_current].english_name
                             : "";
  // For the template "Ordel" and a language named "English" this tries "OrdelEnglish.dti" first
  // and falls back to "Ordel.dti". With no valid language index both names are the same.
  std::string info =
      plat::path_join(draw_template.folder, name + (language ? language : "") + ftype_ext(kTemplateKind));
  if (!file_exists(info.c_str(), 0)) info = plat::path_join(draw_template.folder, name + ftype_ext(kTemplateKind));
  std::snprintf(draw_template.info_path, sizeof draw_template.info_path, "%.259s", info.c_str());
  if (user_folder_seams.draft_info_read) user_folder_seams.draft_info_read(draw_template.info_path);
  if (user_folder_seams.template_display_refresh) user_folder_seams.template_display_refresh();
  return 1;
}

int user_folder_open(const char* folder, const char* template_name) {
  if (!template_folder_set(template_name, folder)) return 0;
  const USER_FOLDER_SEAMS& s = user_folder_seams;
  if (s.pending_drawings_clear) s.pending_drawings_clear();
  if (frame_seams.drafting.layer_table_prepare) frame_seams.drafting.layer_table_prepare();
  if (s.view_temp_records_free) s.view_temp_records_free();

  const char* given = s.command_line_config ? s.command_line_config() : nullptr;
  // An empty string counts as no configuration given, just as null does.
  const bool by_default = !given || !given[0];
  char path[APP_PATH_SIZE];
  copy_path(path, by_default ? std::string(template_name ? template_name : "") + ftype_ext(kConfigKind) : given);
  // Applied after the old lists are cleared and before the views are rebuilt, because the steps
  // below take up the settings it brings.
  const int code = config_file_apply(folder, path);
  if (s.input_state_setup) s.input_state_setup();
  if (s.view_slots_from_settings) s.view_slots_from_settings();
  // A 0 here or from the auxiliary window ends the opening at once, so no configuration message is
  // queued.
  if (s.views_restore && !s.views_restore()) return 0;
  undo_clear_history();
  if (s.aux_window_ensure && !s.aux_window_ensure()) return 0;

  // Success is reported with the file's name. A failure is reported by its code, and a missing
  // file only when the command line named it.
  if (code == CONFIG_APPLIED) {
    const std::string text = std::string(txt_load(kConfigLoadedText)) + path;
    msg_pending_control(CONFIG_APPLIED, text.c_str(), 1);
  } else if (!(code == CONFIG_NOT_FOUND && by_default)) {
    msg_pending_control(code, path, 0);
  }
  return 1;
}
