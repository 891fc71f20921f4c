// What the body reader's own files share.
#pragma once

#include <cstdint>
#include <string>

#include "geom/kernel/geo_progress.h"

// A progress level that closes with its scope.
class SceneProgress {
 public:
  SceneProgress(const char* title, std::int32_t total) {
    if (geo_progress.begin) level_ = geo_progress.begin(title, total, nullptr);
  }
  ~SceneProgress() {
    if (geo_progress.end && level_ >= 0) geo_progress.end(level_, 0);
  }
  void step(std::int32_t value) {
    if (geo_progress.step && level_ >= 0) geo_progress.step(level_, value);
  }
  SceneProgress(const SceneProgress&) = delete;
  SceneProgress& operator=(const SceneProgress&) = delete;

 private:
  int level_ = -1;
};

// Loads the members of every external block definition this load added.
// 0 when the user cancelled the new-location question.
int scene_load_externals();
// After a load that succeeded: the pool shapes it added give up the
// reference they were made with, so the objects' references alone hold them.
void scene_pool_release_load_refs(std::int32_t base);
// Whether a file can be opened for reading.
int scene_file_readable(const char* path);
// Whether the path names something that is no regular file (a folder, a FIFO, a device).
int scene_file_not_regular(const char* path);
// The file's canonical path; empty when it has none.
std::string scene_file_canonical(const char* path);
// The canonical paths of the files being loaded (the cycle check of
// external definitions).
void scene_load_chain_push(const char* path);
void scene_load_chain_pop();
