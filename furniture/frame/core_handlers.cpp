/*
 * Connects the furniture module's routines to command words at the end of start-up. Handlers come
 * from the furn_core_handlers table or are named directly, and the module's other commands are
 * added by their own install functions. Menu items are checked last, once the handlers are in
 * place.
 */
#include "furniture/frame/core_handlers.h"

#include <cstdint>

#include "commands/attributes/attr_commands.h"
#include "commands/attributes/report_commands.h"
#include "commands/save_command.h"
#include "commands/save_update.h"
#include "frame/menus/menucmd.h"
#include "frame/window/frame_commands.h"
#include "furniture/panels/annotate.h"
#include "furniture/panels/decorate_command.h"
#include "furniture/panels/fixing_place.h"
#include "furniture/panels/hole_markers.h"
#include "furniture/panels/obase_menu.h"
#include "furniture/panels/obget_command.h"
#include "furniture/panels/long_create.h"
#include "furniture/panels/lcmove_command.h"
#include "furniture/panels/joining_command.h"
#include "furniture/panels/element_command.h"
#include "furniture/panels/long_drawing_data.h"
#include "furniture/elements/proto_commands.h"
#include "furniture/elements/proto_tables.h"
#include "furniture/panels/section_command.h"
#include "furniture/panels/pdomain.h"
#include "furniture/panels/report_command.h"

// The null entries are open places for their owners. They must be filled before
// furn_set_core_handlers runs, because it reads the table just once.
FURN_CORE_HANDLERS furn_core_handlers{
    .attribute = &cmd_attribute, .attrobj = &cmd_attrobj, .putreport = &cmd_putreport, .dbase = &cmd_dbase,
    .exp3d = nullptr, .exp2d = nullptr, .print = nullptr, .prdirect = nullptr, .prsetup = nullptr, .options = nullptr,
    .view_images = nullptr};

namespace {

// A null handler is skipped instead of being set, which is how an empty entry leaves the core's
// own routine in force.
void give(std::int32_t number, CmdHandler handler) {
  if (handler) cmd_set_handler(number, handler);
}

}  // namespace

void furn_set_core_handlers() {
  const FURN_CORE_HANDLERS& h = furn_core_handlers;
  give(88, h.attribute);
  give(89, h.attrobj);
  give(92, h.putreport);
  give(160, h.dbase);
  save_export_slots_install();
  save_update_install();
  give(19, &cmd_save);
  give(86, h.exp3d);
  give(1009, h.exp2d);
  give(2001, h.print);
  give(2023, h.prdirect);
  give(2022, h.prsetup);
  give(2008, h.options);
  give(9104, h.view_images);
  give(2002, &cmd_preprint);
  // EditPDomain and the figure type's EditObject cell.
  pdomain_install();
  // ordposition, ordcomment, ordcount, ObInfo and mobjdisplay.
  annotate_install();
  // longcreate: the module's words exist only from here on.
  long_create_install();
  // fixing (7066).
  fixing_place_install();
  // drawlongs.
  long_drawing_data_install();
  // LoadFR.
  report_command_install();
  // long_length, the element command.
  element_command_install();
  // protoobj and protoobj2.
  proto_commands_install();
  // The project's prototype tables (7079).
  proto_tables_install();
  // cutdraft: the section drawing.
  section_command_install();
  // holes and proba1.
  hole_markers_install();
  // obase.
  obase_menu_install();
  // obget (7076).
  obget_command_install();
  // decorating.
  decorate_command_install();
  // lcmove (7063).
  lcmove_command_install();
  // longsjoining (7064).
  joining_command_install();
  // This has to stay behind all the installs: an item is judged by the routine its command has
  // now, so one connected later could already be disabled. The second call does the same for
  // commands that still lead to cmd_nosuchfeature.
  menucmd_disable_by_routine(nullptr);
  menucmd_disable_by_routine(reinterpret_cast<const void*>(&cmd_nosuchfeature));
}
