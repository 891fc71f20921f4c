// Runs a program for a test: an argument list, never a shell; standard output
// and error together.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace ordel_test {

struct ProgramRun {
  int status;          // the exit code, or -1 when it did not start or did not exit
  std::string output;  // standard output and error together
};

struct RunOptions {
  // Entries "NAME=value" that replace those of the same name in the test's own
  // environment, or, with clean_env, make up the whole environment.
  std::vector<std::string> env;
  bool clean_env = false;
  std::string folder;  // the current folder of the program; empty: the test's
  // What the program reads on standard input; it ends there (never the test's own input).
  std::string input;
};

// The same; with kill_when_exists set, standard input stays open after the
// input and the program is killed with SIGKILL as soon as that file exists and
// is not empty (or after 60 seconds).
inline ProgramRun run_program_until(const std::string& program, const std::vector<std::string>& args,
                                    const RunOptions& options, const std::string& kill_when_exists) {
  std::vector<std::string> env_text;
  if (!options.clean_env) {
    for (char** e = environ; *e; ++e) {
      const std::string entry(*e);
      bool replaced = false;
      for (const std::string& x : options.env)
        if (entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0) replaced = true;
      if (!replaced) env_text.push_back(entry);
    }
  }
  env_text.insert(env_text.end(), options.env.begin(), options.env.end());
  std::vector<char*> env;
  for (std::string& s : env_text) env.push_back(s.data());
  env.push_back(nullptr);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  int fds[2];
  if (pipe(fds) != 0) return {-1, "no pipe"};
  int in[2];
  if (pipe(in) != 0) {
    close(fds[0]);
    close(fds[1]);
    return {-1, "no pipe"};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_addclose(&actions, in[1]);
  if (!options.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  close(in[0]);
  // A program that stops reading early must not end the test with SIGPIPE.
  const auto previous = signal(SIGPIPE, SIG_IGN);
  for (std::size_t at = 0; spawned == 0 && at < options.input.size();) {
    const ssize_t n = write(in[1], options.input.data() + at, options.input.size() - at);
    if (n <= 0) break;
    at += static_cast<std::size_t>(n);
  }
  if (spawned == 0 && !kill_when_exists.empty()) {
    struct stat seen {};
    for (int tries = 0; tries < 6000 && (stat(kill_when_exists.c_str(), &seen) != 0 || seen.st_size == 0); ++tries) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        close(in[1]);
        signal(SIGPIPE, previous);
        close(fds[0]);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, "ended before it was killed"};
      }
      usleep(10000);
    }
    kill(pid, SIGKILL);
  }
  close(in[1]);
  signal(SIGPIPE, previous);
  std::string output;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) output.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  if (spawned != 0) return {-1, "cannot start " + program};
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

inline ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                              const RunOptions& options) {
  return run_program_until(program, args, options, {});
}

inline ProgramRun run_program(const std::string& program, const std::vector<std::string>& args = {}) {
  return run_program(program, args, RunOptions{});
}

// A program of PATH by name (as a shell would find it); empty when none is there.
inline std::string find_on_path(const std::string& name) {
  std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin");
  for (std::string dir; std::getline(path, dir, ':');)
    if (std::filesystem::exists(dir + "/" + name)) return dir + "/" + name;
  return {};
}

}  // namespace ordel_test
