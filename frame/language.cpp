#include "frame/language.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/app/product.h"
#include "core/msg/txt.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui.h"

const LANG_RECORD lang_builtin_table[LANG_MAX] = {
    {4101, "Ru", "RUSSIAN", "РУССКИЙ", 0, 25, "rus", "russia"},
    {4102, "Eng", "ENGLISH", "АНГЛИЙСКИЙ", 1, 9, "eng", "england"},
    {4107, "Pol", "POLISH", "ПОЛЬСКИЙ", 1, 21, "plk", "poland"},
    {4108, "Bgr", "BULGARIAN", "БОЛГАРСКИЙ", 0, 2, "bgr", "bulgaria"},
};

int lang_current = -1;

const char* app_program_path() {
  static std::string path;
  path = plat::path_without_extension(plat::program_file());
  return path.c_str();
}

void lang_library_path(int index, char* out, int size) {
  std::snprintf(out, static_cast<std::size_t>(size), "%s%s.so", app_program_path(), lang_builtin_table[index].stem);
}

void txt_language_error_text(char* message, int message_size, char* caption, int caption_size, int failing_index,
                             const char* key_text, int cyrillic, int fatal) {
  char name[260], version[260];
  app_product_info(0, name);
  app_product_info(1, version);
  std::snprintf(caption, static_cast<std::size_t>(caption_size), "%s %s%s%s", name, version,
                fatal ? (cyrillic ? " ФАТАЛЬНАЯ" : " FATAL") : "",
                cyrillic ? " ОШИБКА ИНИЦИАЛИЗАЦИИ!!!" : " STARTUP ERROR!!!");

  std::string text;
  if (failing_index < 0) {
    text = cyrillic ? "Ошибка в командной строке при задании языка интерфейса\n\n"
                    : "Invalid language key in command line\n\n";
    text += key_text ? key_text : "";
  } else if (failing_index < LANG_MAX) {
    const LANG_RECORD& lang = lang_builtin_table[failing_index];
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
  if (fatal)
    text += cyrillic ? "\n\nПрограмма будет закрыта" : "\n\nProgram will by canceled";
  else
    text += cyrillic ? "\n\nДля продолжения работы выберите язык из списка найденных,\nили нажмите [Отмена] для завершения программы"
                     : "\n\nSelect existing language to continue,\nor press [Cancel] to exit";
  std::snprintf(message, static_cast<std::size_t>(message_size), "%s", text.c_str());
}

int app_choose_language(const char*) {
  // Russian is the program's language until the language choice of the start-up
  // sequence (command-line key, registry value, dialog) arrives.
  lang_current = 0;
  char path[4096];
  lang_library_path(lang_current, path, sizeof path);
  if (txt_lang_load(path)) return 1;

  char message[1024], caption[256];
  txt_language_error_text(message, sizeof message, caption, sizeof caption, lang_current, nullptr, 1, 1);
  plat::ui().message_box(nullptr, message, caption, plat::MB_OK | plat::MB_ICONERROR | plat::MB_TASKMODAL);
  lang_current = -1;
  return 0;
}
