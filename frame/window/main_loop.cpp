#include "frame/window/main_loop.h"

#include <cfenv>
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/app/app_record.h"
#include "core/app/app_time.h"
#include "core/app/appsvc.h"
#include "core/app/hooks.h"
#include "core/app/product.h"
#include "core/binding/libbind.h"
#include "core/msg/jou.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/msg/ui_text.h"
#include "frame/app_buffers.h"
#include "frame/databases.h"
#include "frame/errstore.h"
#include "frame/fonts.h"
#include "frame/interface.h"
#include "frame/language.h"
#include "frame/seams.h"
#include "frame/startup.h"
#include "frame/std_materials.h"
#include "frame/window/frame_commands.h"
#include "frame/window/frame_host.h"
#include "frame/window/frame_layout.h"
#include "frame/window/frame_state.h"
#include "platform/files/paths.h"
#include "platform/libraries/dynlib.h"
#include "platform/ui/ui.h"

namespace {

// Whether the collected messages are shown when the program ends (the work
// window's option; on at first).
int app_show_messages_at_exit = 1;

constexpr int kWorkVetoed = 5958;

// The messages collected while they were only collected, not shown: those
// before the main loop began.
int g_suppressed = 0;
// Whether the title line reached the journal as the frame came up.
bool g_title_journalled = false;

void show_suppressed_messages() {
  int count = 0;
  const _PENDING_MSG* items = msg_collected_items(&count);
  const std::vector<_PENDING_MSG> suppressed(items, items + std::min(count, g_suppressed));
  const std::int32_t collect = msg_state.msg_collect;
  msg_state.msg_collect = 0;
  for (const _PENDING_MSG& m : suppressed) msg_show(TXT_ID_BARE, m.text.c_str(), m.mode);
  msg_state.msg_collect = collect;
}

// The report forms library takes the frame as its application window, when it is there.
void hand_frame_to_report_library() {
  char name[260];
  app_product_info(9, name);
  if (plat::file_exists(plat::program_folder() + plat::shared_object_name(name))) report_set_application(nullptr);
}

// Phase 2; false when work does not start.
bool start_work() {
  if (frame_seams.rendering.settings_select) frame_seams.rendering.settings_select();
  // Right after the start-up steps, before work adds messages of its own.
  if (start_show_pending && frame_seams.dialogs.startup_messages) frame_seams.dialogs.startup_messages();
  {
    // When the journal has had the title line since the frame came up, it is
    // not written twice by showing it here.
    const std::int32_t journal_on = jou_settings.on;
    if (g_title_journalled) jou_settings.on = 0;
    msg_show(TXT_ID_BARE, app_record->title_line, 1);
    jou_settings.on = journal_on;
  }
  if (!app_open_databases()) return false;
  show_suppressed_messages();
  if (frame_seams.matlib.add_group) {
    app_add_standard_materials();
    if (frame_seams.matlib.load_file_list) frame_seams.matlib.load_file_list();
  }
  if (frame_seams.commands.set_core_handlers) frame_seams.commands.set_core_handlers();
  if (frame_seams.commands.set_settings_handlers) frame_seams.commands.set_settings_handlers();
  if (auto hook = hook_get<HookInitFn>(HOOK_BEFORE_WORK); hook && !hook()) {
    msg_show(kWorkVetoed, nullptr, 0);
    return false;
  }
  frame_state.command_loop_flag = 1;
  if (frame_seams.parametric.run_global_macro) frame_seams.parametric.run_global_macro();
  frame_state.command_loop_flag = 0;
  frame_state.startup_phase = 0;
  if (frame_seams.panels.menu_current && frame_seams.panels.menu_current() && frame_seams.menus.mark_current)
    frame_seams.menus.mark_current(nullptr);
  msg_state.msg_collect = 0;
  msg_pending_add(MSG_PENDING_CLEAR, nullptr, 0);
  std::feclearexcept(FE_ALL_EXCEPT);
  std::fesetenv(FE_DFL_ENV);
  return true;
}

bool scene_may_close() {
  return !frame_seams.commands.scene_close_confirm || frame_seams.commands.scene_close_confirm() != 0;
}

bool input_ended() { return frame_seams.command_loop.input_ended && frame_seams.command_loop.input_ended() != 0; }

// Phase 3: passes of the command loop until every window agrees to close and
// no macro is left to run at the end.
void run_commands() {
  for (;;) {
    frame_state.command_loop_flag = 1;
    if (frame_seams.command_loop.run) frame_seams.command_loop.run();
    frame_state.command_loop_flag = 0;
    if (!frame_close_children(0)) continue;
    // The scene's unsaved changes are asked about before its window goes; a
    // scripted run whose input is all used has nobody left to come back to.
    if (frame_state.scene_window && !scene_may_close() && !input_ended()) continue;
    if (frame_state.scene_window && !frame_host().request_close(frame_state.scene_window)) continue;
    frame_state.scene_window = nullptr;
    const int finish_macro =
        frame_seams.command_loop.offer_finish_macro ? frame_seams.command_loop.offer_finish_macro() : 0;
    msg_state.msg_collect = 1;
    if (!finish_macro) break;
  }
  if (frame_seams.settings_file.save) frame_seams.settings_file.save();
  if (frame_seams.matlib.save_state) frame_seams.matlib.save_state();
}

}  // namespace

