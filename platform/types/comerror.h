// The COM error: the exception that carries a failed HRESULT, with the error
// information of the failing object where it had some. It crosses library
// boundaries (a library's factory lets it pass to its caller), so its type
// lives here, once for the whole process.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "platform/types/wintypes.h"

namespace plat {

class ComError : public std::exception {
 public:
  // Texts are Windows-1251. An absent source or description is not the same as
  // an empty one: reports print "(null)" for the absent ones.
  explicit ComError(HRESULT code);
  ComError(HRESULT code, std::optional<std::string> source, std::optional<std::string> description);

  HRESULT code() const noexcept { return code_; }
  const std::optional<std::string>& source() const noexcept { return source_; }
  const std::optional<std::string>& description() const noexcept { return description_; }

  // The meaning of the code: the text the raiser gave (from its own table of
  // codes), else com_code_meaning(). Computed on first use and kept.
  const std::string& error_message() const;
  void set_error_message(std::string meaning) { meaning_ = std::move(meaning); }

  // The description when there is one, else "HRESULT 0x8004xxxx".
  const char* what() const noexcept override;

 private:
  HRESULT code_;
  std::optional<std::string> source_;
  std::optional<std::string> description_;
  mutable std::optional<std::string> meaning_;
  std::string what_;
};

// The meaning of a code as the system tells it, in Russian and Windows-1251:
// the few general COM codes have a text; for the rest, 0x80040201..0x8004FFFF give
// "IDispatch error #n" (n = code - 0x80040200) and any other code
// "Unknown error 0x%lX" (upper case hex, no leading zeros).
std::string com_code_meaning(HRESULT code);

}  // namespace plat
