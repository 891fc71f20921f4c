/*
 * Numbers windows through two maps that mirror each other, handle to number and number to handle.
 * Both change together under one mutex, so a lookup in either direction agrees with the other.
 */
#include "platform/ui/window_ids.h"

#include <map>
#include <mutex>

namespace plat {

namespace {

struct WindowIds {
  std::mutex lock;
  std::map<WindowHandle, std::int32_t> ids;
  std::map<std::int32_t, WindowHandle> windows;
  std::int32_t next = 0x10000;  // away from small numbers a caller might pass by mistake
};

WindowIds& table() {
  static WindowIds t;
  return t;
}

}  // namespace

std::int32_t window_id(WindowHandle window) {
  if (window == nullptr) return 0;
  WindowIds& t = table();
  std::lock_guard<std::mutex> hold(t.lock);
  if (const auto it = t.ids.find(window); it != t.ids.end()) return it->second;
  // The counter wraps from INT32_MAX to 0x10000, so it never passes through 0 or a negative
  // number; the loop below then skips numbers still held, so no two remembered windows share one.
  const auto advance = [&t] { t.next = t.next == INT32_MAX ? 0x10000 : t.next + 1; };
  while (t.windows.count(t.next) != 0) advance();
  const std::int32_t id = t.next;
  advance();
  t.ids.emplace(window, id);
  t.windows.emplace(id, window);
  return id;
}

WindowHandle window_of_id(std::int32_t id) {
  WindowIds& t = table();
  std::lock_guard<std::mutex> hold(t.lock);
  const auto it = t.windows.find(id);
  return it == t.windows.end() ? nullptr : it->second;
}

void forget_window_id(WindowHandle window) {
  WindowIds& t = table();
  std::lock_guard<std::mutex> hold(t.lock);
  const auto it = t.ids.find(window);
  if (it == t.ids.end()) return;
  t.windows.erase(it->second);
  t.ids.erase(it);
}

}  // namespace plat
