/*
 * Checks scene headers byte by byte in both directions. The writing tests pass records to
 * scene_write_header and compare the output with images built here from fixed positions; the
 * reading tests build headers of versions 171 to 177 by hand and run them through
 * scene_signature_check. Both directions rely on the same helpers: scrambled turns a plain image
 * into its stored form, and picture_bytes supplies recognisable preview data. The fixture sets the
 * program version, registry values, password memory and diagnostic mode before a test, because the
 * header code depends on that shared state.
 */
#include "core/files/scene_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/app/seams.h"
#include "core/files/bfs.h"
#include "core/msg/txt.h"
#include "core/tests/capture.h"
#include "platform/files/paths.h"
#include "platform/settings/registry.h"
#include "platform/text/codepage.h"
#include "scene/file/scene_info.h"
#include "scene/file/scene_version.h"
#include "scene/tests/file/file_bytes.h"
#include "testing/temp_folder.h"

namespace {

using namespace file_bytes;

// The two information blocks as the file holds them: plain image scrambled
// block by block.
Bytes scrambled(Bytes image) {
  // The image is taken by value, so it is scrambled in place without touching the caller's bytes.
  // It must hold at least 275 bytes, since 34 + 241 are processed without a length check.
  auto* p = reinterpret_cast<std::uint8_t*>(image.data());
  scene_info_scramble(p, 34);
  // The second block is a separate call starting at byte 34. One call over 275 bytes would not
  // stand for the same layout, which treats the blocks as two units.
  scene_info_scramble(p + 34, 241);
  return image;
}

// Gives a repeatable pattern in which neighbouring bytes differ, so a shifted or truncated picture
// shows up in a comparison. With seed 1 it starts 1, 8, 15; different seeds keep the preview kinds
// apart.
Bytes picture_bytes(std::size_t n, int seed) {
  Bytes b(n, '\0');
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<char>((i * 7 + seed) & 0xFF);
  return b;
}

// Gives each test known surroundings and the positions of a plain information image. The expected
// bytes depend on SetUp: owner, organisation and the version pair 7, 4 all reappear in written
// headers.
class SceneHeaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
    // The registry is pointed at a file in the temporary folder before the values are written, so
    // the writes below go there.
    plat::registry().set_file(dir_.str() + "registry.reg");
    const std::string key = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
    plat::registry().write_string(plat::RegRoot::local_machine, key, "RegisteredOwner", "Owner");
    plat::registry().write_string(plat::RegRoot::local_machine, key, "RegisteredOrganization", "Vorn");
    // These two numbers become the bytes 07 04 after the format code in a written header.
    prog_version_numbers[0] = 7;
    prog_version_numbers[1] = 4;
    // Accepted passwords outlive a single read, so they are dropped before and after each test to
    // keep the tests independent.
    scene_password_forget_all();
    scene_file_seams_install();
    app_state.diag_mode = 0;
  }
  void TearDown() override {
    scene_file_seams_remove();
    scene_password_forget_all();
    plat::registry().set_file("");
    app_state.diag_mode = 0;
  }

  // The plain 275-byte image of the information blocks, from the table's positions.
  static Bytes plain_image(std::uint32_t flags, const std::string& password, std::uint32_t created,
                           std::int32_t editing, std::int32_t saves, const std::string& title) {
    // Positions count from the start of the whole image, so the second block begins at 34. The
    // owner at 51 is therefore byte 17 of that block, and the title at 195 is byte 161. Fields not
    // filled here stay zero.
    Bytes b(275, '\0');
    put(b, 0, flags, 4);
    // The length is stored apart from the text: "Secret1" gives 7 at position 4 and its characters
    // from position 6.
    put(b, 4, password.size(), 2);
    text_at(b, 6, password);
    put(b, 32, 0, 2);  // product code: no module answers
    put(b, 34, created, 4);
    put(b, 38, 0, 4);  // header value
    put(b, 42, static_cast<std::uint32_t>(editing), 4);
    put(b, 46, static_cast<std::uint32_t>(saves), 4);
    b[50] = 1;
    text_at(b, 51, "Owner");
    text_at(b, 83, "Vorn");
    text_at(b, 195, title);
    return b;
  }

  // A fixture member is destroyed after TearDown has run, so the folder still exists while the
  // registry is being detached from it.
  ordel_test::TempFolder dir_{"scene_header"};
};

