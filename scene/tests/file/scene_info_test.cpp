/*
 * Exercises the information record of a scene: its defaults and limits, the password question, the
 * texts made from it, and reading it back from a file. Small scene files are made by letting
 * scene_write_header produce the header and appending a frame and the start of a body, so the
 * readers work on real files in a temporary folder. Dialogs are answered by scripted steps, and
 * messages are captured to prove what was shown or kept silent. Accepted passwords are shared by
 * the whole process, so the fixture clears them around each test.
 */
#include "scene/file/scene_info.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "core/app/app_time.h"
#include "core/app/seams.h"
#include "core/files/scene_header.h"
#include "core/msg/txt.h"
#include "core/tests/capture.h"
#include "platform/files/paths.h"
#include "platform/settings/registry.h"
#include "scene/tests/file/file_bytes.h"
#include "testing/temp_folder.h"

namespace {

using namespace file_bytes;
using Step = plat::HeadlessUi::DialogStep;

// Shortens the scripted dialog answers: id names the control or button, and text matters for
// SetText. Steps such as Esc and Enter need neither.
Step step(Step::Kind kind, int id = 0, const char* text = "") { return Step{kind, id, 0, text}; }

// Supplies the language texts, a private registry file, program version 7.4 and an empty password
// memory. The version matters to the tests, since new records copy it and the state text is judged
// against it.
class SceneInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
    plat::registry().set_file(dir_.str() + "registry.reg");
    prog_version_numbers[0] = 7;
    prog_version_numbers[1] = 4;
    scene_password_forget_all();
    scene_file_seams_install();
  }
  void TearDown() override {
    scene_file_seams_remove();
    scene_password_forget_all();
    plat::registry().set_file("");
  }
  // Expected messages are loaded by number from the same language file, so the tests do not repeat
  // their wording.
  static std::string t(int id) { return txt_load(id); }

  // A scene file's start: the header of the record, the scene frame with
  // extents 0..1, and the start of a body of code 13620 with versions 7 and 4.
  static Bytes scene_start(SCENE_INFO* info) {
    // Writing the header counts a save in the caller's record as well, so two calls with one
    // record give files with different counters. The version pair in the body takes two bytes per
    // number, while the header uses one.
    return written([&](BFS* s) { return scene_write_header(s, info); }) + le(0, 2) + Bytes(24, '\0') +
           Bytes(24, '\x01') + "O_MODEL V1" + le(13620, 2) + le(7, 2) + le(4, 2);
  }
  std::string file(const char* name, const Bytes& bytes) const {
    // EXPECT is used because the fatal ASSERT macros cannot appear in a function that returns a
    // value. After a failed write the test goes on with the path.
    const std::string p = dir_.str() + name;
    EXPECT_TRUE(plat::write_file_atomic(p, bytes));
    return p;
  }

  ordel_test::TempFolder dir_{"scene_info"};
};

// Follows one record through creation, clearing, overlong texts and copying.
TEST_F(SceneInfoTest, NewRecordKeepsTheFolderAndFieldsKeepTheirLimits) {
  SCENE_INFO* info = scene_info_new();
  const auto now = static_cast<std::int32_t>(std::time(nullptr));
  // The clock is read after the record is made, so a difference of up to two seconds is accepted.
  EXPECT_LE(std::abs(info->work_start - now), 2);
  EXPECT_EQ(+info->created, static_cast<std::uint32_t>(info->work_start));
  EXPECT_EQ(info->created_known, 1);
  EXPECT_EQ(info->file_version, 6);
  EXPECT_EQ(info->format_code, 24);
  EXPECT_EQ(info->program_version[0], 7);

  scene_info_set_path(info, "/home/u/сцены/кухня.j7");
  info->save_count = 5;
  // Clearing resets the counter from 5 to 0 but must keep the folder, which is what remains of the
  // path once the file name is gone.
  scene_info_init(info);
  EXPECT_STREQ(scene_info_path(info), "/home/u/сцены/");
  EXPECT_EQ(+info->save_count, 0);

  scene_info_set_title(info, std::string(100, 't').c_str());
  // Overlong text is cut and not refused: 100 characters become 79, and a path of 300 becomes 259.
  EXPECT_EQ(std::string(scene_info_title(info)), std::string(79, 't'));
  scene_info_set_path(info, std::string(300, 'p').c_str());
  EXPECT_EQ(std::strlen(scene_info_path(info)), 259u);
  scene_info_set_password(info, "Secret1");
  EXPECT_EQ(+info->flags & SCENE_INFO_HAS_PASSWORD, SCENE_INFO_HAS_PASSWORD);
  info->preview_kind = 3;
  scene_info_clear_preview(info);
  EXPECT_EQ(info->preview_kind, 0);

  SCENE_INFO* copy = scene_info_new();
  scene_info_copy(copy, info);
  // Comparing the raw memory covers every field of the record, including ones this test does not
  // name.
  EXPECT_EQ(std::memcmp(copy, info, sizeof(SCENE_INFO)), 0);
  // A null password removes the protection: both the flag and the stored length have to go.
  scene_info_set_password(copy, nullptr);
  EXPECT_EQ(+copy->flags & SCENE_INFO_HAS_PASSWORD, 0u);
  EXPECT_EQ(+copy->password_length, 0);
  vfree_if_set(copy);
  vfree_if_set(info);
  // Releasing null must be harmless, as callers may pass a record that was never made.
  vfree_if_set(nullptr);
}

