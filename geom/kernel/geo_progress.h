// The progress display and the user break as geometry code calls them. The
// core's progress indicator fills the table at start-up; until it does,
// progress shows nothing and the break answers 0. Tests raise the break by
// filling user_break.
#pragma once

#include <cstdint>

struct GEO_PROGRESS {
  // Opens a level (title, total, sizing text or null): its number, 6 when none is free.
  int (*begin)(const char* title, std::int32_t total, const char* sizing);
  void (*step)(int level, std::int32_t value);
  void (*end)(int level, std::int32_t value);
  // 1 when the user asked for a break.
  int (*user_break)();
};
extern GEO_PROGRESS geo_progress;

inline int geo_user_break() { return geo_progress.user_break ? geo_progress.user_break() : 0; }

// A level over a count of work that may pass 32 bits: it opens with the
// title text of the id, moves on every hundredth of the total (every unit
// below 100) and closes when it goes out of scope.
class GeoProgressRun {
 public:
  GeoProgressRun(int title_id, std::int64_t total);
  // The same with a title already loaded (a field of a text, say).
  GeoProgressRun(const char* title, std::int64_t total);
  ~GeoProgressRun();
  GeoProgressRun(const GeoProgressRun&) = delete;
  GeoProgressRun& operator=(const GeoProgressRun&) = delete;
  // One more unit done.
  void advance() {
    if (++done_ >= next_) report();
  }
  // Units done at once.
  void advance_by(std::int64_t units) {
    done_ += units;
    if (done_ >= next_) report();
  }

 private:
  void report();
  int level_ = -1;
  std::int64_t total_;
  std::int64_t every_;
  std::int64_t done_ = 0;
  std::int64_t next_;
};