TEST_F(SceneHeaderTest, WrittenHeadersOfEveryPreviewKindAndWithoutARecord) {
  // Without a record the header is nine bytes: signature, version 176 (B0) and a zero flag byte.
  // The explicit length is needed because a plain literal would end at that zero.
  EXPECT_EQ(written([](BFS* s) { return scene_write_header(s, nullptr); }), Bytes("J7Scene\xB0\x00", 9));

  struct Case {
    int kind;
    Bytes picture;  // what follows the kind byte
  };
  // These sizes are the fixed amounts copied into the record's picture and expected in the file
  // for kinds 1, 2 and 3.
  const Bytes mono = picture_bytes(1144, 1), palette = picture_bytes(10176, 2), full = picture_bytes(28600, 3);
  const Case cases[] = {
      {0, ""},
      {1, mono},
      {2, palette},
      {3, le(0x00102030, 4) + le(104, 4) + le(88, 4) + full},
  };
  // Every kind gets a fresh record, because writing changes the counter, the texts and the run
  // length.
  for (const Case& c : cases) {
    SCENE_INFO* info = scene_info_new();
    scene_info_set_title(info, "Кухня");
    scene_info_set_password(info, "Secret1");
    info->created = 1700000000;
    // Writing counts the save first, so 4 here must appear as 5 both in the record and in the
    // file.
    info->save_count = 4;
    info->editing_time = 0;
    info->work_start = static_cast<std::int32_t>(std::time(nullptr)) + 1000;  // in the future: length < 0
    // A nonzero start value makes it visible that writing resets this field to 0.
    info->header_value = 0xDEADBEEF;
    info->preview_kind = static_cast<std::uint8_t>(c.kind);
    if (c.kind == 1) std::memcpy(info->picture, mono.data(), mono.size());
    if (c.kind == 2) std::memcpy(info->picture, palette.data(), palette.size());
    if (c.kind == 3) {
      std::memcpy(info->picture, full.data(), full.size());
      info->picture_background = 0x00102030;
      info->picture_width = 104;
      info->picture_height = 88;
    }
    const Bytes file = written([&](BFS* s) { return scene_write_header(s, info); });
    // The record: counted, stamped, its header value 0 and its own editing time kept.
    EXPECT_EQ(+info->save_count, 5);
    EXPECT_EQ(+info->header_value, 0u);
    EXPECT_EQ(+info->editing_time, 0);
    EXPECT_STREQ(info->owner, "Owner");
    // The run length depends on the clock, so it is taken from the record after the write and put
    // into the expected image. It starts at -1000 and grows with elapsed time; the bound of -998
    // tolerates two seconds.
    const std::int32_t editing = info->work_length;  // this run's seconds, as the file holds them
    EXPECT_LE(editing, -998);
    // The order is the signature, version 176, record flag 1, format code 24, the version pair,
    // 275 scrambled bytes, the kind byte, its picture and four closing zero bytes. The flags value
    // 2 in the image comes from the password having been set.
    const Bytes expected = Bytes("J7Scene\xB0\x01\x18\x07\x04", 12) +
                           scrambled(plain_image(2, "Secret1", 1700000000, editing, 5, "Кухня")) +
                           Bytes(1, static_cast<char>(c.kind)) + c.picture + le(0, 4);
    // The sizes are compared separately so that a failure reports two numbers instead of thousands
    // of binary bytes.
    EXPECT_EQ(file.size(), expected.size()) << c.kind;
    EXPECT_TRUE(file == expected) << c.kind;
    // The blocks are not in plain text.
    EXPECT_EQ(file.find("Кухня"), Bytes::npos);
    vfree_if_set(info);
  }
}

