// Every command and macro built-in that writes a file the user names, run by
// the program onto what may lie at a name: a link to an existing file and a
// file beside which a link was planted under "<name>.tmp". A link leads the
// write to its file; the planted link and the file it names are left alone;
// nothing else is left behind; and the macro goes on after each write.
// Then what no writer may take: a link naming nothing (no file appears where it
// points), a folder, a FIFO nobody reads, links to the system's null and full
// devices and a folder nobody may write in; each is refused with a message
// naming the file, and stays as it was. The production
// export's fixed names are held to the same rules.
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

constexpr const char* kDrawing = "line 0,0 100,0 @0,50 close done\ncircle 50,30,0 15";
constexpr const char* kBody = "box 0,0,0 100,200,0 300";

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
    // The drawing's 2D exports; a replaced file is kept aside (beside the file a link names).
    {"exp2d plt", ".plt", kDrawing, "exp2d hpgl continue \"{}\"\noverwrite", "", false, {"target.~plt", "plain.~plt"}},
    {"exp2d pic", ".pic", kDrawing, "exp2d pic done \"{}\"\noverwrite", "", false, {"target.~pic", "plain.~pic"}},
    {"exp2d frg", ".frg", kDrawing, "exp2d frg done \"{}\"\noverwrite", "", false, {"target.~frg", "plain.~frg"}},
    {"exp2d dxf", ".dxf", kDrawing, "exp2d dxf done \"{}\"\noverwrite", "", false, {"target.~dxf", "plain.~dxf"}},
    {"exp2d wmf", ".wmf", kDrawing, "exp2d wmf yes continue \"{}\"\noverwrite", "", false,
     {"target.~wmf", "plain.~wmf"}},
    // The model's 3D exports.
    {"exp3d dxf", ".dxf", kBody, "exp3d dxf version 12 text done \"{}\"\noverwrite", "", false, {}},
    {"exp3d stl", ".stl", kBody, "exp3d stl 3 \"{}\"\noverwrite", "", false, {}},
    {"exp3d wrl", ".wrl", kBody, "exp3d wrl \"{}\"\noverwrite", "", false, {}},
    {"exp3d intear", ".stg", kBody, "exp3d intear \"{}\"\noverwrite", "", false, {"0.obn"}},  // its body beside
    {"exp3d foran", ".txt", kBody, "exp3d foran \"{}\"\noverwrite", "", false, {}},
    // The cutting exports; the replaced file is kept under the name given.
    {"cutting FCUT", ".cut2", "", "cutting FCUT \"{}\"\noverwrite", "", false, {"link.~cut2", "plain.~cut2"}},
    {"cutting FJ7", ".dbf", "", "cutting FJ7 \"A-17\" \"{}\"\noverwrite", "", false, {"link.~dbf", "plain.~dbf"}},
    {"cutting ACUT", ".xml", "", "cutting ACUT \"{}\"\noverwrite", "dialog\nset 101 X-5\npress 1\n", false,
     {"link.~xml", "plain.~xml"}},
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

// The program run on the macro t.mac in work/ with answers.txt, in a folder
// tree of its own; killed once `until` (in work/) is written, or after a minute
// (a writer that waits for a FIFO's reader).
ordel_test::ProgramRun run_in(const std::string& root, bool qt, const std::string& input = {},
                              const std::string& until = "never") {
  const std::string program = ordel_test::build_path(ORDEL_E2E_PROGRAM_DIR) + "Ordel";
  ordel_test::RunOptions options;
  options.clean_env = true;
  options.folder = root + "work/";
  options.env = {"PATH=/usr/bin:/bin",
                 "HOME=" + root + "home",
                 "XDG_CONFIG_HOME=" + root + "config",
                 "XDG_STATE_HOME=" + root + "state",
                 "XDG_DATA_HOME=" + root + "data",
                 "XDG_CACHE_HOME=" + root + "cache",
                 "XDG_RUNTIME_DIR=" + root + "runtime",
                 "QT_QPA_PLATFORM=offscreen",
                 std::string("ORDEL_UI=") + (qt ? "qt" : "headless"),
                 "ORDEL_ANSWERS=" + root + "work/answers.txt"};
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
    if (const char* value = std::getenv(name)) options.env.push_back(std::string(name) + "=" + value);
  options.input = input;
  return ordel_test::run_program_until(program, {"-m:t.mac"}, options, root + "work/" + until);
}

void make_tree(const std::string& root) {
  for (const char* d : {"home", "config", "state", "data", "cache", "runtime", "work"})
    fs::create_directories(root + d);
}

