// The registry: values under key paths such as "Software\Vorn\Ordel\6.4" below
// three roots, kept in one UTF-8 text file that several programs of the suite
// share. Key paths, value names and texts are Windows-1251; the file's path is UTF-8.
//
// Key paths are split at '\'; the empty path is the root itself. Names are
// compared without regard to case (Windows-1251 letters included) and keep the
// case they were first created with. A key name may not be empty, be longer than
// 255 characters, contain '\', control characters or the unassigned byte 0x98;
// a path may not be deeper than 512 keys. A key's default value has the empty name.
//
// Subkeys and values are listed in order of creation.
//
// Every change re-reads the file under an exclusive lock on "<file>.lock" beside
// it, applies itself and replaces the file atomically, so concurrent writers
// never lose each other's changes. Reads re-read the file when it has changed.
// Lines of the file that cannot be understood are skipped, and so are the
// sections of keys whose paths break the rules above; hand-made comments in it
// are not kept when a program rewrites it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

enum class RegRoot : std::uint8_t { classes_root, current_user, local_machine };

// Value types, with their Windows numbers; any other number is kept as raw bytes.
constexpr std::uint32_t REG_NONE = 0;
constexpr std::uint32_t REG_SZ = 1;
constexpr std::uint32_t REG_EXPAND_SZ = 2;
constexpr std::uint32_t REG_BINARY = 3;
constexpr std::uint32_t REG_DWORD = 4;
constexpr std::uint32_t REG_MULTI_SZ = 7;
constexpr std::uint32_t REG_QWORD = 11;

// A value's type and bytes. The bytes of each type:
//   REG_SZ, REG_EXPAND_SZ  the text, without a terminating NUL (not expanded)
//   REG_DWORD, REG_QWORD   4 or 8 bytes, little-endian
//   REG_MULTI_SZ           each text followed by a NUL ("a\0b\0"); no texts: empty
//   others                 the bytes as they are
struct RegValue {
  std::uint32_t type = REG_NONE;
  std::string data;
  bool operator==(const RegValue&) const = default;
};

RegValue reg_sz(std::string_view text);
RegValue reg_expand_sz(std::string_view text);
RegValue reg_binary(std::string_view bytes);
RegValue reg_dword(std::uint32_t number);
RegValue reg_qword(std::uint64_t number);
RegValue reg_multi_sz(const std::vector<std::string>& texts);
// The texts of REG_MULTI_SZ bytes (a last text without its NUL counts too).
std::vector<std::string> reg_multi_sz_texts(std::string_view data);

enum class RegStatus {
  ok,
  no_key,     // the key does not exist
  no_value,   // the key exists, the value does not
  bad_name,   // the key path is not valid (or names a root where a key is needed)
  io_error,   // the file or its lock could not be read or written; errno says why
};

class Registry {
 public:
  // `file` empty: user_config_folder() + "registry.reg", looked up on first use.
  explicit Registry(std::string file);
  ~Registry();
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  std::string file() const;
  // Points this registry at another file (empty: the default one).
  void set_file(std::string file);

  // A value with its type; `out` may be null to just test for it.
  RegStatus query(RegRoot root, std::string_view key, std::string_view name, RegValue* out = nullptr) const;
  // A REG_DWORD value, or `fallback` when it is missing or of another type.
  std::uint32_t read_dword(RegRoot root, std::string_view key, std::string_view name, std::uint32_t fallback) const;
  // A REG_SZ or REG_EXPAND_SZ value's text; nothing when missing or of another type.
  std::optional<std::string> read_string(RegRoot root, std::string_view key, std::string_view name) const;
  bool key_exists(RegRoot root, std::string_view key) const;
  // Names of the subkeys, and the values with their names; empty when the key is missing.
  std::vector<std::string> subkeys(RegRoot root, std::string_view key) const;
  std::vector<std::pair<std::string, RegValue>> values(RegRoot root, std::string_view key) const;

  // Changes; each creates the keys of the path that are missing. ok, bad_name or io_error.
  RegStatus create_key(RegRoot root, std::string_view key);
  RegStatus write(RegRoot root, std::string_view key, std::string_view name, const RegValue& value);
  RegStatus write_string(RegRoot root, std::string_view key, std::string_view name, std::string_view text);
  RegStatus write_dword(RegRoot root, std::string_view key, std::string_view name, std::uint32_t number);
  // no_key / no_value when there was nothing to delete. A key goes with all its subkeys.
  RegStatus delete_value(RegRoot root, std::string_view key, std::string_view name);
  RegStatus delete_key(RegRoot root, std::string_view key);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The process-wide registry, in the default file unless set_registry_file()
// named another one (an empty path goes back to the default).
Registry& registry();
void set_registry_file(const std::string& file);

}  // namespace plat
