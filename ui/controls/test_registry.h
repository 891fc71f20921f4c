// Which file serves a class: a reader of the registry file's values for the
// start-up check of the suite's class registrations. Texts are Windows-1251.
#pragma once

#include <cstdint>
#include <string>

#include "platform/settings/registry.h"

class CTestRegistry {
 public:
  explicit CTestRegistry(plat::RegRoot root) : root_(root) {}
  // The previous root.
  plat::RegRoot set_root(plat::RegRoot root);
  // The value (the default one for an empty name) read into the reader's
  // buffer with its type; 0 when the key or value is missing (the buffer is
  // emptied then).
  int read_value(const std::string& key, const std::string& name);
  const std::string& data() const { return data_; }
  std::uint32_t type() const { return type_; }
  // 1 with the text when the value is a text (REG_SZ, REG_EXPAND_SZ, REG_LINK).
  int read_text(const std::string& key, const std::string& name, std::string& out);
  // 1 with the class id text of "<ProgID>\CLSID"; out stays as it was otherwise.
  int progid_to_clsid_text(const std::string& progid, std::string& out);
  // The library of "CLSID\{id}\InprocServer32" under the classes root (the
  // id with or without its braces); empty when missing.
  std::string& clsid_server_path(std::string& out, const std::string& clsid);

 private:
  plat::RegRoot root_;
  std::string data_;
  std::uint32_t type_ = plat::REG_NONE;
};
