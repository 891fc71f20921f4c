/*
 * Checks the path and file helpers of plat against a real file system: splitting names in both
 * separator styles, finding files under another spelling, creating folders, reading whole files
 * and replacing them atomically. The fixture gives a test its own temporary folder, where it
 * builds the files, links and FIFOs it needs and can then count what a call left behind. Refusals
 * are judged by errno as well as by the result, so errno is set to zero before many of the calls.
 * The program folder and the XDG variables belong to the whole process, and the tests that set
 * them clear them again.
 */
#include "platform/files/paths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "platform/libraries/boundary.h"
#include "testing/device_node.h"
#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class PathsTest : public ::testing::Test {
 protected:
  // Ends with a separator, so the tests append names to it directly.
  std::string dir() const { return tmp_.str(); }
  ordel_test::TempFolder tmp_{"paths_test"};
  // Initialised from tmp_, so it has to stay declared after it: members are set up in the order of
  // their declaration.
  const fs::path dir_ = tmp_.path();
};

TEST(Paths, SplittingAcceptsBothSeparators) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
    const char* ext;
    const char* stem;
  } cases[] = {
      {"C:\\Work\\Plan.j7", "C:\\Work\\", "Plan.j7", ".j7", "C:\\Work\\Plan"},
      {"/home/u/.local/bin/Ordel", "/home/u/.local/bin/", "Ordel", "", "/home/u/.local/bin/Ordel"},
      {"a/b\\c.tar.gz", "a/b\\", "c.tar.gz", ".gz", "a/b\\c.tar"},
      {"plain", "", "plain", "", "plain"},
  };
  // The folder runs up to and including the last separator of either kind, so "a/b\\c.tar.gz"
  // splits at the backslash. The extension begins at the last dot of the name alone: ".gz" there,
  // and nothing for Ordel, although its folder .local has a dot.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(plat::path_folder(c.path), c.folder);
    EXPECT_EQ(plat::path_file_name(c.path), c.name);
    EXPECT_EQ(plat::path_extension(c.path), c.ext);
    EXPECT_EQ(plat::path_without_extension(c.path), c.stem);
  }
  // The drive letter goes and the backslashes turn, which leaves an absolute path.
  EXPECT_EQ(plat::path_to_native("D:\\Work\\x.bmp"), "/Work/x.bmp");
  // A join leaves one separator where both sides bring one, and adds a slash where neither does.
  EXPECT_EQ(plat::path_join("a\\", "\\b"), "a\\b");
  EXPECT_EQ(plat::path_join("a", "b"), "a/b");
  EXPECT_EQ(plat::path_with_trailing_separator("x"), "x/");
}

TEST(Paths, ProgramFolderOverride) {
  // Taken before any override, to compare with once the override is gone.
  const std::string real = plat::program_folder();
  EXPECT_EQ(real.back(), '/');
  plat::set_program_folder("/opt/suite");
  EXPECT_EQ(plat::program_folder(), "/opt/suite/");
  // An empty name takes the override away. Without this step the later tests in the process would
  // still see /opt/suite.
  plat::set_program_folder("");
  EXPECT_EQ(plat::program_folder(), real);
  EXPECT_FALSE(plat::program_file().empty());
}

TEST_F(PathsTest, UserFoldersFollowXdgAndAreCreated) {
  setenv("XDG_STATE_HOME", dir().c_str(), 1);
  // This value has no slash at its end while the state folder above has one; both have to give a
  // single separator before Vorn.
  setenv("XDG_CONFIG_HOME", (dir() + "cfg").c_str(), 1);
  EXPECT_EQ(plat::user_state_folder("Ordel"), dir() + "Vorn/Ordel/");
  EXPECT_TRUE(plat::folder_exists(dir() + "Vorn/Ordel"));
  EXPECT_EQ(plat::user_config_folder(), dir() + "cfg/Vorn/");
  // Left set, the variables would lead later tests in this process into this test's folder.
  unsetenv("XDG_STATE_HOME");
  unsetenv("XDG_CONFIG_HOME");
}

TEST_F(PathsTest, FindFileFallsBackToCaseInsensitiveName) {
  std::ofstream(dir() + "Upgrade.MDB") << "x";
  EXPECT_EQ(plat::find_file_nocase(dir(), "Upgrade.MDB"), dir() + "Upgrade.MDB");
  // The result carries the name as it is on disk, not as it was asked for.
  EXPECT_EQ(plat::find_file_nocase(dir(), "upgrade.mdb"), dir() + "Upgrade.MDB");
  EXPECT_FALSE(plat::find_file_nocase(dir(), "other.mdb"));
}

