// Another process that holds a file open exclusively (no sharing), as a second
// program of the suite would.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "core/files/fileio.h"

namespace test_files {

class ExclusiveHolder {
 public:
  // Holds the file until release(), or for hold_ms milliseconds when that is not negative.
  explicit ExclusiveHolder(const std::string& name, int hold_ms = -1) {
    if (pipe(ready_) != 0 || pipe(release_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready_[0]);
      close(release_[1]);
      const int fd = file_open_raw(name.c_str(), FILE_MODE_RW, 0, 0);
      const char c = fd != FILE_INVALID ? 'y' : 'n';
      (void)!write(ready_[1], &c, 1);
      if (hold_ms >= 0) {
        usleep(static_cast<useconds_t>(hold_ms) * 1000);
      } else {
        char x;
        (void)!read(release_[0], &x, 1);
      }
      _exit(0);
    }
    close(ready_[1]);
    close(release_[0]);
    char c = 'n';
    holding_ = read(ready_[0], &c, 1) == 1 && c == 'y';
  }
  ExclusiveHolder(const ExclusiveHolder&) = delete;
  ExclusiveHolder& operator=(const ExclusiveHolder&) = delete;
  ~ExclusiveHolder() { release(); }

  bool holding() const { return holding_; }
  void release() {
    if (pid_ <= 0) return;
    close(release_[1]);
    waitpid(pid_, nullptr, 0);
    close(ready_[0]);
    pid_ = -1;
  }

 private:
  int ready_[2] = {-1, -1};
  int release_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool holding_ = false;
};

}  // namespace test_files
