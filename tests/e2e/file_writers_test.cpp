// Every command and macro built-in that writes a file the user names, run by
// the program onto what may lie at a name: a FIFO nobody reads, a link to the
// system's null device, a link to an existing file and a file beside which a
// link was planted under "<name>.tmp". Whether a writer takes the device and
// the FIFO or refuses them, what lies there stays what it was; a link leads the
// write to its file; the planted link and the file it names are left alone;
// nothing else is left behind; and the macro goes on after each write.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "testing/build_paths.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

struct Writer {
  const char* name;
  const char* extension;
  const char* prelude;  // macro lines before the writes
  const char* write;    // the macro lines of one write; {} is the file's name
  const char* answers;  // the answer script's lines for one write; {} is the file's full path
  bool qt;              // runs on Qt widgets (offscreen)
  std::vector<std::string> also_left;  // further files the writer leaves (backups)
};

const Writer kWriters[] = {
    {"writestr", ".txt", "", "writestr \"{}\" \"new\";", "", false, {}},
    {"ViewPicture", ".png", "", "ViewPicture 1 soft 32 24 \"{}\"", "", false, {}},
    {"FramePicture", ".png", "", "FramePicture \"{}\";", "", true, {}},
    {"save", ".j7", "", "save all \"{}\" overwrite", "", false, {"link.~j7", "plain.~j7"}},
    {"config", ".cfg", "", "config \"{}\"", "", false, {}},
    {"scrtchtofile", ".scr", "s=initscratch()\nk=addscratch(s,\"g\",\"v\",1)", "k=scrtchtofile(s,\"{}\")", "", false,
     {}},
    {"dbcreate", ".dbf", "", "dbcreate h \"{}\" \"NAME\" string 12 0;", "", false, {}},
    {"CopyFile", ".txt", "", "k=CopyFile(\"src.txt\",\".\",\"{}\")", "", false, {}},
    {"CreateFile", ".txt", "", "k=CreateFile(\"{}\")", "", false, {}},
    {"adbcreatemdb", ".db", "", "k=adbcreatemdb(\"{}\",1)", "", false, {}},
    // The mass dialog's report button asks for the file, then whether to replace it.
    {"mix report", ".lst", "#b box 0,0,0 100,200,0 300", "mix b done\noverwrite", "dialog\npress 1076\nfile {}\n",
     false, {}},
};

std::string filled(std::string text, const std::string& value) {
  for (std::size_t at; (at = text.find("{}")) != std::string::npos;) text.replace(at, 2, value);
  return text;
}

mode_t kind_of(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

std::string link_of(const std::string& path) {
  std::error_code ec;
  const fs::path to = fs::read_symlink(path, ec);
  return ec ? std::string() : to.string();
}

TEST(FileWriters, NoWriterReplacesWhatLiesAtTheNameOrWritesThroughAPlantedTemporary) {
  const std::string program = ordel_test::build_path(ORDEL_E2E_PROGRAM_DIR) + "Ordel";
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    ordel_test::TempFolder root("writers");
    const std::string r = root.str(), work = r + "work/";
    for (const char* d : {"home", "config", "state", "data", "cache", "runtime", "work"}) fs::create_directories(r + d);
    const std::string ext = w.extension;
    const std::string pipe = "pipe" + ext, null = "null" + ext, link = "link" + ext, target = "target" + ext,
                      plain = "plain" + ext, planted = plain + ".tmp";
    ASSERT_EQ(mkfifo((work + pipe).c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/null", (work + null).c_str()), 0);
    std::ofstream(work + target) << "old";
    ASSERT_EQ(symlink(target.c_str(), (work + link).c_str()), 0);
    std::ofstream(work + plain) << "old";
    std::ofstream(work + "victim") << "untouched";
    ASSERT_EQ(symlink("victim", (work + planted).c_str()), 0);
    std::ofstream(work + "src.txt") << "source";

    // Each write may fail (OnError goes on at the next step); n counts the steps reached.
    std::string macro = "global n s h k b;\nn=0\n" + std::string(w.prelude) + "\n", answers;
    for (const std::string& name : {pipe, null, link, plain}) {
      const std::string label = "after_" + name.substr(0, name.find('.'));
      macro += "OnError " + label + "\n" + filled(w.write, name) + "\n" + label + ": n=n+1\n";
      answers += filled(w.answers, work + name);
    }
    macro += "writestr \"done.txt\" n;\nquit;\n";
    // A scene the row changed is asked about at the end: its changes are dropped.
    answers += "button 1\n";
    std::ofstream(work + "t.mac") << macro;
    std::ofstream(work + "answers.txt") << answers;

    ordel_test::RunOptions options;
    options.clean_env = true;
    options.folder = work;
    options.env = {"PATH=/usr/bin:/bin",          "HOME=" + r + "home",           "XDG_CONFIG_HOME=" + r + "config",
                   "XDG_STATE_HOME=" + r + "state", "XDG_DATA_HOME=" + r + "data", "XDG_CACHE_HOME=" + r + "cache",
                   "XDG_RUNTIME_DIR=" + r + "runtime", "QT_QPA_PLATFORM=offscreen",
                   std::string("ORDEL_UI=") + (w.qt ? "qt" : "headless"), "ORDEL_ANSWERS=" + work + "answers.txt"};
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
      if (const char* value = std::getenv(name)) options.env.push_back(std::string(name) + "=" + value);
    // A writer that waits for a FIFO's reader is killed after a minute.
    const ordel_test::ProgramRun run = ordel_test::run_program_until(program, {"-m:t.mac"}, options, r + "never");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ordel_test::file_bytes(work + "done.txt"), "4\r\n") << run.output;

    EXPECT_EQ(kind_of(work + pipe), S_IFIFO);
    EXPECT_EQ(link_of(work + null), "/dev/null");
    EXPECT_EQ(kind_of("/dev/null"), S_IFCHR);
    EXPECT_EQ(link_of(work + link), target);
    EXPECT_EQ(kind_of(work + target), S_IFREG);
    EXPECT_NE(ordel_test::file_bytes(work + target), "old") << "not written through the link";
    EXPECT_EQ(kind_of(work + plain), S_IFREG);
    EXPECT_NE(ordel_test::file_bytes(work + plain), "old") << "not written";
    EXPECT_EQ(link_of(work + planted), "victim");
    EXPECT_EQ(ordel_test::file_bytes(work + "victim"), "untouched");
    std::set<std::string> left{pipe,     null,      link,     target,   plain,         planted,
                               "victim", "src.txt", "t.mac", "done.txt", "answers.txt"};
    left.insert(w.also_left.begin(), w.also_left.end());
    for (const std::string& name : ordel_test::folder_names(work)) EXPECT_TRUE(left.count(name)) << name << " left";
  }
}

}  // namespace
