// Connection strings: "Key=Value;..." pairs, keys without regard to case,
// values optionally in double or single quotes (a doubled quote inside stands
// for one). Texts are Windows-1251.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dbx {

struct ConnKey {
  std::string key;    // trimmed
  std::string value;  // trimmed, unquoted
  std::size_t value_begin = 0;  // where the value stands in the text, quotes included
  std::size_t value_end = 0;
};

class ConnectionString {
 public:
  // Nothing when a quoted value is not closed or a pair has no '='.
  static std::optional<ConnectionString> parse(std::string_view text);

  // The value of a key; the last one when the key is repeated.
  const std::string* find(std::string_view key) const;
  const std::vector<ConnKey>& keys() const { return keys_; }

 private:
  std::vector<ConnKey> keys_;
};

// A value as a connection string holds it: as it is when it reads back the
// same, else in double quotes with its own double quotes doubled (a value
// holding ';', beginning with a quote, or with blanks at either end).
std::string quote_conn_value(std::string_view value);

// The connection to a Jet file (or, with "Extended Properties=dBase IV" added,
// a folder of dBase tables) at `path`, the path quoted as a value.
std::string jet_connection(std::string_view path);

// Keys that carry a password: "Password", "Pwd" and any key ending in
// "Password" ("Jet OLEDB:Database Password").
bool is_password_key(std::string_view key);
// The text with every non-empty password value replaced by "***", for texts that
// users see, inside a quoted value too ("Extended Properties='dBase IV;PWD=x'");
// a text that does not parse is masked from the first password key on.
std::string mask_passwords(std::string_view text);

}  // namespace dbx
