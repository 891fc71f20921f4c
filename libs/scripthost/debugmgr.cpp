/*
 * Keeps a registry of debug applications and the documents attached to each. Creating an
 * application does not register it; that takes a separate call, whose cookie is what removes it
 * later. Each list has its own mutex, and readers get a copy of shared pointers, so they can walk
 * it without the lock while entries come and go.
 */
#include "debugmgr.h"

#include <algorithm>

namespace scrimo {

void DebugApplication::attach(std::shared_ptr<DebugDocument> document) {
  std::lock_guard<std::mutex> hold(lock_);
  documents_.push_back(std::move(document));
}

void DebugApplication::detach(const std::shared_ptr<DebugDocument>& document) {
  std::lock_guard<std::mutex> hold(lock_);
  // Matches by pointer, not by content; a document that isn't attached changes nothing.
  std::erase(documents_, document);
}

std::vector<std::shared_ptr<DebugDocument>> DebugApplication::documents() const {
  std::lock_guard<std::mutex> hold(lock_);
  return documents_;
}

std::shared_ptr<DebugApplication> DebugManager::create_application(std::string name) {
  return std::make_shared<DebugApplication>(std::move(name));
}

std::uint32_t DebugManager::add_application(std::shared_ptr<DebugApplication> application) {
  std::lock_guard<std::mutex> hold(lock_);
  registered_.emplace_back(next_cookie_, std::move(application));
  // Still under the lock, so no two callers get the same cookie; the first is 1.
  return next_cookie_++;
}

void DebugManager::remove_application(std::uint32_t cookie) {
  std::lock_guard<std::mutex> hold(lock_);
  std::erase_if(registered_, [&](const auto& entry) { return entry.first == cookie; });
}

std::vector<std::shared_ptr<DebugApplication>> DebugManager::applications() const {
  std::lock_guard<std::mutex> hold(lock_);
  std::vector<std::shared_ptr<DebugApplication>> out;
  for (const auto& entry : registered_) out.push_back(entry.second);
  return out;
}

DebugManager& debug_manager() {
  static DebugManager manager;
  return manager;
}

}  // namespace scrimo
