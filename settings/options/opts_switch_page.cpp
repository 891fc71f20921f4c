/*
 * Fills one check box per table row with a switch's name and state, and stores the boxes through
 * the same table on OK. The keyword number serves twice, as the text to load and as the key to the
 * switch's variable.
 */
#include "settings/options/opts_switch_page.h"

#include "core/msg/txt.h"
#include "core/settings/switches.h"

// The fifteenth switch of the first table (17048) is on the coordinates page.
const OPTS_SWITCH_BOX opts_switch_boxes[OPTS_SWITCH_BOXES] = {
    {431, 17034}, {432, 17035}, {433, 17036}, {434, 17037}, {435, 17038}, {436, 17383}, {437, 17384},
    {438, 17385}, {439, 17386}, {440, 17387}, {441, 17039}, {442, 17040}, {443, 17041}, {444, 17042},
    {445, 17043}, {456, 17044}, {457, 17045}, {458, 17046}, {459, 17047}, {460, 17477}, {461, 17483},
};

bool COptsSwitchPage::OnInitDialog() {
  plat::TmplDialog& w = *window();
  for (const OPTS_SWITCH_BOX& b : opts_switch_boxes) {
    w.set_text(b.control, txt_load(b.keyword));
    // A keyword without a variable shows an unchecked box, and ApplyPage skips it.
    const std::int32_t* flag = switch_flag(b.keyword);
    w.set_check(b.control, flag && *flag ? 1 : 0);
  }
  return true;
}

bool COptsSwitchPage::ApplyPage() {
  for (const OPTS_SWITCH_BOX& b : opts_switch_boxes)
    if (std::int32_t* flag = switch_flag(b.keyword)) store_flag(b.control, *flag);
  return true;
}
