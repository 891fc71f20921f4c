// A character device for a test to write into: one of the test's own in its
// folder (the number of one of the system's memory devices: 3 null, 7 full)
// where the machine lets it make one; else the system's own, which a user who
// may not make devices cannot replace either. Empty when neither is safe to
// use (root on a folder that refuses devices): the test skips that part.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>

namespace ordel_test {

inline std::string memory_device(const std::string& folder, const std::string& name, unsigned minor) {
  const std::string own = folder + name;
  if (mknod(own.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0) {
    const int fd = open(own.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      close(fd);
      return own;
    }
    unlink(own.c_str());
    return {};
  }
  return geteuid() != 0 ? "/dev/" + name : std::string();
}

}  // namespace ordel_test
