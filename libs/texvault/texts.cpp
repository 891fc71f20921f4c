#include "libs/texvault/texts.h"

#include <map>

#include "platform/text/codepage.h"
#include "platform/ui/ui.h"

namespace texvault {

namespace {

const std::map<int, std::string>& table() {
  static const std::map<int, std::string> texts = [] {
    const std::pair<int, const char*> utf8[] = {
        {TXT_PROJECT, "Texvault"},
        {TXT_OUT_OF_RANGE, "Значение не в пределах.\n"},
        {TXT_NOT_A_NUMBER, "Символ д.б. числом\n"},
        {TXT_LIB_NOT_FOUND, "Библиотека материалов не найдена!"},
        {TXT_LIB_FILE_MISSING, "Библиотеке материалов не хватает файла:"},
        {TXT_LIB_BAD_FORMAT, "Неправильный формат библиотеки материалов!"},
        {TXT_DUPLICATE_NAME, "Дублирование имени!"},
        {TXT_NO_TEXTURE, "Без текстуры"},
        {TXT_USED_IN, "Используется в: "},
        {TXT_SCALE_POSITIVE, "Масштаб (U и V) должен быть больше 0!"},
        {TXT_JPG_UNSUPPORTED, "Данная операция c JPG в этом формате не предусмотрена!"},
        {TXT_OPEN_FILTER, "Библиотека материалов (*.iml)|*.iml|All Files|*.*||"},
        {TXT_DEFAULT_TITLE, "Материалы"},
        {TXT_TOTAL, "Всего %d"},
    };
    std::map<int, std::string> out;
    for (const auto& [id, t] : utf8) out.emplace(id, plat::utf8_to_cp1251(t));
    return out;
  }();
  return texts;
}

}  // namespace

const std::string& text(int id) {
  static const std::string none;
  const auto it = table().find(id);
  return it == table().end() ? none : it->second;
}

void show_message(const std::string& cp1251, unsigned icon) {
  plat::ui().message_box(nullptr, cp1251.c_str(), text(TXT_PROJECT).c_str(), plat::MB_OK | icon);
}

}  // namespace texvault
