/*
 * Chooses the interface language at start-up and loads its text library. app_choose_language
 * builds the table of languages, takes an index from the command line or else from the registry,
 * and loads that library. When a step fails, lang_choose_dialog loads a language that works and
 * lets the user pick from those found. The outcome is kept in lang_state, from which
 * app_store_language later saves a choice made in the dialog. Error texts are written in the code,
 * in Russian or English by the message font's character set, because no text library may be loaded
 * yet.
 */
#include "frame/language.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/app/appsvc.h"
#include "core/app/product.h"
#include "core/app/seams.h"
#include "core/binding/cmdline.h"
#include "core/msg/txt.h"
#include "lang/lang_api.h"
#include "platform/files/paths.h"
#include "platform/libraries/dynlib.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui.h"

// The product information refers to these rows by position, so their order matters. Indexes
// elsewhere in the file refer to lang_state.lang_table, which may hold fewer rows in another
// order.
const LANG_RECORD lang_builtin_table[LANG_MAX] = {
    {4101, "Ru", "RUSSIAN", "РУССКИЙ", 0, 25, "rus", "russia"},
    {4102, "Eng", "ENGLISH", "АНГЛИЙСКИЙ", 1, 9, "eng", "england"},
    {4107, "Pol", "POLISH", "ПОЛЬСКИЙ", 1, 21, "plk", "poland"},
    {4108, "Bgr", "BULGARIAN", "БОЛГАРСКИЙ", 0, 2, "bgr", "bulgaria"},
};

LANG_STATE lang_state{};

void lang_state_reset() { lang_state = LANG_STATE{}; }

namespace {

constexpr int kNameText = 4112;
constexpr int kNameOfNameText = 4116;
constexpr const char* kRegistryValue = "CurrentLanguageNumber";

int load(int index) {
  char path[4096];
  lang_library_path(index, path, sizeof path);
  return txt_lang_load(path);
}

// The key text of the first language switch ("-l:name"); empty when none.
std::string language_key(const char* line) {
  for (const char* p = line ? line : ""; *p; ++p) {
    // A switch counts only at the start of the line or after a blank, so a dash inside a file name
    // is passed over. From "a.txt -l:eng b.txt" the result is "-l:eng".
    if ((*p != '-' && *p != '/') || (p != line && p[-1] != ' ' && p[-1] != '\t')) continue;
    if ((p[1] != 'l' && p[1] != 'L') || p[2] != ':') continue;
    const char* end = p;
    while (*end && *end != ' ' && *end != '\t') ++end;
    return std::string(p, end);
  }
  return {};
}

// The fatal start-up box for the failing index.
void fatal_box(int failing, const char* key_text, int cyrillic) {
  char message[1024], caption[256];
  txt_language_error_text(message, sizeof message, caption, sizeof caption, failing, key_text, cyrillic, 1);
  plat::ui().message_box(nullptr, message, caption, plat::MB_OK | plat::MB_ICONERROR | plat::MB_TASKMODAL);
}

}  // namespace

int lang_table_build() {
  // The answer is a 16-bit count followed by that many 16-bit rows of the built-in table. They are
  // copied out with memcpy because a char buffer need not be aligned for them.
  char answer[260] = {};
  app_product_info(22, answer);
  std::uint16_t count = 0;
  std::memcpy(&count, answer, sizeof count);
  lang_state.lang_count = 0;
  // The bound on count keeps the writes within lang_table. Unknown rows are skipped, so fewer than
  // count may remain. Rows 1 and 0 in the answer put English at index 0 and Russian at index 1.
  if (count >= 1 && count <= LANG_MAX) {
    for (int i = 0; i < count; ++i) {
      std::uint16_t index = 0;
      std::memcpy(&index, answer + 2 + 2 * i, sizeof index);
      if (index < LANG_MAX) lang_state.lang_table[lang_state.lang_count++] = lang_builtin_table[index];
    }
  }
  // With no usable answer all built-in languages are offered, so the table is never empty after
  // this call.
  if (lang_state.lang_count == 0) {
    for (int i = 0; i < LANG_MAX; ++i) lang_state.lang_table[i] = lang_builtin_table[i];
    lang_state.lang_count = LANG_MAX;
  }
  return lang_state.lang_count;
}

// Searches the table in use, so a built-in language that the product leaves out is not found.
// Letter case does not matter, and -1 means no match.
int lang_lookup(const char* name) {
  for (int i = 0; i < lang_state.lang_count; ++i) {
    const LANG_RECORD& lang = lang_state.lang_table[i];
    if (plat::cp1251_equal_nocase(name, lang.english_name) || plat::cp1251_equal_nocase(name, lang.russian_name) ||
        plat::cp1251_equal_nocase(name, lang.stem))
      return i;
  }
  return -1;
}

