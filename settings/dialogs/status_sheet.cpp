/*
 * Collects figures on memory, scene objects, blocks and undo history in the shared status_table
 * and shows them as rows of label and value in a modal dialog. cmd_status blanks the table, fills
 * it and only then runs the dialog, whose procedure reads the rows from the table. Two system
 * variables use the same scene count, so reading them rewrites the table's count lines as well.
 * status_install puts their handler in front of the one already there.
 */
#include "settings/dialogs/status_sheet.h"

#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "commands/construct/dim_settings.h"
#include "core/alloc/alloc.h"
#include "core/app/appsvc.h"
#include "core/app/product.h"
#include "core/app/seams.h"
#include "core/containers/barr.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "frame/help.h"
#include "geom/model/brep_section.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_model.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "platform/ui/messages.h"
#include "scene/undo/undo.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/wndplace.h"

STATUS_TABLE status_table;

namespace {

constexpr std::int32_t kStatusCommand = 10;
constexpr int kSheetCaption = 13730, kPageTitle = 13731, kHelpTopic = 12458, kSeparatorText = 4161;
constexpr int kList = 1301, kSystemInfo = 1201, kHelpButton = 9;
constexpr const char* kPageTemplate = "#2001";
constexpr const char* kSystemInfoProgram = "hardinfo";

constexpr int kLabels[STATUS_LINES] = {5148, 5149, 5150, 5151, 5152, 0,    5154, 5155, 5156, 5136, 5319, 5157,
                                       5167, 5254, 5275, 5144, 5127, 5145, 5146, 5136, 5144, 5139, 5136, 5144};

// Objects reached from one object: itself and its members, an Insert once
// (the block it shows is counted with the blocks).
std::uint64_t tree_count(ENT_HEADER* object) {
  // The object itself counts as 1. One with two members, of which one has three plain members of
  // its own, gives 1 + 1 + 4 = 6.
  std::uint64_t n = 1;
  if (object->type == OT_INSERT) return n;
  if (ENT_LIST* members = omod_member_list(object))
    for (ENT_HEADER* e = members->first; e; e = e->links[0].next) n += tree_count(e);
  return n;
}

// The handler that status_install found in place, asked last; while it is null, a variable nobody
// knows gives 0.
int (*g_other_sysvars)(int, double*) = nullptr;

int status_sysvar(int variable, double* value) {
  // Both variables walk the whole scene anew on each read, so the value is current but costs a
  // full pass.
  if (variable == 62) *value = static_cast<double>(status_object_count());
  else if (variable == 63) *value = static_cast<double>(status_visible_count());
  else if (dimset_sysvar(variable, value)) return 1;
  else return g_other_sysvars ? g_other_sysvars(variable, value) : 0;
  return 1;
}

void fill_memory_lines() {
  struct sysinfo info {};
  if (sysinfo(&info) != 0) return;
  // The kernel gives sizes in multiples of mem_unit; a 0 is treated as plain bytes. Widening to 64
  // bits comes before the multiplication, so large sizes do not overflow where long has 32 bits.
  const std::uint64_t unit = info.mem_unit ? info.mem_unit : 1;
  status_table.lines[1] = std::uint64_t{info.totalram} * unit;
  status_table.lines[2] = std::uint64_t{info.freeram} * unit;
  status_table.lines[3] = (std::uint64_t{info.totalram} + info.totalswap) * unit;
  status_table.lines[4] = (std::uint64_t{info.freeram} + info.freeswap) * unit;
}

std::intptr_t page_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t, void*) {
  switch (message) {
    case plat::WM_INITDIALOG: {
      wnd_center_on_desktop(d.handle());
      d.set_caption(txt_load(kSheetCaption));
      if (d.has_item(kPageTitle)) d.set_text(kPageTitle, txt_res_field(kPageTitle, 0));
      // The button shows only if the program is found on the search path. A click searches again,
      // so nothing is started if it has gone since.
      d.show(kSystemInfo, !status_sysinfo_program().empty());
      d.list_reset(kList);
      for (const std::string& row : status_sheet_rows()) d.list_add(kList, row.c_str());
      return 0;
    }
    case plat::WM_HELP: help_show_topic(kHelpTopic); return 1;
    case plat::WM_CLOSE: d.end(plat::IDCANCEL); return 1;
    case plat::WM_COMMAND:
      switch (static_cast<int>(plat::lo_word(wparam))) {
        case kSystemInfo:
          if (const std::string program = status_sysinfo_program(); !program.empty()) proc_start_args({program}, nullptr);
          return 1;
        case kHelpButton: help_show_topic(kHelpTopic); return 1;
        case plat::IDOK:
        case plat::IDCANCEL: d.end(static_cast<int>(plat::lo_word(wparam))); return 1;
        default: return 0;
      }
    default: return 0;
  }
}

}  // namespace

int status_label_id(int line) { return line >= 0 && line < STATUS_LINES ? kLabels[line] : 0; }

