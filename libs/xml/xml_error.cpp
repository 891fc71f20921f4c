/*
 * Turns a failed step's HRESULT into one message box and an exception that carries the same code.
 * dom_fail starts the path by throwing a ComError; the wrapper around the call catches it and
 * hands it to report_caught. That lets already reported errors and exhausted memory through and
 * sends the rest to report_xml_error, which reduces the code, looks its text up in the table,
 * shows the box and throws CComException. report_caught has to be called while an exception is
 * being handled, because it rethrows that exception to learn its type.
 */
#include "libs/xml/xml_error.h"

#include <new>
#include <string>

#include "platform/files/winerr.h"
#include "platform/text/numfmt.h"
#include "platform/ui/ui.h"

namespace marklo {
namespace {

// Codes are unsigned: a failure HRESULT is negative as a signed number, and the braces of the
// table would refuse it as narrowing without the casts.
struct CodeText {
  std::uint32_t code;
  const char* text;
};

// What the box says under each code the library can report: the Windows error
// numbers that file failures map to, the common HRESULTs it uses, and its own.
constexpr CodeText kCodeTexts[] = {
    {plat::kErrorInvalidFunction, "Неверная функция."},
    {plat::kErrorFileNotFound, "Файл не найден."},
    {plat::kErrorPathNotFound, "Путь не найден."},
    {plat::kErrorTooManyOpenFiles, "Открыто слишком много файлов."},
    {plat::kErrorAccessDenied, "Доступ запрещён."},
    {plat::kErrorInvalidHandle, "Неверный дескриптор."},
    {plat::kErrorNotEnoughMemory, "Недостаточно памяти."},
    {plat::kErrorOutOfMemory, "Не хватает памяти, чтобы закончить операцию."},
    {plat::kErrorNotSameDevice, "Файл нельзя перенести на другой диск."},
    {plat::kErrorWriteProtect, "Носитель защищён от записи."},
    {plat::kErrorGenFailure, "Устройство не отвечает."},
    {plat::kErrorSharingViolation, "Файл занят другим процессом."},
    {plat::kErrorLockViolation, "Часть файла заблокирована другим процессом."},
    {plat::kErrorNotSupported, "Запрос не поддерживается."},
    {plat::kErrorFileExists, "Файл уже есть."},
    {plat::kErrorInvalidParameter, "Неверный параметр."},
    {plat::kErrorBrokenPipe, "Канал закрыт."},
    {plat::kErrorDiskFull, "На диске нет места."},
    {plat::kErrorCallNotImplemented, "Функция не поддерживается системой."},
    {plat::kErrorInvalidName, "Неверное имя файла или папки."},
    {plat::kErrorDirNotEmpty, "Папка не пуста."},
    {plat::kErrorBusy, "Ресурс занят."},
    {plat::kErrorFilenameExcedRange, "Имя файла слишком длинное."},
    {plat::kErrorTimeout, "Время ожидания истекло."},
    {static_cast<std::uint32_t>(E_NOTIMPL), "Операция не поддерживается."},
    {static_cast<std::uint32_t>(E_FAIL), "Неопознанная ошибка."},
    {static_cast<std::uint32_t>(DISP_E_TYPEMISMATCH), "Значение не подходит по типу."},
    {static_cast<std::uint32_t>(XML_E_HIERARCHY), "Узел нельзя вставить в это место документа."},
    {static_cast<std::uint32_t>(XML_E_NOT_CHILD), "Узел не является дочерним для этого узла."},
    {static_cast<std::uint32_t>(XML_E_WRONG_DOCUMENT), "Узел принадлежит другому документу."},
    {static_cast<std::uint32_t>(XML_E_XPATH), "Неверное выражение XPath."},
    {static_cast<std::uint32_t>(XML_E_NOT_NODES), "Выражение XPath не выбирает узлы."},
    {static_cast<std::uint32_t>(XML_E_BAD_NAME), "Недопустимое имя XML."},
    {static_cast<std::uint32_t>(XML_E_NODE_TYPE), "Операция недопустима для узла этого типа."},
    {static_cast<std::uint32_t>(XML_E_ATTR_IN_USE), "Атрибут уже принадлежит другому элементу."},
    {static_cast<std::uint32_t>(XML_E_ENCODING), "Кодировка не поддерживается."},
    {static_cast<std::uint32_t>(XML_E_NOT_FILE), "Это не обычный файл."},
    {static_cast<std::uint32_t>(XML_E_TOO_LARGE), "Файл слишком велик."},
    {static_cast<std::uint32_t>(XML_E_EXPANSION), "Текст с раскрытыми сущностями слишком велик."},
    {static_cast<std::uint32_t>(XML_E_UNWRITABLE), "Знак нельзя записать в кодировке документа там, где он стоит."},
    {static_cast<std::uint32_t>(XML_E_NOT_WELL_FORMED), "Сохранённый документ не прочитался бы таким, как есть."},
};

}  // namespace

void dom_fail(HRESULT hr) { throw plat::ComError(hr); }

// Searches the table from the top. The result points to a string literal, so nobody frees it, and
// it is never null, so it can go straight to a %s.
const char* xml_error_text(std::int32_t code) {
  for (const CodeText& c : kCodeTexts)
    if (c.code == static_cast<std::uint32_t>(code)) return c.text;
  return "";
}

void report_xml_error(HRESULT hr) {
  const auto bits = static_cast<std::uint32_t>(hr);
  std::int32_t code = hr;
  // The mask leaves out the top three bits and the low word, so only facility 7 matches.
  // 0x80070005 becomes 5, while 0x80004005 gives 0 under the mask and stays whole.
  if ((bits & 0x1FFF0000u) == 0x00070000u) code = static_cast<std::int32_t>(bits & 0xFFFFu);
  const std::string text = plat::c_format("%s\n\nError number 0x%x\n%s", "J7Xml:",
                                          static_cast<unsigned>(code), xml_error_text(code));
  plat::ui().message_box(nullptr, text.c_str(), "Error", plat::MB_OK | plat::MB_ICONWARNING);
  // Thrown only after the box has returned, so a CComException tells outer wrapped calls that the
  // user has seen this error.
  throw CComException(code);
}

void report_caught(const plat::ComError& error) {
  try {
    // A bare throw raises the current exception again just to sort it by type; with none being
    // handled it would end the program.
    throw;
  } catch (const CComException&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
  }
  // Reached only by exceptions the last handler swallowed. The code comes from the argument, not
  // from the exception just sorted.
  report_xml_error(error.code());
}

}  // namespace marklo