std::int32_t start_show_pending = 1;

void app_main_loop() {
  msg_collected_items(&g_suppressed);
  msg_state.msg_mute = 0;
  if (!frame_host().pump_until(&frame_state.start_flag)) return;
  if (start_work()) run_commands();
  if (frame_seams.panels.close_frames) frame_seams.panels.close_frames();
  if (frame_seams.views.release) frame_seams.views.release();
  if (frame_seams.dialogs.modeless_destroy_all) frame_seams.dialogs.modeless_destroy_all();
  frame_host().destroy_frame();
  frame_host().pump_until_quit();
}

int app_run() {
  frame_state_reset();
  frame_state.app_state = app_show_mode_value();
  app_com_init();
  const auto veto = hook_get<HookInitFn>(HOOK_BEFORE_FRAME);
  if (!veto || veto()) {
    if (!frame_host().create_frame(ui_record->frame_class, app_window_title()))
      sys_fatal_error(FATAL_FRAME_WINDOW, nullptr);
    hand_frame_to_report_library();
    frame_state.start_time = plat::ui().tick_count();
    frame_state.app_state = 3;
    frame_host().show_frame_maximized();
    if (app_open_workspace(app_program_path(), app_window_title()) &&
        (frame_state.scene_window = frame_host().create_scene_child()) != nullptr) {
      scene_window_set_title(nullptr);
      g_title_journalled = jou_append(app_record->title_line, 1, 0) != 0;
      // What opening the user folder queued (the configuration loaded, or why not).
      msg_pending_control(MSG_PENDING_REPLAY, nullptr, 0);
      app_report_unfit_folders();
      frame_apply_fonts();
      frame_layout();
      menu_rebuild_recent(0);
      menu_rebuild_recent(1);
      if (frame_seams.window_kit.mask_bitmap_load) frame_seams.window_kit.mask_bitmap_load("DMVR");
      app_store_language();
      if (frame_seams.scene_files.autosave_start) frame_seams.scene_files.autosave_start();
      app_main_loop();
    } else {
      frame_host().destroy_frame();
      frame_host().pump_until_quit();
    }
  }
  if (frame_seams.dialogs.wait_displays_stop) frame_seams.dialogs.wait_displays_stop();
  if (frame_seams.scene_files.autosave_end) frame_seams.scene_files.autosave_end();
  if (auto hook = hook_get<HookVoidFn>(HOOK_AFTER_FRAME_CLOSED)) hook();
  char line[512];
  jou_append(time_format_long(txt_load(4106), line), 1, 0);
  if (app_show_messages_at_exit) app_show_collected_messages();
  msg_pending_add(MSG_PENDING_CLEAR, nullptr, 0);

  app_com_uninit();
  app_free_fonts();
  app_close_databases();
  app_shutdown_subsystems();
  if (subsystems[SUB_INTERACTIVE_INPUT].free) subsystems[SUB_INTERACTIVE_INPUT].free();
  errstore_free();
  app_free_buffers();
  mem_leak_report();
  txt_lang_free();
  return 0;
}
