/*
 * Lists the available languages and makes a new choice the current one. ApplyPage changes only
 * lang_state and raises the language and changed flags; opts_language_written separately shows the
 * notice and writes the number and name to the registry.
 */
#include "settings/options/opts_lang_page.h"

#include <string>

#include "core/app/appsvc.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/textutil.h"
#include "frame/language.h"

namespace {
constexpr int kLanguageList = 231;
constexpr int kChosenNotice = 13701, kRegNumber = 4112, kRegName = 4116, kNoticeMessage = 13001;
}  // namespace

bool COptsLanguagePage::OnInitDialog() {
  m_nFlags = 0;
  plat::TmplDialog& w = *window();
  w.list_reset(kLanguageList);
  // List positions serve as language numbers, so entries must be added in table order.
  for (int i = 0; i < lang_state.lang_count && i < LANG_MAX; ++i)
    w.list_add(kLanguageList, txt_load(lang_state.lang_table[i].name_text_id));
  w.list_select(kLanguageList, lang_state.lang_current);
  return true;
}

bool COptsLanguagePage::ApplyPage() {
  if (!was_shown()) return true;
  const int chosen = window()->list_selection(kLanguageList);
  // No selection, or the language already current, changes nothing and raises no flag.
  if (chosen < 0 || chosen >= lang_state.lang_count || chosen == lang_state.lang_current) return true;
  lang_state.lang_current = chosen;
  m_nFlags |= OPTS_FLAG_LANGUAGE | OPTS_FLAG_CHANGED;
  return true;
}

void opts_language_written(int language) {
  if (language < 0 || language >= lang_state.lang_count) return;
  const std::string name = txt_load(lang_state.lang_table[language].name_text_id);
  const std::string notice = text_format_strings(txt_load(kChosenNotice), {name});
  msg_show(kNoticeMessage, notice.c_str(), 1);
  reg_write_int(txt_load(kRegNumber), language);
  reg_write_string_fwd(txt_load(kRegName), name.c_str());
}
