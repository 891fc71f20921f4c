// What the binders of the suite's libraries share: the version rule and the
// look-up of an export by name, a missing one written to the journal.
#pragma once

#include <cstdint>

#include "platform/libraries/dynlib.h"

// Whether the library's DllGetVersion reports major and at least min_minor
// (unsigned); a library without the export is of the wrong version.
bool lib_version_ok(const plat::DynLib& lib, std::uint32_t major, std::uint32_t min_minor);

// The export's address into slot; a missing one is written to the journal
// with the library's file and the export's name when required. Whether found.
bool lib_resolve(const plat::DynLib& lib, const char* name, void*& slot, bool required);
template <typename F>
bool lib_resolve_as(const plat::DynLib& lib, const char* name, F& slot, bool required) {
  void* address = nullptr;
  const bool found = lib_resolve(lib, name, address, required);
  slot = reinterpret_cast<F>(address);
  return found;
}

// Shows a language text in a box with an OK button (the version boxes).
void lib_version_box(int text_id);
