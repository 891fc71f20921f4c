// The library's handles: tokens of one registry of live objects, never their
// addresses. Each call looks its handle up with the kind it expects; a freed
// object's token, or one of another kind, finds nothing.
#pragma once

#include <cstddef>

namespace repvex {

enum class Kind { Form, Report, ListView, ListItem, TreeView, TreeNode };

// A new token for a live object (never one given before).
void* reg_add(Kind kind, void* object);
// The object leaves; its token is dead from now on.
void reg_remove(void* token);
// The object of a live token of that kind, else null.
void* reg_find(void* token, Kind kind);
template <class T>
T* reg_get(void* token, Kind kind) {
  return static_cast<T*>(reg_find(token, kind));
}
// Live objects (tests: nothing is left behind).
std::size_t reg_live();

}  // namespace repvex
