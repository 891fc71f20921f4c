/*
 * Writes script project files into a temporary folder, compares their bytes at fixed offsets and
 * reads them back. Packing and unpacking go through functions bound from Squeza.dll, which the
 * fixture passes to the writer and the reader. The tests on refusal start from a good file and
 * damage one field at a time, so each result can be laid to that field. The last test makes a
 * write fail and compares the file with its earlier bytes.
 */
#include "engines/projectfile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/libraries/boundary.h"
#include "platform/libraries/dynlib.h"
#include "testing/temp_folder.h"

namespace {

// The real compression library, bound by name as the programs bind it.
struct Squeza {
  // Stays the first member: the others are looked up in it as they are initialized, and it is
  // destroyed after them.
  plat::DynLib lib = plat::DynLib::load("Squeza.dll");
  CompressDataFn compress = lib.function<CompressDataFn>("CompressData");
  FreeCompressDataFn free_compressed = lib.function<FreeCompressDataFn>("FreeCompressData");
  DecompressDataFn decompress = lib.function<DecompressDataFn>("DecompressData");
  FreeDecompressDataFn free_decompressed = lib.function<FreeDecompressDataFn>("FreeDecompressData");
};

class ProjectFile : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running with functions that were never bound.
  void SetUp() override { ASSERT_TRUE(squeza_.lib.loaded()) << squeza_.lib.error(); }
  std::string bytes_of(const std::string& path) {
    // Binary mode on both sides keeps zero bytes and line ends as they are.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void write_bytes(const std::string& path, const std::string& bytes) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and can be read at once.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  scripteng::ProjectRead read(const std::string& path, scripteng::ScriptProject& out) {
    return scripteng::read_script_project(path, out, squeza_.decompress, squeza_.free_decompressed);
  }
  static void put32(std::string& bytes, std::size_t at, std::uint32_t v) {
    // Lowest byte first: 1000 is 0x3E8 and becomes E8 03 00 00.
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
  }

  Squeza squeza_;
  ordel_test::TempFolder folder_{"projectfile"};
};

TEST_F(ProjectFile, WrittenFieldByFieldAndReadBack) {
  scripteng::ScriptProject p;
  p.language = scripteng::project_language_code("JScript");
  p.function = "Main";
  p.parameters = "1,2";
  p.script = "function Main(a, b) { return a + b; }\r\n";
  const std::string path = folder_.str() + "p.vzp";
  ASSERT_TRUE(scripteng::write_script_project(path, p, squeza_.compress, squeza_.free_compressed));

  const std::string bytes = bytes_of(path);
  // A header of 60 bytes, "Main" and "1,2"; whatever lies beyond is the packed script.
  ASSERT_GT(bytes.size(), 60u + 4 + 3);
  // The explicit length takes in the zero byte that ends the signature.
  EXPECT_EQ(std::string(bytes.data(), 11), std::string("Tesmar_PRJ\0", 11));
  EXPECT_EQ(bytes.substr(16, 8), std::string("\x01\0\0\0\0\0\0\0", 8));
  EXPECT_EQ(bytes[24], 1);  // JScript
  EXPECT_EQ(bytes[28], 4);
  EXPECT_EQ(bytes[32], 3);
  // Compares the lowest byte of the unpacked length only, which is enough for a script under 256
  // bytes. The cast keeps a byte above 127 from turning negative.
  EXPECT_EQ(static_cast<std::size_t>(static_cast<unsigned char>(bytes[36])), p.script.size());
  EXPECT_EQ(bytes.substr(44, 16), std::string(16, '\0'));
  EXPECT_EQ(bytes.substr(60, 7), "Main1,2");

  scripteng::ScriptProject back;
  ASSERT_EQ(read(path, back), scripteng::ProjectRead::ok);
  EXPECT_EQ(back.language, 1);
  EXPECT_EQ(back.function, "Main");
  EXPECT_EQ(back.parameters, "1,2");
  EXPECT_EQ(back.script, p.script);
  EXPECT_EQ(scripteng::project_language_code("VBScript"), 0);
  // The spelling counts: lower-case "vbscript" gets 1, the same code as JScript.
  EXPECT_EQ(scripteng::project_language_code("vbscript"), 1);
}