std::string status_label_text(int line) {
  if (line == 5) {
    char name[260];
    app_product_info(10, name);
    return name;
  }
  return txt_load(status_label_id(line));
}

std::string status_value_text(std::uint64_t value) {
  // A line that was never filled shows nothing, unlike a count of zero, which shows "0".
  if (value == STATUS_NONE) return {};
  char digits[32];
  std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(value));
  const char* separator_text = txt_load(kSeparatorText);
  // Only the first character of the text is used, with a space when there is none.
  const char separator = separator_text && separator_text[0] ? separator_text[0] : ' ';
  std::string out;
  const std::string all = digits;
  for (std::size_t i = 0; i < all.size(); ++i) {
    // A separator goes where the digits still to come are a multiple of three: 1234567 is split
    // before the 2 and the 5. Testing i keeps one from leading a number such as 123.
    if (i && (all.size() - i) % 3 == 0) out += separator;
    out += all[i];
  }
  return out;
}

std::vector<std::string> status_sheet_rows() {
  std::vector<std::string> rows;
  for (int line = 0; line < STATUS_LINES; ++line)
    rows.push_back(status_label_text(line) + "\t" + status_value_text(status_table.lines[line]));
  return rows;
}

void status_scene_count() {
  std::uint64_t* lines = status_table.lines;
  // The loops below add to these lines, so without the reset a second count would double them.
  // Lines outside the list are left alone.
  for (int line : {10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 22, 23}) lines[line] = 0;
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) {
    const bool hidden = (e->flags & 0x100) != 0, layers_on = ent_parts_layers_enabled(e) != 0;
    lines[10] += hidden || layers_on;
    lines[11] += hidden;
    lines[12] += (e->flags & 0x1000) != 0;
    lines[13] += (e->flags & 0x2000) != 0;
    lines[14] += layers_on;
    lines[15] += tree_count(e);
  }
  BARR& table = scene_state.block_table;
  // A table with an element size of 0 is passed over as having no blocks.
  for (std::int32_t i = 0; table.element_size && i < table.count; ++i) {
    auto* def = static_cast<BLOCK_DEF*>(barr_at(&table, i));
    if (!def || def->state == BLOCK_FREE || (def->flags & BLOCK_UNCOUNTED)) continue;
    ++lines[17];
    lines[18] += (def->flags & BLOCK_FROM_FILE) != 0;
    lines[19] += static_cast<std::uint64_t>(def->members.count > 0 ? def->members.count : 0);
    for (ENT_HEADER* e = def->members.first; e; e = e->links[0].next) lines[20] += tree_count(e);
  }
  std::int32_t top = 0, all = 0;
  undo_history_object_counts(&top, &all);
  // Negative counts become 0, since the cast to an unsigned type would turn them into huge
  // numbers.
  lines[22] = static_cast<std::uint64_t>(top > 0 ? top : 0);
  lines[23] = static_cast<std::uint64_t>(all > 0 ? all : 0);
}

std::int64_t status_object_count() {
  status_scene_count();
  return static_cast<std::int64_t>(status_table.lines[15]);
}

std::int64_t status_visible_count() {
  status_scene_count();
  return static_cast<std::int64_t>(status_table.lines[10]);
}

int cmd_status() {
  // Must come first: whatever the steps below do not fill stays blank instead of showing an
  // earlier run's figures.
  for (std::uint64_t& line : status_table.lines) line = STATUS_NONE;
  fill_memory_lines();
  status_table.lines[6] = static_cast<std::uint64_t>(scene_state.obj_live_count > 0 ? scene_state.obj_live_count : 0);
  status_table.lines[7] = static_cast<std::uint64_t>(mem_stats().bytes_live > 0 ? mem_stats().bytes_live : 0);
  status_table.lines[9] =
      static_cast<std::uint64_t>(scene_state.scene_objects.count > 0 ? scene_state.scene_objects.count : 0);
  status_scene_count();
  status_sheet_run(0);
  return 3;
}

int status_sheet_run(int) {
  return dlg_run_template(kPageTemplate, plat::ui().main_window(), &page_proc, nullptr, 1);
}

std::string status_sysinfo_program() {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  std::size_t start = 0;
  // The "<=" lets the last folder through: there end equals the size, and start then passes it and
  // ends the loop. An unset PATH makes one round with an empty folder and finds nothing.
  while (start <= folders.size()) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = folders.substr(start, end - start);
    // Empty entries are skipped, although a shell would read them as the current folder. The first
    // folder with an executable match wins.
    if (!folder.empty()) {
      const std::string candidate = folder + "/" + kSystemInfoProgram;
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    start = end + 1;
  }
  return {};
}

void status_set_handlers() { cmd_set_handler(kStatusCommand, &cmd_status); }

void status_install() {
  // Without this test a second call would store status_sysvar as its own successor, and an unknown
  // variable would recurse without end.
  if (sysvar_neighbours.number != &status_sysvar) {
    g_other_sysvars = sysvar_neighbours.number;
    sysvar_neighbours.number = &status_sysvar;
  }
}
