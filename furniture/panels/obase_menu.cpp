/*
 * Runs one option prompt and turns the chosen id into an action: a numbered request for
 * DbBridgeNotify, or a call through the material_mappers seam.
 */
#include "furniture/panels/obase_menu.h"

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "frame/commands/cmdreg.h"
#include "furniture/catalogue/requests.h"
#include "furniture/elements/seams.h"
#include "macro/request.h"
#include "macro/scanner.h"

namespace {

constexpr int kObasePrompt = 28746;
constexpr int kObaseMappersTitle = 29222;
constexpr int kObaseMappersMode = 5;
constexpr std::int32_t kOptCommon = 28581, kOptFirstService = 28582, kOptLastService = 28586, kOptMapping = 28587;
constexpr std::uint32_t kObasePromptFlags = 1024;

}  // namespace

int ObaseCommand() {
  static const std::int32_t kOptions[] = {28581, 28582, 28583, 28584, 28585, 28586, 28587, IDLIST_END};
  req_reset();
  req_set_prompt(txt_load(kObasePrompt));
  req_set_option_list(kOptions);
  req_set_keyword_list(kOptions);
  req_set_flags(kObasePromptFlags);
  const int r = req_run();
  // chosen_id is read only after result 6; other results go back to the caller unchanged.
  if (r != 6) return r;
  const std::int32_t chosen = inp_answer.chosen_id;
  if (chosen == kOptCommon) return 3;
  if (chosen >= kOptFirstService && chosen <= kOptLastService) {
    // The service ids are consecutive, so the offset gives the request number: 28582 sends 1,
    // 28586 sends 5.
    DbBridgeNotify(chosen - kOptFirstService + 1);
    return 3;
  }
  if (chosen != kOptMapping) return 0;
  // The seam may be unset, so it is tested before the call.
  const auto mappers = furn_elem_seams.param_sets.material_mappers;
  if (!mappers) {
    msg_show(5367, nullptr, 0);
    return 0;
  }
  mappers(kObaseMappersTitle, kObaseMappersMode);
  return 3;
}

void obase_menu_install() { cmd_set_handler(OBASE_COMMAND, &ObaseCommand); }