TEST_F(ProjectFile, TheReaderRefusesWhatItCannotTrust) {
  scripteng::ScriptProject p;
  p.function = "F";
  p.script = "function F() {}";
  const std::string path = folder_.str() + "good.vzp";
  ASSERT_TRUE(scripteng::write_script_project(path, p, squeza_.compress, squeza_.free_compressed));
  const std::string good = bytes_of(path);

  // Lengths that are negative or reach past the end are refused from the header alone. A wrong but
  // possible unpacked length, such as 3, is noticed only when unpacking.
  struct Case {
    const char* what;
    std::size_t at;  // a 32-bit field to overwrite, or a signature byte
    std::int64_t value;
    scripteng::ProjectRead expected;
  } cases[] = {
      {"upper-case signature", 0, -'T', scripteng::ProjectRead::ok},
      {"other signature", 1, -'E', scripteng::ProjectRead::bad_signature},
      {"negative name length", 28, -1, scripteng::ProjectRead::bad_header},
      {"parameters past the end", 32, 1000, scripteng::ProjectRead::bad_header},
      {"packed length past the end", 40, 0x7FFFFFFF, scripteng::ProjectRead::bad_header},
      {"wrong unpacked length", 36, 3, scripteng::ProjectRead::unpack_failed},
      {"negative script length", 36, -5, scripteng::ProjectRead::bad_header},
  };
  for (const Case& c : cases) {
    std::string bytes = good;
    // A negative value at an offset below 16 only marks a signature case and is not written. The
    // second case gives "TEsmar_PRJ", which is refused although all upper case is accepted, so the
    // signature is not simply compared without regard to case.
    if (c.value < 0 && c.at < 16 && c.value > -256) {
      // Signature cases: "TESMAR_PRJ" for the first, a foreign letter for the second.
      if (c.at == 0) bytes.replace(0, 10, "TESMAR_PRJ");
      else bytes[c.at] = 'E';
    } else {
      // Negative lengths land here, as their offsets are 16 or more; -1 is stored as 0xFFFFFFFF.
      put32(bytes, c.at, static_cast<std::uint32_t>(c.value));
    }
    const std::string file = folder_.str() + "case.vzp";
    write_bytes(file, bytes);
    scripteng::ScriptProject out;
    EXPECT_EQ(read(file, out), c.expected) << c.what;
  }
  scripteng::ScriptProject out;
  // The signature is intact, but 40 bytes can't hold the header, and that too is answered with
  // bad_signature.
  write_bytes(folder_.str() + "short.vzp", good.substr(0, 40));
  EXPECT_EQ(read(folder_.str() + "short.vzp", out), scripteng::ProjectRead::bad_signature);
  int err = 0;
  EXPECT_EQ(scripteng::read_script_project(folder_.str() + "none.vzp", out, squeza_.decompress,
                                           squeza_.free_decompressed, &err),
            scripteng::ProjectRead::cannot_open);
  EXPECT_EQ(err, ENOENT);
}

TEST_F(ProjectFile, AFailedWriteKeepsThePreviousFile) {
  scripteng::ScriptProject p;
  p.script = "var first;";
  const std::string path = folder_.str() + "keep.vzp";
  ASSERT_TRUE(scripteng::write_script_project(path, p, squeza_.compress, squeza_.free_compressed));
  const std::string before = bytes_of(path);
  p.script = "var second;";
  // Armed after the first write, so that there is a good file to lose. The second write must throw
  // and leave the first one's bytes in place.
  plat::fault_arm("scrimo.project.write", E_ACCESSDENIED);
  EXPECT_THROW(scripteng::write_script_project(path, p, squeza_.compress, squeza_.free_compressed), plat::ComError);
  plat::fault_clear();
  EXPECT_EQ(bytes_of(path), before);
}

}  // namespace