TEST(FileWriters, NoWriterReplacesWhatLiesAtTheNameOrWritesThroughAPlantedTemporary) {
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    ordel_test::TempFolder root("writers");
    const std::string r = root.str(), work = r + "work/";
    make_tree(r);
    const std::string ext = w.extension;
    const std::string link = "link" + ext, target = "target" + ext, plain = "plain" + ext, planted = plain + ".tmp";
    std::ofstream(work + target) << "old";
    ASSERT_EQ(symlink(target.c_str(), (work + link).c_str()), 0);
    std::ofstream(work + plain) << "old";
    std::ofstream(work + "victim") << "untouched";
    ASSERT_EQ(symlink("victim", (work + planted).c_str()), 0);
    std::ofstream(work + "src.txt") << "source";

    // Each write may fail (OnError goes on at the next step); n counts the steps reached.
    std::string macro = "global n s h k b;\nn=0\n" + std::string(w.prelude) + "\n", answers;
    for (const std::string& name : {link, plain}) {
      const std::string label = "after_" + name.substr(0, name.find('.'));
      macro += "OnError " + label + "\n" + filled(w.write, name) + "\n" + label + ": n=n+1\n";
      answers += filled(w.answers, work + name);
    }
    macro += "writestr \"done.txt\" n;\nquit;\n";
    // A scene the row changed is asked about at the end: its changes are dropped.
    answers += "button 1\n";
    std::ofstream(work + "t.mac") << macro;
    std::ofstream(work + "answers.txt") << answers;

    const ordel_test::ProgramRun run = run_in(r, w.qt);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ordel_test::file_bytes(work + "done.txt"), "2\r\n") << run.output;

    EXPECT_EQ(link_of(work + link), target);
    EXPECT_EQ(kind_of(work + target), S_IFREG);
    EXPECT_NE(ordel_test::file_bytes(work + target), "old") << "not written through the link";
    EXPECT_EQ(kind_of(work + plain), S_IFREG);
    EXPECT_NE(ordel_test::file_bytes(work + plain), "old") << "not written";
    EXPECT_EQ(link_of(work + planted), "victim");
    EXPECT_EQ(ordel_test::file_bytes(work + "victim"), "untouched");
    std::set<std::string> left{link, target, plain, planted, "victim", "src.txt", "t.mac", "done.txt", "answers.txt"};
    left.insert(w.also_left.begin(), w.also_left.end());
    for (const std::string& name : ordel_test::folder_names(work)) EXPECT_TRUE(left.count(name)) << name << " left";
  }
}

TEST(FileWriters, WhatNoWriterTakesIsRefusedByNameAndStaysAsItWas) {
  const bool root_user = geteuid() == 0;  // writes into any folder: the read-only folder tells nothing
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    ordel_test::TempFolder root("refused");
    const std::string r = root.str(), work = r + "work/";
    make_tree(r);
    const std::string ext = w.extension;
    const std::string dangling = "dangling" + ext, nowhere = "nowhere" + ext, folder = "folder" + ext,
                      full = "full" + ext, pipe = "pipe" + ext, null = "null" + ext, locked = "locked/out" + ext;
    ASSERT_EQ(symlink(nowhere.c_str(), (work + dangling).c_str()), 0);
    fs::create_directory(work + folder);
    ASSERT_EQ(symlink("/dev/full", (work + full).c_str()), 0);
    ASSERT_EQ(mkfifo((work + pipe).c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/null", (work + null).c_str()), 0);
    fs::create_directory(work + "locked");
    std::ofstream(work + "src.txt") << "source";
    std::vector<std::string> names = {dangling, folder, full, pipe, null};
    if (!root_user) names.push_back(locked);

    std::string macro = "global n s h k b;\nn=0\n" + std::string(w.prelude) + "\n", answers;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string label = "after_" + std::to_string(i);
      macro += "OnError " + label + "\n" + filled(w.write, names[i]) + "\n" + label + ": n=n+1\n";
      answers += filled(w.answers, work + names[i]);
    }
    macro += "writestr \"done.txt\" n;\nquit;\n";
    answers += "button 1\n";
    std::ofstream(work + "t.mac") << macro;
    std::ofstream(work + "answers.txt") << answers;
    chmod((work + "locked").c_str(), 0555);
    const ordel_test::ProgramRun run = run_in(r, w.qt);
    chmod((work + "locked").c_str(), 0755);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ordel_test::file_bytes(work + "done.txt"), std::to_string(names.size()) + "\r\n") << run.output;

    EXPECT_EQ(link_of(work + dangling), nowhere);
    EXPECT_EQ(kind_of(work + nowhere), 0u) << "a file made where the link points";
    EXPECT_EQ(kind_of(work + folder), S_IFDIR);
    EXPECT_TRUE(fs::is_empty(work + folder));
    EXPECT_EQ(link_of(work + full), "/dev/full");
    EXPECT_EQ(kind_of("/dev/full"), S_IFCHR);
    EXPECT_EQ(kind_of(work + pipe), S_IFIFO);
    EXPECT_EQ(link_of(work + null), "/dev/null");
    EXPECT_EQ(kind_of("/dev/null"), S_IFCHR);
    EXPECT_TRUE(fs::is_empty(work + "locked"));
    std::set<std::string> left{dangling, folder, full, pipe, null, "locked", "src.txt", "t.mac", "done.txt",
                               "answers.txt"};
    for (const std::string& name : ordel_test::folder_names(work)) EXPECT_TRUE(left.count(name)) << name << " left";
  }
}