TEST_F(PathsTest, DataFilesAreFoundByStoredNames) {
  // A u8 literal is made of char8_t, which std::string does not take, so its bytes are read as
  // plain char.
  const auto utf8 = [](const char8_t* s) { return std::string(reinterpret_cast<const char*>(s)); };
  const std::string folder = utf8(u8"Профили"), file = utf8(u8"Сечение.J7");
  fs::create_directories(dir_ / folder / "Sub");
  const std::string found = dir() + folder + "/Sub/" + file;
  std::ofstream(found) << "x";
  fs::create_directories(dir_ / "Plain.j7");  // a folder is no data file
  // The accepted names differ from the disk only in letter case, Cyrillic included, and in the
  // separators. Refused are an empty part ("//"), a step through "..", a leading slash, a drive
  // letter, a separator at the end, a folder and the empty name.
  struct Case {
    std::string stored;
    bool ok;
  } const cases[] = {
      {folder + "\\Sub\\" + file, true},
      {utf8(u8"профили/sub/сечение.j7"), true},
      {utf8(u8"ПРОФИЛИ\\SUB/СЕЧЕНИЕ.j7"), true},
      {utf8(u8"профили//sub/сечение.j7"), false},
      {utf8(u8"профили/../профили/sub/сечение.j7"), false},
      {"/" + folder + "/Sub/" + file, false},
      {"C:\\" + folder + "\\Sub\\" + file, false},
      {utf8(u8"профили/sub/"), false},
      {"Plain.j7", false},
      {"", false},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> got = plat::find_data_file(dir(), c.stored);
    EXPECT_EQ(got.has_value(), c.ok) << c.stored;
    if (c.ok && got) {
      // Compares the files themselves, not the spelling of the path, which the test leaves open.
      EXPECT_TRUE(fs::equivalent(*got, found)) << *got;
    }
  }
}