// Saves one record twice in the same run and reads both files back, showing that the counter
// advances with each save while the earlier editing time is not accumulated in memory.
TEST_F(SceneHeaderTest, SaveCounterAndEditingTimeComeBackFromTheFile) {
  SCENE_INFO* info = scene_info_new();
  info->editing_time = 100;  // seconds of earlier runs
  info->work_start = static_cast<std::int32_t>(std::time(nullptr)) - 120;
  info->save_count = 6;
  scene_info_set_title(info, "Гостиная");
  // The record goes from 6 to 7 with this save and to 8 with the next, so the order of the two
  // writes decides what each file must contain.
  const Bytes first = written([&](BFS* s) { return scene_write_header(s, info); });
  const Bytes second = written([&](BFS* s) { return scene_write_header(s, info); });
  EXPECT_EQ(+info->save_count, 8);
  // The record keeps 100, and each file gets 100 plus the run so far. If the first save stored its
  // sum back, the second would hold about 340 instead of 220.
  EXPECT_EQ(+info->editing_time, 100);

  // A null block of length 0 must give null rather than a record.
  SCENE_INFO* read = scene_file_read_info_mem(nullptr, 0);
  EXPECT_EQ(read, nullptr);
  for (const Bytes* file : {&first, &second}) {
    void* block = VMalloc(static_cast<std::int32_t>(file->size()));
    std::memcpy(block, file->data(), file->size());
    read = scene_file_read_info_mem(block, static_cast<std::int32_t>(file->size()));
    // The block is released before the record is examined, so the returned record must not point
    // into it.
    VFree(block);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(+read->save_count, file == &first ? 7 : 8);
    // 120 seconds of this run added to the 100 before, not the minutes of
    // milliseconds; the second save does not add the first's part again.
    EXPECT_GE(+read->editing_time, 220);
    // Up to five seconds of slack allow for time passing between setting work_start and saving.
    EXPECT_LE(+read->editing_time, 225);
    // The next run counts from the time it read the file.
    EXPECT_EQ(scene_info_editing_seconds(read, read->work_start + 30), read->editing_time + 30);
    EXPECT_STREQ(read->title, "Гостиная");
    // The record stores the version less 170, so header version 176 reads back as 6.
    EXPECT_EQ(read->file_version, 6);
    EXPECT_EQ(read->format_code, 24);
    vfree_if_set(read);
  }
  vfree_if_set(info);
}

// Headers of every version read, each built here from the file layout.
struct ReadCase {
  const char* name;
  Bytes bytes;
  bool ok;
  int code;  // scene_error_code after the read
};

// Builds the seven signature bytes in code page 866, the form that marks headers with DOS texts.
// The length is passed explicitly, as the result is used as raw bytes and not as a terminated
// string.
Bytes sig866() {
  char out[8];
  plat::cp1251_to_866_buf("J-7 \xF4\xE0\xE9", out, 7);
  return Bytes(out, 7);
}

// Builds a header with an information record whose 275 plain bytes are zero, so it carries no
// password. The caller supplies everything after the kind byte, including the closing four bytes,
// which lets a case leave them out or spoil them.
Bytes header176(int kind, const Bytes& picture, int version = 176, int format = 24) {
  return Bytes("J7Scene", 7) + static_cast<char>(version) + '\x01' + static_cast<char>(format) + "\x07\x04" +
         scrambled(Bytes(275, '\0')) + static_cast<char>(kind) + picture;
}

