/*
 * Reads registry values below a current root and follows a class from its ProgID to its id and on
 * to its library file. read_value does the lookup and leaves bytes and type in the object, and
 * read_text on top of it lets only text types through. The root is shared state:
 * progid_to_clsid_text uses whichever is set, while clsid_server_path switches to the classes root
 * and leaves it there for later calls.
 */
#include "ui/controls/test_registry.h"

namespace {

constexpr std::uint32_t kRegLinkType = 6;

std::string blanks_trimmed(std::string text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

}  // namespace

plat::RegRoot CTestRegistry::set_root(plat::RegRoot root) {
  const plat::RegRoot previous = root_;
  root_ = root;
  return previous;
}

int CTestRegistry::read_value(const std::string& key, const std::string& name) {
  plat::RegValue value;
  data_.clear();
  type_ = plat::REG_NONE;
  if (plat::registry().query(root_, key, name, &value) != plat::RegStatus::ok) return 0;
  data_ = std::move(value.data);
  type_ = value.type;
  return 1;
}

int CTestRegistry::read_text(const std::string& key, const std::string& name, std::string& out) {
  if (!read_value(key, name)) return 0;
  // A value of another type gives 0 and leaves out alone, but its bytes and type can still be read
  // through data() and type().
  if (type_ != plat::REG_SZ && type_ != plat::REG_EXPAND_SZ && type_ != kRegLinkType) return 0;
  out = data_;
  return 1;
}

int CTestRegistry::progid_to_clsid_text(const std::string& progid, std::string& out) {
  std::string text;
  if (!read_text(progid + "\\CLSID", "", text)) return 0;
  out = text;
  return 1;
}

std::string& CTestRegistry::clsid_server_path(std::string& out, const std::string& clsid) {
  set_root(plat::RegRoot::classes_root);
  std::string id = clsid;
  // Braces become blanks, which are then trimmed, and the key gets its own pair: "{12AB}" turns
  // into " 12AB " and then "12AB", the same as an id given without braces.
  if (!id.empty() && id.front() == '{') id.front() = ' ';
  if (!id.empty() && id.back() == '}') id.back() = ' ';
  out.clear();
  read_text("CLSID\\{" + blanks_trimmed(id) + "}\\InprocServer32", "", out);
  return out;
}
