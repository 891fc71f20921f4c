/*
 * Shows a modal dialog with two check boxes for the scene insert options and keeps the user's
 * answer. The global insert_options is copied into a Choice, the procedure fills the boxes from it
 * and reads them back on OK, and the copy goes to insert_options only when run_dialog returns 1,
 * so a cancelled dialog changes nothing.
 */
#include "ui/dialogs/insert_options.h"

#include "core/app/app_record.h"
#include "core/msg/txt.h"
#include "macro/cmdloop.h"
#include "platform/ui/ui.h"
#include "scene/blocks/block_insert.h"

namespace {

constexpr int kTitle = 15834, kToLayer = 15833, kConfiguration = 15849;
constexpr int kLayerBox = 101, kConfigurationBox = 102, kOk = 1, kCancelButton = 2;

// Working copy for one run of the dialog, reached by options_proc through its context pointer. It
// must outlive run_dialog, which the caller's stack frame ensures.
struct Choice {
  int layer, configuration;
};

void options_proc(plat::WindowHandle dialog, const plat::UiDialogMessage& m, void* context) {
  auto* choice = static_cast<Choice*>(context);
  plat::UiBackend& ui = plat::ui();
  switch (m.event) {
    case plat::UiDialogEvent::Create:
      ui.check_set(ui.dialog_item(dialog, kLayerBox), choice->layer);
      ui.check_set(ui.dialog_item(dialog, kConfigurationBox), choice->configuration);
      break;
    case plat::UiDialogEvent::Enter:
    case plat::UiDialogEvent::Command:
      // Check box clicks arrive as commands too and must not end the dialog; only the two buttons
      // pass.
      if (m.event == plat::UiDialogEvent::Command && m.id != kOk && m.id != kCancelButton) break;
      if (m.event == plat::UiDialogEvent::Enter || m.id == kOk) {
        // Comparing with 1 reduces the state to 0 or 1, so any other state counts as unchecked.
        choice->layer = ui.check_state(ui.dialog_item(dialog, kLayerBox)) == 1;
        choice->configuration = ui.check_state(ui.dialog_item(dialog, kConfigurationBox)) == 1;
        ui.dialog_end(dialog, 1);
      } else {
        ui.dialog_end(dialog, 0);
      }
      break;
    case plat::UiDialogEvent::Esc:
    case plat::UiDialogEvent::Close: ui.dialog_end(dialog, 0); break;
    default: break;
  }
}

}  // namespace

int insert_options_dialog() {
  plat::UiDialog d;
  d.caption = txt_load(kTitle);
  d.width = 360;
  d.height = 110;
  d.controls = {
      {plat::UiControlClass::CheckBox, kLayerBox, {10, 10, 350, 30}, txt_load(kToLayer), plat::UI_TAB_STOP},
      {plat::UiControlClass::CheckBox, kConfigurationBox, {10, 36, 350, 56}, txt_load(kConfiguration),
       plat::UI_TAB_STOP},
      {plat::UiControlClass::Button, kOk, {170, 74, 260, 100}, "OK", plat::UI_DEFAULT_BUTTON | plat::UI_TAB_STOP},
      {plat::UiControlClass::Button, kCancelButton, {266, 74, 350, 100}, txt_load(17001), plat::UI_TAB_STOP},
  };
  Choice choice{insert_options.to_current_layer, insert_options.apply_configuration};
  const plat::WindowHandle owner = ui_record ? ui_record->main_window : nullptr;
  if (plat::ui().run_dialog(owner, d, &options_proc, &choice) == 1) {
    insert_options.to_current_layer = choice.layer;
    insert_options.apply_configuration = choice.configuration;
    return 1;
  }
  // Reached on cancel, Esc and close alike, after the dialog has ended.
  cmd_check_break();
  return 0;
}
