/*
 * Each call takes one scripted step from the platform UI and switches on its kind, handing it to
 * the frame's commands, the accelerator tables, the clipboard, the editor or the scene. Only a
 * typed line travels back to the caller; the other steps act at once. Menu, key, editor and grab
 * steps also leave a line through jou_append that tells whether something took them.
 */
#include "frame/menus/frame_steps.h"

#include <memory>

#include "core/app/post_input.h"
#include "core/msg/jou.h"
#include "frame/menus/menucmd.h"
#include "frame/window/frame_commands.h"
#include "frame/window/frame_host.h"
#include "frame/window/window_seams.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui.h"

// *has_typed is cleared first, so the caller may read it after a false result too; *typed changes
// only for a Type step.
bool frame_step_deliver(std::string* typed, bool* has_typed) {
  *has_typed = false;
  plat::FrameStep step;
  if (!plat::ui().take_frame_step(step)) return false;
  switch (step.kind) {
    case plat::FrameStep::Menu:
      if (step.popup_only) {
        // No prompt menu took it: a choice with nothing to choose from.
        jou_append(("popup " + std::to_string(step.id) + " (no menu)").c_str(), 1, 0);
        break;
      }
      jou_append(("menu " + std::to_string(step.id)).c_str(), 1, 0);
      // An id of 0 or less is still noted by jou_append but starts no command.
      if (step.id > 0) frame_on_command(static_cast<std::uint32_t>(step.id), nullptr);
      break;
    case plat::FrameStep::Key: {
      const std::string text = plat::key_chord_text(step.key);
      // The key is sent as a press, since menucmd_translate_accel ignores releases; 0 means that
      // no active table holds it.
      const int taken = menucmd_translate_accel(plat::ui().main_window(), {step.key, true});
      jou_append(("key " + text + (taken ? "" : " (no command)")).c_str(), 1, 0);
      break;
    }
    case plat::FrameStep::Type:
      *typed = step.text;
      *has_typed = true;
      break;
    case plat::FrameStep::Clipboard:
      plat::ui().set_clipboard_text(step.text);
      break;
    case plat::FrameStep::Post:
      txtparam_set_value(step.id);
      break;
    case plat::FrameStep::CmdKey:
      // Without a command window its keys go nowhere.
      jou_append(("cmdkey " + plat::key_chord_text(step.key) + " (no command window)").c_str(), 1, 0);
      break;
    case plat::FrameStep::EditType:
    case plat::FrameStep::EditKey: {
      const bool typing = step.kind == plat::FrameStep::EditType;
      // With no editor seam installed the step counts as not taken, and the line says so.
      const int taken = frame_window_seams.editor_step ? frame_window_seams.editor_step(step) : 0;
      jou_append(("edit " + std::string(typing ? "type " + step.text : "key " + plat::key_chord_text(step.key)) +
                  (taken ? "" : " (no editor)"))
                     .c_str(),
                 1, 0);
      break;
    }
    case plat::FrameStep::Mouse:
      frame_host().scene_mouse(step);
      break;
    case plat::FrameStep::Grab: {
      bool saved = false;
      const char* what = "";
      if (step.id == plat::FrameStep::kGrabScene) {
        saved = frame_host().save_scene_picture(step.text);
        what = "scene ";
      } else if (step.id == plat::FrameStep::kGrabChild) {
        saved = frame_host().save_child_picture(step.text);
        what = "child ";
      } else {
        const std::unique_ptr<plat::WindowCapture> capture = plat::ui().capture_program_windows();
        // A null capture leaves saved false, just as a failed write does, so both end in the same
        // note.
        saved = capture && capture->save_png(step.text);
      }
      jou_append(("grab " + std::string(what) +
                  plat::utf8_to_cp1251(step.text) + (saved ? "" : " (nothing to capture)"))
                     .c_str(),
                 1, 0);
      break;
    }
  }
  // True even when nothing took the step: false tells the caller that no step was left.
  return true;
}