// The pointer leads into a static string that the next call rewrites, so it must be used or copied
// before then.
const char* app_program_path() {
  // The program folder may be another for tests; the program keeps its name.
  static std::string path;
  path = plat::path_without_extension(plat::program_folder() + std::string(plat::path_file_name(plat::program_file())));
  return path.c_str();
}

// For a program /opt/app/prog and the stem "Eng" the path is /opt/app/progEng.so. An index outside
// the table gives the path without a stem, and a path too long for the buffer is cut.
void lang_library_path(int index, char* out, int size) {
  const char* stem = index >= 0 && index < lang_state.lang_count ? lang_state.lang_table[index].stem : "";
  std::snprintf(out, static_cast<std::size_t>(size), "%s%s.so", app_program_path(), stem);
}

namespace {

// The reason of a start-up language error, without what follows from it.
std::string language_error_reason(int failing_index, const char* key_text, int cyrillic) {
  std::string text;
  // The index also tells the kind of error: negative for a bad command line key, within the table
  // for a library that failed, and lang_count or more for a bad registry entry.
  if (failing_index < 0) {
    text = cyrillic ? "Ошибка в командной строке при задании языка интерфейса\n\n"
                    : "Invalid language key in command line\n\n";
    text += key_text ? key_text : "";
  } else if (failing_index < lang_state.lang_count) {
    const LANG_RECORD& lang = lang_state.lang_table[failing_index];
    char path[4096];
    lang_library_path(failing_index, path, sizeof path);
    if (cyrillic)
      text = std::string("Отсутствует или испорчен файл с языковыми ресурсами (") + lang.russian_name + ")\n\n";
    else
      text = std::string("Bad or missing library file with language (") + lang.english_name + ") resourses\n";
    text += plat::utf8_to_cp1251(path);
  } else {
    text = cyrillic ? "В системном реестре неверная запись о языке интерфейса"
                    : "Invalid language entry in system registry";
  }
  return text;
}

}  // namespace

void txt_language_error_text(char* message, int message_size, char* caption, int caption_size, int failing_index,
                             const char* key_text, int cyrillic, int fatal) {
  char name[260], version[260];
  app_product_info(0, name);
  app_product_info(1, version);
  std::snprintf(caption, static_cast<std::size_t>(caption_size), "%s %s%s%s", name, version,
                fatal ? (cyrillic ? " ФАТАЛЬНАЯ" : " FATAL") : "",
                cyrillic ? " ОШИБКА ИНИЦИАЛИЗАЦИИ!!!" : " STARTUP ERROR!!!");
  std::string text = language_error_reason(failing_index, key_text, cyrillic);
  if (fatal)
    text += cyrillic ? "\n\nПрограмма будет закрыта" : "\n\nProgram will by canceled";
  else
    text += cyrillic ? "\n\nДля продолжения работы выберите язык из списка найденных,\nили нажмите [Отмена] для завершения программы"
                     : "\n\nSelect existing language to continue,\nor press [Cancel] to exit";
  // The text goes through "%s" because a path or key in it may contain percent signs.
  std::snprintf(message, static_cast<std::size_t>(message_size), "%s", text.c_str());
}

int lang_library_loadable(int index) {
  if (index < 0 || index >= lang_state.lang_count) return 0;
  // The current language is already loaded, so its library is not opened again.
  if (index == lang_state.lang_current) return 1;
  char path[4096];
  lang_library_path(index, path, sizeof path);
  return plat::DynLib::load_path(path).symbol(LANG_TEXT_BY_ID) ? 1 : 0;
}

void txt_language_missing_text(char* message, int message_size, int index) {
  const int cyrillic = font_has_charset(plat::ui().message_font(), plat::RUSSIAN_CHARSET);
  std::snprintf(message, static_cast<std::size_t>(message_size), "%s",
                language_error_reason(index, nullptr, cyrillic).c_str());
}

int font_has_charset(void* font, int charset) {
  plat::LogFont description{};
  // A font that cannot be described counts as lacking the character set. One with the default set
  // says nothing by itself, so the set it gets on the screen decides.
  if (!plat::ui().font_description(font, description)) return 0;
  if (description.char_set == charset) return 1;
  return description.char_set == plat::DEFAULT_CHARSET && plat::ui().font_screen_charset(font) == charset ? 1 : 0;
}

