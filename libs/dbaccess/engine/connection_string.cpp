/*
 * Splits connection strings into keyed values and writes values and whole texts back. parse makes
 * one pass and notes for each pair both the unquoted value and its place in the source text. find
 * reads the values, while mask_passwords uses the places to replace just the secret stretches and
 * copy the rest byte for byte. quote_conn_value is the reverse of parse's unquoting, so a nested
 * string can be masked and put back as one value.
 */
#include "libs/dbaccess/engine/connection_string.h"

#include <algorithm>

#include "platform/text/codepage.h"

namespace dbx {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

bool ends_with_nocase(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && plat::cp1251_equal_nocase(s.substr(s.size() - tail.size()), tail);
}

}  // namespace

std::optional<ConnectionString> ConnectionString::parse(std::string_view text) {
  ConnectionString out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t eq = text.find('=', i);
    const std::size_t semi = text.find(';', i);
    // The next ';' comes before the next '=', so this stretch holds no pair.
    if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
      // A stretch without '=' is allowed only when blank ("a=1;;b=2", a trailing ';').
      const std::size_t end = semi == std::string_view::npos ? text.size() : semi;
      if (!trim(text.substr(i, end - i)).empty()) return std::nullopt;
      i = end + 1;
      continue;
    }
    ConnKey k;
    k.key = std::string(trim(text.substr(i, eq - i)));
    std::size_t v = eq + 1;
    while (v < text.size() && is_blank(text[v])) ++v;
    k.value_begin = v;
    if (v < text.size() && (text[v] == '"' || text[v] == '\'')) {
      const char quote = text[v++];
      for (;;) {
        if (v >= text.size()) return std::nullopt;
        // A doubled quote adds one quote and goes on, a single one ends the value: 'it''s' reads
        // as it's. The other kind of quote is an ordinary character here.
        if (text[v] == quote) {
          if (v + 1 < text.size() && text[v + 1] == quote) {
            k.value += quote;
            v += 2;
            continue;
          }
          ++v;
          break;
        }
        k.value += text[v++];
      }
      // Taken after the closing quote and before the blanks, so that a replacement covers the
      // quotes too.
      k.value_end = v;
      while (v < text.size() && is_blank(text[v])) ++v;
      if (v < text.size() && text[v] != ';') return std::nullopt;
      i = v + 1;
    } else {
      const std::size_t end = text.find(';', v);
      const std::size_t stop = end == std::string_view::npos ? text.size() : end;
      const std::string_view value = trim(text.substr(v, stop - v));
      k.value = std::string(value);
      k.value_end = v + value.size();
      i = stop + 1;
    }
    if (k.key.empty()) return std::nullopt;
    out.keys_.push_back(std::move(k));
  }
  return out;
}

const std::string* ConnectionString::find(std::string_view key) const {
  // Searched from the back, so that the last of repeated keys wins. The pointer is into this
  // object and lives no longer than it.
  for (auto it = keys_.rbegin(); it != keys_.rend(); ++it)
    if (plat::cp1251_equal_nocase(it->key, key)) return &it->value;
  return nullptr;
}

std::string quote_conn_value(std::string_view value) {
  const bool plain = value.find(';') == std::string_view::npos &&
                     (value.empty() || (!is_blank(value.front()) && !is_blank(value.back()) && value.front() != '"' &&
                                        value.front() != '\''));
  if (plain) return std::string(value);
  std::string out = "\"";
  // For example a;"b becomes "a;""b", which parse reads back as a;"b.
  for (char c : value) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

std::string jet_connection(std::string_view path) {
  return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + quote_conn_value(path);
}

bool is_password_key(std::string_view key) {
  return plat::cp1251_equal_nocase(key, "Pwd") || ends_with_nocase(key, "Password");
}

std::string mask_passwords(std::string_view text) {
  const std::optional<ConnectionString> parsed = ConnectionString::parse(text);
  if (!parsed) {
    // Unparsable: keep the text only up to the first word that names a password.
    std::string lower(text);
    // Lowered byte for byte, so an offset found in the copy is valid in text as well.
    for (char& c : lower) c = static_cast<char>(plat::cp1251_to_lower(static_cast<unsigned char>(c)));
    std::size_t cut = std::min(lower.find("password"), lower.find("pwd"));
    if (cut == std::string::npos) return std::string(text);
    return std::string(text.substr(0, cut)) + "***";
  }
  std::string out;
  std::size_t copied = 0;
  for (const ConnKey& k : parsed->keys()) {
    if (k.value.empty()) continue;
    std::string masked = "***";
    if (!is_password_key(k.key)) {
      // A quoted value may be a connection string of its own, with its own password.
      if (k.value.find('=') == std::string::npos) continue;
      // The inner text is shorter than this one, as the key and '=' are gone, so the recursion
      // ends.
      const std::string inner = mask_passwords(k.value);
      if (inner == k.value) continue;
      masked = quote_conn_value(inner);
    }
    // For Password=abc;Mode=Read the value stands at 9 to 12: the first 9 characters are copied,
    // then the mask, and copying resumes at ';'.
    out.append(text.substr(copied, k.value_begin - copied));
    out += masked;
    copied = k.value_end;
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace dbx
