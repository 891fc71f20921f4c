// A slot, or a whole table of hooks, changed for the length of one scope and
// put back as it was when the scope ends. Scopes nest: each puts back what it
// found, so the innermost one ends first and the outer one's value returns.
// The only way program code lends a process-wide table to one call.
#pragma once

#include <utility>

template <class T>
class SeamOverride {
 public:
  SeamOverride(T& slot, T value) : slot_(slot), kept_(std::move(slot)) { slot_ = std::move(value); }
  ~SeamOverride() { slot_ = std::move(kept_); }
  SeamOverride(const SeamOverride&) = delete;
  SeamOverride& operator=(const SeamOverride&) = delete;

 private:
  T& slot_;
  T kept_;
};