// Tries wrong, cancelled, short and missing answers before the right one. The order matters,
// because once the password is accepted no further question appears and the failing cases could
// not be reached.
TEST_F(SceneInfoTest, PasswordIsAskedOnceARunAndNeverJournalled) {
  ordel_test::HeadlessBoxes boxes;
  std::vector<std::string> journal;
  boxes.ui().set_journal_sink([&](const std::string& line) { journal.push_back(line); });
  // The sink holds this test's vector: later tests of the process must not write into it.
  struct SinkOff {
    // Declared after the journal, so it is destroyed first and detaches the sink while the vector
    // still exists. As a destructor it also runs when the test is left early.
    ordel_test::HeadlessBoxes& b;
    ~SinkOff() { b.ui().set_journal_sink({}); }
  } sink_off{boxes};
  test_capture::Capture capture;
  SCENE_INFO* info = scene_info_new();
  scene_info_set_password(info, "Secret1");
  const std::string a = file("a.j7", scene_start(info));
  // The second file has the same password but a different save counter, so acceptance must depend
  // on the password and not on the file.
  const std::string b = file("b.j7", scene_start(info));

  // The core's reader with no record of its own still checks the password.
  auto read = [](const std::string& path) {
    BFS s{};
    EXPECT_EQ(bfs_open(&s, path.c_str(), 1), 1);
    SCENE_EXTENT_POINT min{}, max{};
    std::uint8_t version = 0;
    const int ok = scene_read_header(&s, &min, &max, nullptr, &version);
    bfs_close(&s);
    return ok;
  };
  const struct {
    std::vector<Step> steps;
    bool ok;
  } cases[] = {
      {{step(Step::SetText, 101, "secret1"), step(Step::Press, plat::IDOK)}, false},  // with case
      {{step(Step::SetText, 101, "Secret1"), step(Step::Esc)}, false},                // cancelled
      {{step(Step::SetText, 101, "Sec"), step(Step::Press, plat::IDOK)}, false},      // too short to give
      {{}, false},                                                                    // nobody answers
      {{step(Step::SetText, 101, "Secret1"), step(Step::Enter)}, true},
  };
  // Each refused attempt must leave exactly one message, 5072, and the accepted one none. The
  // captured lines are cleared per case so that earlier messages do not count.
  for (const auto& c : cases) {
    test_capture::lines().clear();
    boxes.ui().push_dialog_steps(c.steps);
    EXPECT_EQ(read(a), c.ok ? 1 : 0);
    EXPECT_EQ(test_capture::lines(), c.ok ? std::vector<std::string>{} : std::vector<std::string>{t(5072)});
  }
  // Every case opened one dialog, including the one without scripted steps. The count then serves
  // as the baseline for showing that later reads ask nothing.
  const std::size_t asked = boxes.ui().dialogs().size();
  EXPECT_EQ(asked, std::size(cases));
  EXPECT_EQ(boxes.ui().dialogs().back().caption, t(4974));
  // Accepted: not asked again, for another file with that password either.
  EXPECT_EQ(read(a), 1);
  EXPECT_EQ(read(b), 1);
  EXPECT_EQ(boxes.ui().dialogs().size(), asked);
  for (const std::string& line : journal) {
    // Leaving off the first letter catches both "Secret1" and the lower-case attempt; the next
    // check also finds the short answer "Sec".
    EXPECT_EQ(line.find("ecret"), std::string::npos) << line;
    EXPECT_EQ(line.find("Sec"), std::string::npos) << line;
  }

  // Without asking: an unknown password fails without a code.
  scene_info_set_password(info, "Other12");
  std::uint8_t image[SCENE_INFO_IMAGE];
  scene_info_image(info, image);
  app_state.scene_error_code = 0;
  // With 0 as the second argument nothing is asked, so a password not accepted before simply fails
  // and the error code stays 0. An image without a password passes the same call.
  EXPECT_EQ(scene_password_check(image, 0), 0);
  EXPECT_EQ(app_state.scene_error_code, 0);
  scene_info_set_password(info, nullptr);
  scene_info_image(info, image);
  EXPECT_EQ(scene_password_check(image, 0), 1);
  vfree_if_set(info);
}