// Runs a table of accepted and refused headers first, then rereads chosen entries to check the
// fields they deliver.
TEST_F(SceneHeaderTest, HeadersOfEveryVersionAreReadAsTheLayoutSays) {
  const Bytes mono = picture_bytes(1144, 5), palette = picture_bytes(10176, 6), full = picture_bytes(28600, 7);
  const Bytes title866 = [] {
    char out[16];
    plat::cp1251_to_866_buf("Шкаф", out, 4);
    return Bytes(out, 4);
  }();
  // The old information block at its own positions.
  Bytes old(150, '\0');
  // This block is 150 bytes with its own offsets: the password length is at 12 and the text at 16,
  // against 4 and 6 in the 275-byte image. The save counter sits at the end, at 146.
  put(old, 0, 2, 4);
  put(old, 12, 6, 2);
  text_at(old, 16, "Abc123");
  put(old, 14, 0xAAAA, 2);
  text_at(old, 28, "rrrrrrrrrrrr");
  put(old, 40, 1234567, 4);
  put(old, 56, 77, 4);
  text_at(old, 60, "Пётр");
  text_at(old, 92, "Org");
  put(old, 124, 0x0C01, 2);
  text_at(old, 126, "Old program");
  put(old, 146, 9, 4);
  // Unlike the newer pair of blocks, the old one is scrambled as a single run of 150 bytes.
  scene_info_scramble(reinterpret_cast<std::uint8_t*>(old.data()), 150);

  // Later checks pick entries by index (6, 8, 9 and 11 to 15), so new cases belong at the end. In
  // the flag byte of versions 172 and 173, 02 announces a title, 04 a mono picture, 08 a palette
  // picture and 10 the information block; 14 hex thus means a picture followed by the block.
  const ReadCase cases[] = {
      {"short", Bytes("J7Scene", 7), false, 0},
      {"unknown signature", Bytes("J8Scene\xB0\x00", 9), false, 0},
      {"below 171", Bytes("J7Scene\xAA\x00", 9), false, 0},
      {"newer file", Bytes("J7Scene\xB1\x00", 9), false, 5060},
      {"171 Windows signature", Bytes("J7Scene\xAB\x00", 9), false, 0},
      {"171 code page 866", sig866() + "\xAB\x00", true, 0},
      {"172 title", sig866() + "\xAC\x02" + le(4, 2) + title866, true, 0},
      {"172 title of 80", Bytes("J7Scene\xAC\x02", 9) + le(80, 2) + Bytes(80, 'x'), false, 0},
      {"172 palette bit", Bytes("J7Scene\xAC\x08", 9) + '\0' + palette, false, 0},
      {"173 mono and info", Bytes("J7Scene\xAD\x14", 9) + '\0' + mono + old, true, 0},
      {"173 palette", Bytes("J7Scene\xAD\x08", 9) + '\0' + palette, true, 0},
      {"173 bit 5", Bytes("J7Scene\xAD\x20", 9), false, 0},
      {"174 no record", Bytes("J7Scene\xAE\x00", 9), true, 0},
      {"174 kind 3", header176(3, full + le(0, 4), 174), true, 0},
      {"175 kind 3", header176(3, full + le(0, 4), 175), true, 0},
      {"176 kind 3", header176(3, le(0x123456, 4) + le(104, 4) + le(88, 4) + full + le(0, 4)), true, 0},
      {"176 kind 1", header176(1, mono + le(0, 4)), true, 0},
      {"176 kind 2", header176(2, palette + le(0, 4)), true, 0},
      {"176 kind 4", header176(4, le(0, 4)), false, 0},
      {"format code 25", header176(0, le(0, 4), 176, 25), false, 5060},
      {"closing not 0", header176(0, le(1, 4)), false, 0},
      {"short picture", header176(1, mono.substr(0, 1000)), false, 0},
  };
  for (const ReadCase& c : cases) {
    BFS s{};
    open_bytes(&s, c.bytes);
    SCENE_INFO* info = scene_info_new();
    std::uint8_t version = 0;
    std::uint8_t block[34];
    // Filling with EE proves that the reader itself writes the block, since most cases expect
    // zeros afterwards.
    std::memset(block, 0xEE, sizeof block);
    // The odd start value shows that the reader sets the code even when the expected result is 0.
    app_state.scene_error_code = 777;
    EXPECT_EQ(scene_signature_check(&s, info, &version, block), c.ok ? 1 : 0) << c.name;
    EXPECT_EQ(app_state.scene_error_code, c.code) << c.name;
    bfs_close(&s);
    if (c.ok) {
      // The eighth byte is the raw version: AB is 171 and must be stored as 1. The cast avoids a
      // negative value where char is signed.
      EXPECT_EQ(info->file_version, static_cast<std::uint8_t>(c.bytes[7]) - 170) << c.name;
      // Among the readable cases only "173 mono and info" has nonzero data in its first block; the
      // others must return 34 zeros.
      EXPECT_EQ(std::memcmp(block, Bytes(34, '\0').data(), 34) == 0, std::string(c.name) != "173 mono and info")
          << c.name;
    }
    vfree_if_set(info);
  }

  // What the readable ones carry.
  auto read = [](const Bytes& bytes, SCENE_INFO* info, std::uint8_t* block) {
    BFS s{};
    open_bytes(&s, bytes);
    std::uint8_t version = 0;
    const int ok = scene_signature_check(&s, info, &version, block);
    bfs_close(&s);
    return ok;
  };
  // One record serves all the reads below, so each read must also replace what the previous one
  // left behind.
  SCENE_INFO* info = scene_info_new();
  std::uint8_t block[34];
  // Without an information record: a cleared record counting one save.
  scene_info_set_title(info, "old");
  ASSERT_EQ(read(cases[12].bytes, info, block), 1);
  EXPECT_EQ(+info->save_count, 1);
  EXPECT_STREQ(info->title, "");
  EXPECT_EQ(info->created_known, 0);
  EXPECT_EQ(info->file_version, 4);
  EXPECT_GT(+info->read_time, 0);
  // The title was stored in code page 866 and must arrive converted, with dos_texts recording
  // where it came from.
  ASSERT_EQ(read(cases[6].bytes, info, block), 1);
  EXPECT_STREQ(info->title, "Шкаф");
  EXPECT_EQ(+info->dos_texts, 1);

  ASSERT_EQ(read(cases[9].bytes, info, block), 1);
  EXPECT_EQ(info->preview_kind, 1);
  EXPECT_EQ(Bytes(reinterpret_cast<char*>(info->picture), 1144), mono);
  EXPECT_EQ(+info->flags, 2u);
  EXPECT_EQ(+info->password_length, 6);
  EXPECT_EQ(Bytes(info->password, 6), "Abc123");
  // The reserved bytes join two old pieces: two bytes from position 14, then twelve from position
  // 28. Index 13 is therefore the last 'r'.
  EXPECT_EQ(info->reserved[0], 0xAA);
  EXPECT_EQ(info->reserved[13], 'r');
  EXPECT_EQ(+info->product_code, 0x0C01);
  EXPECT_EQ(+info->created, 1234567u);
  EXPECT_EQ(info->created_known, 1);
  EXPECT_EQ(+info->header_value, 0u);
  EXPECT_EQ(+info->editing_time, 77);
  EXPECT_EQ(+info->save_count, 9);
  EXPECT_STREQ(info->owner, "Пётр");
  EXPECT_STREQ(info->organisation, "Org");
  EXPECT_STREQ(info->title_line, "Old program");
  EXPECT_EQ(+info->dos_texts, 0);
  // The block comes back rearranged into the current layout, with the password at 6 although the
  // old file kept it at 16, so one password check serves both forms.
  EXPECT_EQ(block[0], 2);  // the plain block 1 for the password check
  EXPECT_EQ(Bytes(reinterpret_cast<char*>(block) + 6, 6), "Abc123");

  for (int i : {13, 14}) {  // versions 174 and 175: no prefix, the window colour and 104 by 88
    ASSERT_EQ(read(cases[i].bytes, info, block), 1);
    EXPECT_EQ(info->preview_kind, 3);
    EXPECT_EQ(static_cast<std::uint32_t>(info->picture_background), plat::ui().system_color(plat::COLOR_WINDOW));
    EXPECT_EQ(+info->picture_width, 104);
    EXPECT_EQ(+info->picture_height, 88);
    EXPECT_EQ(info->program_version[0], 7);
    EXPECT_EQ(Bytes(reinterpret_cast<char*>(info->picture), 28600), full);
  }
  ASSERT_EQ(read(cases[15].bytes, info, block), 1);
  EXPECT_EQ(+info->picture_background, 0x123456);

  // Forbidden flag bits have their own codes in diagnostic mode only.
  app_state.diag_mode = 1;
  // Both headers were refused with code 0 in the table run above, where diag_mode was 0.
  for (auto [i, code] : {std::pair{8, 5049}, std::pair{11, 5050}}) {
    EXPECT_EQ(read(cases[i].bytes, info, block), 0);
    EXPECT_EQ(app_state.scene_error_code, code);
  }
  // A null record only checks and passes over.
  BFS s{};
  // The bytes after the header show that the stream stops exactly at its end, even when there is
  // no record to fill. The version comes back here as the raw 176, not as 6.
  open_bytes(&s, cases[15].bytes + "tail");
  std::uint8_t version = 0;
  EXPECT_EQ(scene_signature_check(&s, nullptr, &version, block), 1);
  EXPECT_EQ(version, 176);
  char tail[4];
  EXPECT_EQ(bfs_read_exact(&s, 4, tail), 1);
  EXPECT_EQ(Bytes(tail, 4), "tail");
  bfs_close(&s);
  vfree_if_set(info);
}

}  // namespace