int lang_choose_dialog(int leave_out, const char* key_text) {
  const int cyrillic = font_has_charset(plat::ui().message_font(), plat::RUSSIAN_CHARSET);
  int failing = leave_out;
  int loaded = -1;
  // Takes the first language that loads, passing over the one that just failed. A leave_out of -1
  // or lang_count matches no row, so then all are tried.
  for (int i = 0; i < lang_state.lang_count && loaded < 0; ++i)
    if (i != leave_out && load(i)) loaded = i;
  if (loaded >= 0) {
    lang_state.lang_current = loaded;
    plat::UiListDialog dialog;
    char message[1024], caption[256];
    txt_language_error_text(message, sizeof message, caption, sizeof caption, leave_out, key_text, cyrillic, 0);
    dialog.caption = caption;
    dialog.message = message;
    dialog.ok_text = "OK";
    dialog.cancel_text = cyrillic ? "Отмена" : "Cancel";
    dialog.icon = plat::MB_ICONERROR;
    dialog.font = plat::ui().message_font();
    // Listing a language tries its library; the loaded one stays loaded.
    for (int i = 0; i < lang_state.lang_count; ++i) {
      char path[4096];
      lang_library_path(i, path, sizeof path);
      // A library that cannot supply the text function is left out of the list, so the user sees
      // only languages that can be opened.
      if (i != loaded && !plat::DynLib::load_path(path).symbol(LANG_TEXT_BY_ID)) continue;
      // The selection is a position in the list, which differs from the table index once a
      // language is left out. If only 0, 1 and 3 open, the third item has position 2 and data 3.
      if (i == loaded) dialog.selected = static_cast<int>(dialog.items.size());
      dialog.items.push_back(
          {cyrillic ? lang_state.lang_table[i].russian_name : lang_state.lang_table[i].english_name, i});
    }
    const int answer = plat::ui().choose_list_item(nullptr, dialog);
    if (answer >= 0) {
      const int chosen = static_cast<int>(dialog.items[static_cast<std::size_t>(answer)].data);
      lang_state.lang_chosen_in_dialog = 1;
      if (chosen == loaded) return 1;
      // The provisional language is released before the chosen one is loaded in its place.
      txt_lang_free();
      if (load(chosen)) {
        lang_state.lang_current = chosen;
        return 1;
      }
      failing = chosen;
    }
    // Cancelled, or the chosen library failed: the program ends, and says so.
    txt_lang_free();
    // Resets what the dialog set, so app_store_language does not save a cancelled or failed
    // choice.
    lang_state.lang_current = -1;
    lang_state.lang_chosen_in_dialog = 0;
  }
  // Also reached when no language could be loaded at all; failing is then still the index passed
  // in.
  fatal_box(failing, key_text, cyrillic);
  return 0;
}

int app_choose_language(const char* command_line) {
  lang_state.lang_current = -1;
  lang_state.lang_chosen_in_dialog = 0;
  lang_table_build();
  // The command line parser calls this lookup, which searches the table, so both must be ready
  // before the parse.
  app_seams.cmdline_language_lookup = &lang_lookup;
  int index = -1;
  if (!cmdline_parse(command_line, nullptr, nullptr, &index)) {
    // A key that names no language of the table, or a line the file pass will question.
    const std::string key = language_key(command_line);
    // A failed parse is blamed on the language only if the line has a language key. Otherwise the
    // error lies elsewhere and the registry decides.
    if (!key.empty()) return lang_choose_dialog(-1, key.c_str());
    index = -1;
  }
  if (index < 0) {
    // The value name is a constant because no texts are loaded at this point. Without an entry the
    // first language of the table is used.
    index = static_cast<int>(reg_read_int(kRegistryValue, 0));
    // lang_count as the failing index selects the registry message and leaves no language out of
    // the search.
    if (index < 0 || index >= lang_state.lang_count) return lang_choose_dialog(lang_state.lang_count, nullptr);
  }
  lang_state.lang_current = index;
  if (load(index)) return 1;
  return lang_choose_dialog(index, nullptr);
}

// Before a language is chosen lang_current is -1, and the answer is 0.
int app_is_mode_25() {
  return lang_state.lang_current >= 0 && lang_state.lang_current < lang_state.lang_count &&
         lang_state.lang_table[lang_state.lang_current].primary_language_id == 25;
}

void app_store_language() {
  // A language from the command line or the registry is not written back; only a pick in the
  // dialog is saved.
  if (!lang_state.lang_chosen_in_dialog || lang_state.lang_current < 0 ||
      lang_state.lang_current >= lang_state.lang_count)
    return;
  // Both names are copied into strings, so later txt_load calls cannot change them. Start-up reads
  // the number under kRegistryValue, so text 4112 must hold the same name for the choice to be
  // found again.
  const std::string number_name = txt_load(kNameText);
  const std::string name_name = txt_load(kNameOfNameText);
  reg_write_int(number_name.c_str(), lang_state.lang_current);
  reg_write_string_fwd(name_name.c_str(), txt_load(lang_state.lang_table[lang_state.lang_current].name_text_id));
}