// Runs each kind of text on a record that differs from an all-zero one only in the fields its case
// sets.
TEST_F(SceneInfoTest, InformationTextsOfEveryKind) {
  SCENE_INFO* base = scene_info_new();
  // A new record already has a creation time and version numbers, which would hide the defaults
  // for missing values, so the base is zeroed.
  std::memset(base, 0, sizeof(SCENE_INFO));
  char buffer[260];
  const std::string none = t(4226);
  struct Case {
    int kind;
    void (*setup)(SCENE_INFO*);
    // When nonzero, a missing value gives an empty text instead of the replacement wording, as
    // kinds 1 and 3 show.
    int no_default;
    std::string expected;
  };
  // The expected dates come from the program's own formatters, so the cases test which field is
  // shown and not how a date looks. Both calls use one buffer, so each result is kept in its own
  // string.
  const std::string created = time_format("", buffer, 1700000000, 1);
  const std::string written_at = filetime_format("", buffer, 133444736000000000ull, 1);
  // For kind 0 the running program is 7.4: records of 7.5 and 6.0 give text 4232, while 7.3 gives
  // the ordinary 4234. Kind 2 prints the low half first, so 12345678 hex becomes 5678-1234. Kind 7
  // adds 170 to the file version and 13614 to the format code: 6 and 24 give W176.13638, while 2
  // and 5 with DOS texts give D172.13619.
  const Case cases[] = {
      {0, [](SCENE_INFO*) {}, 0, t(4234)},
      {0, [](SCENE_INFO* i) { scene_info_set_password(i, "Locked1"); }, 0, t(4233)},
      {0, [](SCENE_INFO* i) { i->program_version[0] = 7, i->program_version[1] = 5; }, 0, t(4232)},
      {0, [](SCENE_INFO* i) { i->program_version[0] = 6; }, 0, t(4232)},
      {0, [](SCENE_INFO* i) { i->program_version[0] = 7, i->program_version[1] = 3; }, 0, t(4234)},
      {1, [](SCENE_INFO*) {}, 0, none},
      {1, [](SCENE_INFO*) {}, 1, ""},
      {1, [](SCENE_INFO* i) { i->created = 1700000000; }, 0, created},
      {2, [](SCENE_INFO*) {}, 0, none},
      {2, [](SCENE_INFO* i) { i->header_value = 0x12345678; }, 0, "5678-1234"},
      {3, [](SCENE_INFO*) {}, 0, t(4235)},
      {3, [](SCENE_INFO*) {}, 1, ""},
      {3, [](SCENE_INFO* i) { i->file_time = 133444736000000000ull; }, 0, written_at},
      {4, [](SCENE_INFO*) {}, 0, none},
      {4, [](SCENE_INFO* i) { std::strcpy(i->owner, "Иван"); }, 0, "Иван"},
      {5, [](SCENE_INFO* i) { std::strcpy(i->organisation, "Vorn"); }, 1, "Vorn"},
      {6, [](SCENE_INFO* i) { std::strcpy(i->title_line, "Ordel 6.4"); }, 0, "Ordel 6.4"},
      {6, [](SCENE_INFO* i) { i->file_version = 3, i->program_version[0] = 3; }, 0, t(4227) + "Стандарт" + t(4229)},
      {6, [](SCENE_INFO* i) { i->file_version = 1, i->dos_texts = 1, i->format_code = 2; }, 0, t(4227) + t(4228) + "7"},
      {6, [](SCENE_INFO* i) { i->file_version = 6, i->program_version[0] = 9; }, 0, none},
      {6, [](SCENE_INFO* i) { i->program_version[0] = 3; }, 0, none},  // not from a file
      {7, [](SCENE_INFO*) {}, 0, none},
      {7,
       [](SCENE_INFO* i) {
         i->file_version = 6, i->format_code = 24, i->program_version[0] = 7, i->program_version[1] = 4;
       },
       0, "W176.13638.7.4"},
      {7, [](SCENE_INFO* i) { i->file_version = 2, i->format_code = 5, i->dos_texts = 1; }, 0, "D172.13619.0.0"},
      {8, [](SCENE_INFO*) {}, 0, none},
  };
  for (const Case& c : cases) {
    SCENE_INFO* info = scene_info_new();
    scene_info_copy(info, base);
    c.setup(info);
    char out[260];
    // The return value is the length of the text in bytes, without the terminator.
    EXPECT_EQ(scene_info_text(info, c.kind, out, sizeof out, c.no_default, 1), static_cast<int>(c.expected.size()))
        << c.kind << " " << c.expected;
    EXPECT_EQ(std::string(out), c.expected) << c.kind;
    vfree_if_set(info);
  }
  // Cut to the room given.
  char small[5];
  std::strcpy(base->owner, "Владимир");
  EXPECT_EQ(scene_info_text(base, 4, small, sizeof small, 0, 0), 4);
  EXPECT_STREQ(small, "Влад");
  vfree_if_set(base);
}

