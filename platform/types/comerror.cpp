/*
 * Builds the COM exception and finds texts for its codes. A ComError fixes its what() text when
 * constructed, while the meaning of its code is looked up only when error_message() is first
 * called. That lookup tries the table of system texts, then the numbered IDispatch range, then a
 * general form that fits the remaining codes.
 */
#include "platform/types/comerror.h"

#include <utility>

#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"

namespace plat {
namespace {

// The general codes that the system has texts for (UTF-8 here; handed out in 1251).
struct CodeText {
  HRESULT code;
  const char* text;
};
constexpr CodeText kSystemTexts[] = {
    {S_OK, "Операция успешно завершена."},
    {E_NOTIMPL, "Не реализовано"},
    {E_NOINTERFACE, "Интерфейс не поддерживается"},
    {E_POINTER, "Недопустимый указатель"},
    {E_ABORT, "Операция прервана"},
    {E_FAIL, "Неопознанная ошибка"},
    {E_UNEXPECTED, "Катастрофический сбой"},
    {E_ACCESSDENIED, "Отказано в доступе."},
    {E_OUTOFMEMORY, "Недостаточно памяти для завершения операции."},
    {E_INVALIDARG, "Параметр задан неверно."},
    {DISP_E_PARAMNOTFOUND, "Параметр не найден."},
    {DISP_E_TYPEMISMATCH, "Несоответствие типа."},
    {DISP_E_OVERFLOW, "Переполнение."},
    {TYPE_E_LIBNOTREGISTERED, "Библиотека не зарегистрирована."},
    {TYPE_E_CANTLOADLIBRARY, "Ошибка при загрузке библиотеки типов/DLL."},
};

std::string text_of_code(HRESULT code) {
  return c_format("HRESULT 0x%08X", static_cast<unsigned>(code));
}

}  // namespace

ComError::ComError(HRESULT code) : code_(code), what_(text_of_code(code)) {}

// what_ is declared after description_ and so is initialised after it; it must read the member,
// because the parameter has been moved from by then.
ComError::ComError(HRESULT code, std::optional<std::string> source, std::optional<std::string> description)
    : code_(code),
      source_(std::move(source)),
      description_(std::move(description)),
      what_(description_ ? *description_ : text_of_code(code)) {}

const std::string& ComError::error_message() const {
  // A meaning given earlier through set_error_message() is found here and wins over the lookup.
  if (!meaning_) meaning_ = com_code_meaning(code_);
  return *meaning_;
}

const char* ComError::what() const noexcept { return what_.c_str(); }

std::string com_code_meaning(HRESULT code) {
  for (const CodeText& t : kSystemTexts)
    if (t.code == code) return utf8_to_cp1251(t.text);
  // Failure codes are negative as HRESULT, so the range is compared unsigned; 0x80040205 gives
  // "IDispatch error #5".
  const auto u = static_cast<std::uint32_t>(code);
  if (u >= 0x80040201u && u <= 0x8004FFFFu) return c_format("IDispatch error #%u", u - 0x80040200u);
  return c_format("Unknown error 0x%X", u);
}

}  // namespace plat