TEST_F(PathsTest, AtomicWriteReplacesOrKeepsTheOldFile) {
  const std::string file = dir() + "settings.acf";
  ASSERT_TRUE(plat::write_file_atomic(file, "first"));
  // A mode that a newly created file would not normally get, so the check below shows that the
  // replacement took it over from the old file.
  chmod(file.c_str(), 0600);
  // The length is given because the text holds a zero byte: without it the string would end after
  // "sec", 3 bytes instead of 7.
  ASSERT_TRUE(plat::write_file_atomic(file, std::string("sec\0ond", 7)));
  EXPECT_EQ(plat::read_file(file), std::string("sec\0ond", 7));
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A folder that cannot be written: the old file stays, no temporary is left.
  if (geteuid() != 0) {
    // Mode 0500 lets the folder be listed and entered but no entry be made in it. Root is not held
    // back by modes, so the step is left out there.
    chmod(dir().c_str(), 0500);
    EXPECT_FALSE(plat::write_file_atomic(file, "lost"));
    // The write permission has to be back before the steps below and before the folder can be
    // emptied.
    chmod(dir().c_str(), 0700);
    EXPECT_EQ(plat::read_file(file), std::string("sec\0ond", 7));
  }
  // A missing parent folder is an error; the write does not create it.
  EXPECT_FALSE(plat::write_file_atomic(dir() + "missing/x", "y"));
  // The one entry is settings.acf; a temporary left by either failed write would make it two.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
  EXPECT_FALSE(plat::read_file(dir() + "missing/x"));

  // A write that fails mid-way (the disk full) leaves the old file and no temporary.
  plat::fault_arm("file.write", E_FAIL);
  // The fault armed above makes the write fail after the file work has begun, and it is reported
  // as ENOSPC.
  EXPECT_FALSE(plat::write_file_atomic(file, std::string(100000, 'x')));
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(plat::read_file(file), std::string("sec\0ond", 7));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// Uses lstat, which looks at a link itself instead of what it points to; with stat no path would
// ever be S_IFLNK. A missing path gives false.
bool is_kind(const std::string& path, mode_t kind) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

TEST_F(PathsTest, AtomicWriteFollowsLinksAndRefusesFifosAndFolders) {
  const std::string target = dir() + "target.txt";
  ASSERT_TRUE(plat::write_file_atomic(target, "old"));
  chmod(target.c_str(), 0600);
  // A relative target counts from the folder of the link, not from the working directory. link2
  // below has an absolute one, so the chain covers both kinds.
  ASSERT_EQ(symlink("target.txt", (dir() + "link").c_str()), 0);
  ASSERT_EQ(symlink((dir() + "link").c_str(), (dir() + "link2").c_str()), 0);
  ASSERT_EQ(symlink("made.txt", (dir() + "dangling").c_str()), 0);
  // A link to itself, which can never be resolved.
  ASSERT_EQ(symlink("loop", (dir() + "loop").c_str()), 0);
  ASSERT_EQ(mkfifo((dir() + "heard").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((dir() + "unheard").c_str(), 0600), 0);
  ASSERT_TRUE(plat::make_folders(dir() + "folder"));
  // Without O_NONBLOCK this open would wait for a writer, and none ever comes.
  const int reader = open((dir() + "heard").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);

  // Through a chain of links to the file, which keeps its mode; a link naming nothing makes no file.
  EXPECT_TRUE(plat::write_file_atomic(dir() + "link2", "through"));
  EXPECT_EQ(plat::read_file(target), "through");
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Cleared so that a value left by an earlier call cannot pass for the expected one.
  errno = 0;
  EXPECT_FALSE(plat::write_file_atomic(dir() + "dangling", "made"));
  EXPECT_EQ(errno, ENOENT);
  errno = 0;
  EXPECT_FALSE(plat::write_file_atomic(dir() + "loop", "never"));
  EXPECT_EQ(errno, ELOOP);

  // A FIFO, read or not, and a folder are refused before anything is opened:
  // the reader gets nothing.
  const struct {
    const char* name;
    int err;
  } refused[] = {{"heard", ENODEV}, {"unheard", ENODEV}, {"folder", EISDIR}};
  for (const auto& c : refused) {
    errno = 0;
    EXPECT_FALSE(plat::write_file_atomic(dir() + c.name, "refused")) << c.name;
    EXPECT_EQ(errno, c.err) << c.name;
  }
  char got[32] = {};
  // Zero is the end of file of a FIFO without a writer; bytes written to it would give a positive
  // count.
  EXPECT_EQ(read(reader, got, sizeof got), 0);  // no writer came
  close(reader);

  for (const char* link : {"link", "link2", "dangling"}) EXPECT_TRUE(is_kind(dir() + link, S_IFLNK)) << link;
  for (const char* fifo : {"heard", "unheard"}) EXPECT_TRUE(is_kind(dir() + fifo, S_IFIFO)) << fifo;
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
  EXPECT_TRUE(is_kind(dir() + "folder", S_IFDIR));
  // The full list shows two things at once: no made.txt came from the dangling link, and no
  // temporary stayed behind.
  EXPECT_EQ(names, (std::set<std::string>{"target.txt", "link", "link2", "dangling", "loop", "heard", "unheard",
                                          "folder"}));

  // Replacing the name: the link gives way, its file stays as it was.
  EXPECT_TRUE(plat::write_file_atomic(dir() + "link", "instead", plat::WriteTarget::replace_name));
  EXPECT_TRUE(is_kind(dir() + "link", S_IFREG));
  EXPECT_EQ(plat::read_file(target), "through");
}

// A writer that needs a file of its own takes a new name, a regular file or a
// link chain ending at one; anything else is refused by name and cause, looked
// at without opening (a FIFO nobody reads would wait).
TEST_F(PathsTest, WriteTargetsRefusedByWhatLiesThere) {
  ASSERT_TRUE(plat::write_file_atomic(dir() + "file", "old"));
  ASSERT_EQ(symlink("file", (dir() + "link").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (dir() + "dangling").c_str()), 0);
  ASSERT_EQ(symlink("loop", (dir() + "loop").c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", (dir() + "null").c_str()), 0);
  ASSERT_EQ(mkfifo((dir() + "pipe").c_str(), 0600), 0);
  ASSERT_TRUE(plat::make_folders(dir() + "folder"));
  // The refusal is an errno value, 0 where a write may go ahead; the cause is a piece of the
  // message to look for. "missing/new" counts as a new name here, though a write into a missing
  // folder fails later.
  const struct {
    const char* name;
    int refusal;
    const char* cause;
  } cases[] = {
      {"new", 0, ""},
      {"file", 0, ""},
      {"link", 0, ""},
      {"dangling", ENOENT, "несуществующему файлу"},
      {"loop", ELOOP, "не кончается"},
      {"null", ENODEV, "устройство"},
      {"pipe", ENODEV, "канал (FIFO)"},
      {"folder", EISDIR, "папка"},
      {"missing/new", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir() + c.name;
    EXPECT_EQ(plat::write_target_refusal(path), c.refusal);
    if (!c.refusal) continue;
    // The first argument is the name to show, the second the path that is looked at to tell, say,
    // a device from a FIFO, which share ENODEV.
    const std::string text = plat::write_failure_text(c.name, path, c.refusal);
    EXPECT_NE(text.find(std::string("«") + c.name + "»"), std::string::npos) << text;
    EXPECT_NE(text.find(c.cause), std::string::npos) << text;
  }
  // The check must not have created the target of the dangling link.
  EXPECT_FALSE(fs::exists(dir() + "nowhere"));
  // Nothing at this path stands in the way, so the message comes from the error code alone.
  EXPECT_NE(plat::write_failure_text("x", dir() + "new", ENOSPC).find("нет места"), std::string::npos);
}

// A device, reached by its own name or through a link, is refused: nothing
// goes into it and it stays what it was.
TEST_F(PathsTest, AtomicWriteRefusesADevice) {
  ASSERT_EQ(symlink("/dev/null", (dir() + "null").c_str()), 0);
  std::vector<std::string> devices = {dir() + "null"};
  // An empty result means there is no such node to test with; then only the link to /dev/null is
  // tried.
  const std::string full_device = ordel_test::memory_device(dir(), "full", 7);
  if (!full_device.empty()) devices.push_back(full_device);
  for (const std::string& device : devices) {
    errno = 0;
    EXPECT_FALSE(plat::write_file_atomic(device, "lost")) << device;
    EXPECT_EQ(errno, ENODEV) << device;
  }
  // The link and the device behind it are checked apart: neither was replaced by a regular file.
  EXPECT_TRUE(is_kind(dir() + "null", S_IFLNK));
  EXPECT_TRUE(is_kind("/dev/null", S_IFCHR));
  if (!full_device.empty()) {
    EXPECT_TRUE(is_kind(full_device, S_IFCHR));
  }
}

// A FIFO with a reader waiting is refused at once: the reader gets nothing
// and no SIGPIPE is raised.
TEST_F(PathsTest, AtomicWriteRefusesAFifoWithAWaitingReader) {
  const std::string fifo = dir() + "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Read and write: the FIFO has a writer, so the reader would wait for data.
  const int reader = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  errno = 0;
  // 1 << 20 is 1048576 bytes, far more than a FIFO holds by default on Linux, so a writer that did
  // open it could not finish unnoticed.
  EXPECT_FALSE(plat::write_file_atomic(fifo, std::string(1 << 20, 'p')));
  EXPECT_EQ(errno, ENODEV);
  char c;
  // The descriptor is itself a writer, so an empty FIFO gives -1 here and not the 0 of an end of
  // file.
  EXPECT_EQ(read(reader, &c, 1), -1);
  close(reader);
  // Shows a SIGPIPE that was raised while blocked; an unblocked one would by default have ended
  // the process.
  sigset_t pending;
  sigpending(&pending);
  EXPECT_FALSE(sigismember(&pending, SIGPIPE));
}

// Only regular files are read, whole and within the limit; a FIFO is never
// opened for reading (that would wait for a writer).
TEST_F(PathsTest, ReadFileTakesOnlyRegularFilesWithinTheLimit) {
  const std::string file = dir() + "ten.txt";
  ASSERT_TRUE(plat::write_file_atomic(file, "0123456789"));
  ASSERT_EQ(mkfifo((dir() + "fifo").c_str(), 0600), 0);
  // The limit is inclusive: ten bytes pass with 10 and fail with 9. The two FIFO-like refusals and
  // the folder share one reason and differ in errno. An err of 0 means errno is not looked at.
  struct Case {
    std::string path;
    std::uint64_t limit;
    plat::ReadFailure why;
    int err;
  } cases[] = {
      {file, 10, plat::ReadFailure::none, 0},
      {file, 9, plat::ReadFailure::too_large, EFBIG},
      {dir() + "fifo", UINT64_MAX, plat::ReadFailure::not_regular, EINVAL},
      {dir(), UINT64_MAX, plat::ReadFailure::not_regular, EISDIR},
      {"/dev/zero", UINT64_MAX, plat::ReadFailure::not_regular, EINVAL},
      {dir() + "none", UINT64_MAX, plat::ReadFailure::system, ENOENT},
  };
  for (const Case& c : cases) {
    // Starts as a failure, so a successful read has to set it to none itself.
    plat::ReadFailure why = plat::ReadFailure::system;
    errno = 0;
    const std::optional<std::string> text = plat::read_file(c.path, c.limit, &why);
    EXPECT_EQ(why, c.why) << c.path;
    EXPECT_EQ(text.has_value(), c.why == plat::ReadFailure::none) << c.path;
    if (c.err) {
      EXPECT_EQ(errno, c.err) << c.path;
    }
  }
}

TEST_F(PathsTest, MakeFoldersCreatesTheWholeChain) {
  // Both separators part the folders, so this makes three levels: a, b and c.
  EXPECT_TRUE(plat::make_folders(dir() + "a\\b/c"));
  EXPECT_TRUE(plat::folder_exists(dir() + "a/b/c"));
  // A chain that is already there counts as success, with or without a slash at its end.
  EXPECT_TRUE(plat::make_folders(dir() + "a/b/c/"));
}

}  // namespace
