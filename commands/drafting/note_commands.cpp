#include "commands/drafting/note_commands.h"

#include <cstdint>

#include "frame/commands/cmdreg.h"
#include "geom/model/o_record.h"
#include "scene/drafting/drafting.h"
#include "scene/drafting/note_leader.h"
#include "scene/undo/undo.h"

namespace {
constexpr std::int32_t kNoteCommand = 1087;
constexpr char kNoteSampleText[] = "1234567890-0987654321";
}  // namespace

int note_sample_command() {
  const std::int32_t values[6] = {};
  const D_POINT origin{0, 0, 0}, along{1, 0, 0};
  ENT_HEADER* e = obj_new_note(values, kNoteSampleText, static_cast<std::int32_t>(sizeof kNoteSampleText), &origin,
                               &along);
  if (!e) return 0;
  note_update_leader(e);
  undo_begin_step(kNoteCommand);
  obj_add_to_scene(e);
  undo_note_added(e);
  undo_commit_step();
  return 0;
}

void note_commands_set_handlers() { cmd_set_handler(kNoteCommand, &note_sample_command); }