// Reads records by path, checks that the file's own time is attached, and makes sure that neither
// success nor failure displays anything.
TEST_F(SceneInfoTest, ReadingARecordFromAFileShowsNothing) {
  test_capture::Capture capture;
  SCENE_INFO* info = scene_info_new();
  scene_info_set_title(info, "Спальня");
  const std::string path = file("s.j7", scene_start(info));
  SCENE_INFO* read = scene_file_read_info(path.c_str());
  ASSERT_NE(read, nullptr);
  EXPECT_STREQ(read->title, "Спальня");
  // A new record starts at 0 and was written once by scene_start.
  EXPECT_EQ(+read->save_count, 1);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The expected time comes from the file's modification time, nanoseconds included, so the stored
  // value must not be rounded to whole seconds.
  EXPECT_EQ(+read->file_time, scene_filetime_from_unix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec));
  EXPECT_NE(+read->file_time, 0u);
  vfree_if_set(read);

  // Headers without version bytes take them from the body.
  const Bytes old =
      Bytes("J7Scene\xAD\x00", 9) + le(0, 2) + Bytes(48, '\0') + "O_MODEL V1" + le(13620, 2) + le(7, 2) + le(3, 2);
  // Header version 173 with a zero flag byte carries no format code or program version. The body's
  // 13620 gives format code 6, again by subtracting 13614, and its second version number gives 3.
  read = scene_file_read_info(file("old.j7", old).c_str());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->file_version, 3);
  EXPECT_EQ(read->format_code, 6);
  EXPECT_EQ(read->program_version[1], 3);
  vfree_if_set(read);

  // Failures give null and no message.
  EXPECT_EQ(scene_file_read_info(file("short.j7", old.substr(0, 40)).c_str()), nullptr);
  EXPECT_EQ(scene_file_read_info(file("tiny.j7", "J7Scene").c_str()), nullptr);
  EXPECT_EQ(scene_file_read_info((dir_.str() + "missing.j7").c_str()), nullptr);
  EXPECT_EQ(scene_file_read_info(dir_.str().c_str()), nullptr);
  EXPECT_TRUE(test_capture::lines().empty());
  EXPECT_TRUE(test_capture::reports().empty());

  // File times.
  EXPECT_EQ(scene_filetime_from_unix(0, 0), 116444736000000000ull);
  // Each second adds 10000000 units, and 123456789 nanoseconds add 1234567; the remaining 89 are
  // dropped.
  EXPECT_EQ(scene_filetime_from_unix(1700000000, 123456789), 133444736001234567ull);
  // Starting from 5 shows that a failed lookup clears the old time and does not leave it standing.
  info->file_time = 5;
  EXPECT_EQ(scene_info_file_time_by_name((dir_.str() + "missing.j7").c_str(), info), 0);
  EXPECT_EQ(+info->file_time, 0u);
  EXPECT_EQ(scene_info_file_time_by_name(path.c_str(), info), 1);
  EXPECT_EQ(+info->file_time, scene_filetime_from_unix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec));
  // A value of -1 also fails and clears the time that the previous call had just stored.
  EXPECT_EQ(scene_info_set_file_time(-1, info), 0);
  EXPECT_EQ(+info->file_time, 0u);
  vfree_if_set(info);
}

}  // namespace
