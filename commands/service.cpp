/*
 * Connects the command modules to the rest of the program by giving command words their handlers
 * and filling the function pointers that the frame, the dialogs and the statements call through.
 * The layer's init does not register the handlers itself: it stores the registering routine in the
 * frame's seams, and the words get their handlers when that routine is called. An adapter lets the
 * attribute commands use the objects tree in two ways, and two small command routines, for ending
 * input and for choosing an output target, live here as well.
 */
#include "commands/service.h"

#include "commands/statements.h"

#include <cstring>

#include "commands/arcs_path_command.h"
#include "commands/attributes/attr_ask.h"
#include "commands/attributes/attr_commands.h"
#include "commands/construct/arcs_spl_command.h"
#include "commands/construct/path_command.h"
#include "commands/config_commands.h"
#include "commands/const_commands.h"
#include "commands/construct/circle_commands.h"
#include "commands/construct/delete_command.h"
#include "commands/construct/group_commands.h"
#include "commands/construct/new_command.h"
#include "commands/construct/trim_break.h"
#include "commands/program/append_command.h"
#include "commands/program/draftinfo_command.h"
#include "commands/construct/move_command.h"
#include "commands/construct/rotate_command.h"
#include "commands/construct/setucs_command.h"
#include "commands/modelling/mirror_scale.h"
#include "commands/modelling/chamfer_command.h"
#include "commands/modelling/member_commands.h"
#include "commands/construct/point_commands.h"
#include "commands/drafting/dim_commands.h"
#include "commands/edit/chprop_command.h"
#include "commands/text/text_command.h"
#include "commands/text/text_sources.h"
#include "commands/edit/edit_commands.h"
#include "commands/frame_picture.h"
#include "commands/import/import_command.h"
#include "commands/import/import_wmf.h"
#include "commands/layers_command.h"
#include "commands/materials/mat_commands.h"
#include "commands/materials/mat_data.h"
#include "commands/modelling/modelling.h"
#include "commands/open_command.h"
#include "commands/program/program_commands.h"
#include "commands/program/recent_commands.h"
#include "commands/program/toolbar_commands.h"
#include "commands/ray_prefs.h"
#include "commands/program/user_submenus.h"
#include "commands/save_update.h"
#include "commands/select_command.h"
#include "commands/servicepanel_command.h"
#include "ui/dialogs/dlg_entries.h"
#include "commands/setvar_command.h"
#include "commands/solid/boolean.h"
#include "commands/undo_commands.h"
#include "commands/views/views_setup.h"
#include "core/app/hooks.h"
#include "core/app/seams.h"
#include "core/msg/txt.h"
#include "core/msg/ui_text.h"
#include "frame/commands/cmdreg.h"
#include "frame/seams.h"
#include "macro/cmdloop.h"
#include "macro/layer.h"
#include "macro/scanner.h"
#include "render/preview/preview.h"
#include "ui/dialogs/modeless.h"
#include "ui/dialogs/objtree.h"
#include "ui/texted/texted.h"

namespace {

constexpr std::int32_t kQuit = 1;
constexpr std::int32_t kSetname = 38;
constexpr std::int32_t kTEditor = 94;

// The attribute dialogue's tree: with an item command the edit mode hands
// each picked object to it; without, one object is picked.
AttrTreeHandler g_svc_tree_command = nullptr;

// Has the signature the tree expects and passes the object and flag on to the command held in
// g_svc_tree_command, dropping the context argument. With no command set it gives 0.
int svc_tree_pick(ENT_HEADER* object, int flag, void*) {
  return g_svc_tree_command ? g_svc_tree_command(object, flag) : 0;
}

// With an item command the tree runs in edit mode and *chosen stays null, because the picks go to
// the command. Without one it runs in pick mode and *chosen receives the first picked object, or
// null when nothing was picked. A null object opens the general tree dialog instead of the one for
// a single object. In both modes the dialog's own result is returned.
int svc_attr_objects_tree(ENT_HEADER* object, const char* title, AttrTreeHandler item_command, ENT_HEADER** chosen) {
  *chosen = nullptr;
  if (item_command) {
    // The callback is a plain function and gets no context here, so the command travels in this
    // variable while the dialog runs. It is set before the dialog opens and cleared after it
    // returns, so a later callback cannot reach an old command.
    g_svc_tree_command = item_command;
    const int r = object ? ShowObjectsTreeForObject(object, OBJTREE_EDIT, nullptr, title, 1, &svc_tree_pick, nullptr)
                         : ShowObjectsTreeDlg(0, nullptr, OBJTREE_EDIT, nullptr, title, 1, &svc_tree_pick, nullptr);
    g_svc_tree_command = nullptr;
    return r;
  }
  // The list head is local while the links sit in the objects, so the list is emptied before
  // returning; otherwise the objects would stay linked to a head that no longer exists. The first
  // object is read before that, since emptying the list also clears picked.first.
  ENT_LIST picked;
  lst_init(&picked);
  const int r = object ? ShowObjectsTreeForObject(object, OBJTREE_PICK, &picked, title, 1, nullptr, nullptr)
                       : ShowObjectsTreeDlg(0, nullptr, OBJTREE_PICK, &picked, title, 1, nullptr, nullptr);
  *chosen = picked.first;
  while (ENT_HEADER* e = picked.first) lst_remove_in_slot(1, &picked, e);
  return r;
}

// The module's pick hook names the object a pick of this one stands for.
ENT_HEADER* tree_pick_redirect(ENT_HEADER* object) {
  // Looked up again at each pick, so a hook set or removed later takes effect at once. Without a
  // hook an object stands for itself.
  const auto hook = hook_get<ENT_HEADER* (*)(ENT_HEADER*)>(HOOK_RESOLVE_PICK);
  return hook ? hook(object) : object;
}
}  // namespace

