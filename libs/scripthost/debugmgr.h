// The debug manager that the debugging host registers with: named debug
// applications, each with the read-only documents attached to it. A debugger
// of the suite finds running scripts here; the engines' own debugger
// (engines/debugger.h) does the stepping.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace scrimo {

struct DebugDocument {
  std::string short_name;
  std::string long_name;
  bool read_only = false;
};

class DebugApplication {
 public:
  explicit DebugApplication(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  void attach(std::shared_ptr<DebugDocument> document);
  void detach(const std::shared_ptr<DebugDocument>& document);
  std::vector<std::shared_ptr<DebugDocument>> documents() const;

 private:
  std::string name_;
  mutable std::mutex lock_;
  std::vector<std::shared_ptr<DebugDocument>> documents_;
};

class DebugManager {
 public:
  std::shared_ptr<DebugApplication> create_application(std::string name);
  std::uint32_t add_application(std::shared_ptr<DebugApplication> application);  // the cookie
  void remove_application(std::uint32_t cookie);
  std::vector<std::shared_ptr<DebugApplication>> applications() const;

 private:
  mutable std::mutex lock_;
  std::uint32_t next_cookie_ = 1;
  std::vector<std::pair<std::uint32_t, std::shared_ptr<DebugApplication>>> registered_;
};

// The process's debug manager; it is always there (a debugger is present).
DebugManager& debug_manager();

}  // namespace scrimo