// A writer that keeps the replaced file aside and cannot (a folder holds the
// backup's name) stops before it replaces anything.
TEST(FileWriters, AReplacementWhoseBackupCannotBeKeptLeavesTheOldFile) {
  for (const Writer& w : kWriters) {
    if (std::string(w.name).rfind("cutting", 0) != 0) continue;
    const std::string ext = w.extension, backup = "plain.~" + ext.substr(1);
    SCOPED_TRACE(w.name);
    ordel_test::TempFolder root("backup");
    const std::string r = root.str(), work = r + "work/";
    make_tree(r);
    std::ofstream(work + "plain" + ext) << "old";
    fs::create_directory(work + backup);
    std::ofstream(work + "t.mac") << "global n;\nn=0\n" << w.prelude << "\nOnError after\n"
                                  << filled(w.write, "plain" + ext)
                                  << "\nafter: n=n+1\nwritestr \"done.txt\" n;\nquit;\n";
    std::ofstream(work + "answers.txt") << filled(w.answers, work + "plain" + ext) << "button 1\n";
    const ordel_test::ProgramRun run = run_in(r, w.qt);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ordel_test::file_bytes(work + "done.txt"), "1\r\n") << run.output;
    EXPECT_EQ(ordel_test::file_bytes(work + "plain" + ext), "old");
    EXPECT_EQ(kind_of(work + backup), S_IFDIR);
    EXPECT_TRUE(fs::is_empty(work + backup));
  }
}

// The production export writes fixed names in the scene's folder: each name
// that cannot take a file stops the export before anything is deleted or
// written, with a message naming it, and everything stays as it was.
TEST(FileWriters, TheProductionExportTakesNoNameThatCannotHoldAFile) {
  const struct {
    const char* name;
    const char* lies;  // "fifo", "folder", a link's target
  } cases[] = {
      {"CUSTOM.EXM", "/dev/null"}, {"ORDEL.MPR", "/dev/null"}, {"NewCustom.MDB", "folder"},
      {"LOutTbl.dbf", "fifo"},     {"BOutTbl.dbf", "nowhere.dbf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ordel_test::TempFolder root("artexport");
    const std::string r = root.str(), work = r + "work/";
    make_tree(r);
    const std::string at = work + c.name, lies = c.lies;
    if (lies == "fifo") ASSERT_EQ(mkfifo(at.c_str(), 0600), 0);
    else if (lies == "folder") fs::create_directory(at);
    else ASSERT_EQ(symlink(c.lies, at.c_str()), 0);
    const mode_t kind = kind_of(at);
    // The marker of an earlier export stays when this one stops.
    if (std::string(c.name) != "ORDEL.MPR") std::ofstream(work + "ORDEL.MPR") << "old";
    // The export's failure ends the macro with its message; the program goes on at
    // its prompt, writes done.txt and is ended there (its output kept).
    std::ofstream(work + "t.mac") << "box 0,0,0 100,200,0 300\nsave all \"f.j7\"\nartexport\nquit;\n";
    std::ofstream(work + "answers.txt") << "button 1\n";
    const ordel_test::ProgramRun run = run_in(r, false, "writestr \"done.txt\" \"on\";\n", "done.txt");
    EXPECT_EQ(ordel_test::file_bytes(work + "done.txt"), "on\r\n") << run.output;
    EXPECT_NE(run.output.find(c.name), std::string::npos) << "the refusal names the file\n" << run.output;
    EXPECT_EQ(kind_of(at), kind);
    if (kind == S_IFLNK) {
      EXPECT_EQ(link_of(at), lies);
    }
    if (kind == S_IFDIR) {
      EXPECT_TRUE(fs::is_empty(at));
    }
    if (std::string(c.name) != "ORDEL.MPR") {
      EXPECT_EQ(ordel_test::file_bytes(work + "ORDEL.MPR"), "old");
    }
    EXPECT_EQ(kind_of(work + "nowhere.dbf"), 0u);
    for (const char* made : {"CUSTOM.dbf", "CUSTOM.EXM", "BOutTbl.dbf", "NewCustom.MDB"}) {
      if (std::string(made) != c.name) {
        EXPECT_EQ(kind_of(work + made), 0u) << made;
      }
    }
  }
}

}  // namespace