void commands_set_handlers() {
  setvar_set_handlers();
  // The objects tree deletes what its edit mode removed as delete does.
  objtree_seams.delete_working_list = &delete_selection;
  attr_tree_seams.attr_objects_tree = &svc_attr_objects_tree;
  // The seam passes two arguments and the routine takes three, so the lambda supplies the last one
  // as a fixed 1.
  objtree_seams.attr_show = [](ENT_HEADER* object, int flag) { return attr_tree_show_values(object, flag, 1); };
  objtree_seams.attr_edit = &attr_tree_edit_values;
  objtree_seams.pick_redirect = &tree_pick_redirect;
  cmd_set_handler(kQuit, &cmd_quit);
  append_command_set_handler();
  draftinfo_set_handler();
  cmd_set_handler(kSetname, &cmd_setname);
  cmd_set_handler(kTEditor, &cmd_teditor);
  mac_set_core_handlers();
  statements_set_handlers();
  undo_commands_set_handlers();
  config_commands_set_handlers();
  const_commands_set_handlers();
  open_command_install();
  import_command_install();
  import_wmf_install();
  recent_commands_set_handlers();
  cmd_set_handler(CMD_FRAME_PICTURE, &cmd_frame_picture);
  views_set_handlers();
  construct_set_handlers();
  circle_commands_set_handlers();
  dim_commands_set_handlers();
  select_command_set_handlers();
  boolean_set_handlers();
  modelling_set_handlers();
  arcs_path_set_handlers();
  edit_commands_set_handlers();
  chprop_command_set_handler();
  text_command_set_handler();
  text_sources_install();
  path_command_set_handlers();
  arcs_spl_set_handlers();
  layers_command_set_handlers();
  servicepanel_command_set_handlers();
  mat_commands_set_handlers();
  attr_commands_set_handlers();
  move_set_handlers();
  delete_set_handlers();
  group_commands_set_handlers();
  new_command_set_handlers();
  trim_break_set_handlers();
  rotate_set_handlers();
  setucs_set_handlers();
  mirror_scale_set_handlers();
  chamfer_set_handlers();
  member_commands_set_handlers();
  program_commands_set_handlers();
  toolbar_commands_set_handlers();
  user_submenus_set_handlers();
}

void commands_layer_init() {
  frame_seams.commands.set_core_handlers = &commands_set_handlers;
  // This is the same question SaveUpdate asks: 1 means the close may go on, 0 that the user
  // cancelled or the save failed and the scene should stay.
  frame_seams.commands.scene_close_confirm = &scene_ask_save;
  frame_seams.scene.scene_new = &scene_new;
  // The property command's material keywords are the material routines'.
  chprop_seams.chprop_extra_option = &mat_command_dispatch;
  dlg_entry_seams.obj_list_transform = &obj_list_transform;
  modeless_seams_install();
  attr_dialogs_install();
  undo_commands_layer_init();
  views_layer_init();
  preview_install();
  construct_layer_init();
  ray_prefs_install();
  // The statement code reaches the point and value prompts through these pointers, which spares it
  // a direct dependence on the modules that own them.
  statement_neighbours.point_prompt = &get_point_prompt;
  statement_neighbours.to_coordinate_mode = &point_to_coordinate_mode;
  statement_neighbours.value_prompt = &get_value_prompt;
}

// Does not leave the program by itself: it raises the end-of-input flag for the command loop to
// find. The 0 returned here is not a sign of failure.
int cmd_quit() {
  cmd_state.end_of_input = 1;
  return 0;
}

int cmd_setname() {
  const int r = req_ask(nullptr, nullptr, txt_load(16228), REQ_F_VARIABLE | REQ_F_ARRAY_DEF);
  // A prompt that ended without a variable passes its own result on, and the output target stays
  // as it was.
  if (r != REQ_VARIABLE) return r;
  MAC_REF ref = 0;
  // The answer is held as raw bytes, so the reference is copied out with memcpy, which needs
  // neither a matching type nor a particular alignment of the buffer.
  std::memcpy(&ref, inp_answer.data, sizeof ref);
  return mac_set_output_target(ref) ? 3 : 0;
}
