#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "libs/pack/lzw.h"
#include "libs/pack/tests/squeza_lib.h"
#include "platform/libraries/boundary.h"

namespace {

using Bytes = std::vector<unsigned char>;
using squeza_test::export_of;

Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

// CompressData's block, copied out and released.
Bytes compress(const Bytes& data) {
  static const auto compress_data = export_of<CompressDataFn>("CompressData");
  static const auto free_block = export_of<FreeCompressDataFn>("FreeCompressData");
  std::int32_t size = -1;
  void* block = compress_data(data.data(), static_cast<std::int32_t>(data.size()), &size);
  EXPECT_NE(block, nullptr);
  if (!block) return {};
  const auto* p = static_cast<const unsigned char*>(block);
  Bytes out(p, p + size);
  free_block(block);
  return out;
}

// DecompressData's result, or nothing when it refuses the block. The block is
// handed over in a buffer of exactly its length, so a read past it is caught.
std::optional<Bytes> decompress(const Bytes& block) {
  static const auto decompress_data = export_of<DecompressDataFn>("DecompressData");
  static const auto free_buffer = export_of<FreeDecompressDataFn>("FreeDecompressData");
  std::unique_ptr<unsigned char[]> exact(new unsigned char[block.size() + 1]);
  if (!block.empty()) std::memcpy(exact.get(), block.data(), block.size());
  std::int32_t n = -1;
  void* buffer = decompress_data(block.empty() ? nullptr : exact.get(), static_cast<std::int32_t>(block.size()), &n);
  if (!buffer) {
    EXPECT_EQ(n, 0);
    return std::nullopt;
  }
  const auto* p = static_cast<const unsigned char*>(buffer);
  Bytes out(p, p + n);
  free_buffer(buffer);
  return out;
}

std::vector<unsigned> codes_of(const Bytes& block) {
  std::vector<unsigned> codes;
  for (std::size_t i = 5; i + 1 < block.size(); i += 2) codes.push_back(block[i] | block[i + 1] << 8);
  return codes;
}

TEST(SqueezaExports, VersionAndErrorSlots) {
  ASSERT_TRUE(squeza_test::library().loaded()) << squeza_test::library().error();
  for (const char* name : {"DllGetVersion", "PackErrOut", "PackErrHandle", "CompressData", "FreeCompressData",
                           "DecompressData", "FreeDecompressData", "PackCoding", "New_WorkZip"})
    EXPECT_NE(squeza_test::library().symbol(name), nullptr) << name;

  const auto get_version = export_of<DllGetVersionProc>("DllGetVersion");
  DLLVERSIONINFO info;
  std::memset(&info, 0xA5, sizeof info);  // whatever the record held, the size field included
  EXPECT_EQ(get_version(&info), S_OK);
  EXPECT_EQ(info.cbSize, 20u);
  EXPECT_EQ(info.dwMajorVersion, 2u);
  EXPECT_EQ(info.dwMinorVersion, 2u);
  EXPECT_EQ(info.dwBuildNumber, 0u);
  EXPECT_EQ(info.dwPlatformID, 2u);

  int target = 0, handler = 0;
  EXPECT_EQ(export_of<PackErrOutFn>("PackErrOut")(&target, 7), &target);
  EXPECT_EQ(export_of<PackErrHandleFn>("PackErrHandle")(&handler), &handler);
  EXPECT_EQ(export_of<PackErrHandleFn>("PackErrHandle")(nullptr), nullptr);
}

// Worked out by hand from the encoding rules; compiled script projects hold
// exactly such blocks.
TEST(SqueezaCodec, BlocksHaveTheirExactBytes) {
  struct Case {
    std::string input;
    Bytes block;
  } cases[] = {
      {"", {0x00, 0x00, 0x00, 0x00, 0x10}},
      {"A", {0x01, 0x00, 0x00, 0x00, 0x10, 0x41, 0x00}},
      // 65, 66, 256 ("AB"), 258 ("ABA", the entry being made as it is used)
      {"ABABABA", {0x07, 0x00, 0x00, 0x00, 0x10, 0x41, 0x00, 0x42, 0x00, 0x00, 0x01, 0x02, 0x01}},
      // 97, 256 ("aa"), 257 ("aaa"), 258 ("aaaa")
      {"aaaaaaaaaa", {0x0A, 0x00, 0x00, 0x00, 0x10, 0x61, 0x00, 0x00, 0x01, 0x01, 0x01, 0x02, 0x01}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(compress(bytes_of(c.input)), c.block);
    const std::optional<Bytes> back = decompress(c.block);
    ASSERT_TRUE(back.has_value());  // an empty result is a buffer all the same
    EXPECT_EQ(*back, bytes_of(c.input));
  }
}

TEST(SqueezaCodec, RoundTripAcrossDictionaryRestarts) {
  std::mt19937 gen(20240611);
  Bytes data(200000);
  for (unsigned char& b : data) b = static_cast<unsigned char>(gen());

  const Bytes block = compress(data);
  const std::vector<unsigned> codes = codes_of(block);
  ASSERT_EQ(block.size(), 5 + 2 * codes.size());
  constexpr std::size_t kPerDictionary = 65536 - 256;
  ASSERT_GT(codes.size(), 2 * kPerDictionary) << "the input should fill the dictionary twice";
  // The dictionary fills up, and empties as soon as its last code (65535) is
  // assigned: that code is never used.
  const unsigned highest = *std::max_element(codes.begin(), codes.end());
  EXPECT_GT(highest, 65000u);
  EXPECT_LT(highest, 65535u);
  // After each restart the codes count up from 256 again: the t-th code after
  // it can name at most the t entries made since (plus the one being made).
  for (std::size_t restart = kPerDictionary; restart < codes.size(); restart += kPerDictionary) {
    EXPECT_LT(codes[restart], 256u) << "code " << restart;
    for (std::size_t t = 1; t < 300 && restart + t < codes.size(); ++t)
      ASSERT_LE(codes[restart + t], 256 + t) << "code " << restart + t;
  }
  EXPECT_EQ(decompress(block), data);
}

TEST(SqueezaCodec, MalformedBlocksAreRefused) {
  const struct {
    const char* what;
    Bytes block;
  } cases[] = {
      {"no block", {}},
      {"header cut short", {0x01, 0x00, 0x00, 0x00}},
      {"code width 12", {0x01, 0x00, 0x00, 0x00, 0x0C, 0x41, 0x00}},
      {"negative length", {0xFF, 0xFF, 0xFF, 0xFF, 0x10}},
      {"codes end early", {0x03, 0x00, 0x00, 0x00, 0x10, 0x41, 0x00}},
      {"half a code", {0x02, 0x00, 0x00, 0x00, 0x10, 0x41, 0x00, 0x42}},
      {"first code not a byte", {0x02, 0x00, 0x00, 0x00, 0x10, 0x00, 0x01, 0x41, 0x00}},
      {"code not yet defined", {0x03, 0x00, 0x00, 0x00, 0x10, 0x41, 0x00, 0x01, 0x01}},
      {"more bytes than the length", {0x02, 0x00, 0x00, 0x00, 0x10, 0x41, 0x00, 0x00, 0x01}},
      {"length far beyond the codes", {0xFF, 0xFF, 0xFF, 0x7F, 0x10, 0x41, 0x00}},
  };
  for (const auto& c : cases) EXPECT_FALSE(decompress(c.block).has_value()) << c.what;
  // Spare bytes after the last code are ignored.
  EXPECT_EQ(decompress({0x01, 0x00, 0x00, 0x00, 0x10, 0x41, 0x00, 0x7F}), bytes_of("A"));
}

// The address space this process has mapped, from /proc/self/statm.
std::uint64_t mapped_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// A malformed block of about 131 kB that declares the largest length its
// codes could give (2 GiB) is refused with no more memory than its codes
// produced: decoded in a child whose address space may grow by 256 MiB only,
// where reserving the declared length would fail.
TEST(SqueezaCodec, MalformedBlockReservesOnlyWhatItsCodesProduce) {
  const struct {
    const char* what;
    std::function<unsigned(std::size_t)> code;  // the code at each position
  } cases[] = {
      {"a code not yet defined", [](std::size_t j) { return j == 3 ? 0x1234u : 0x41u; }},
      {"codes that end long before the length", [](std::size_t) { return 0x41u; }},
      {"dictionary strings that end before the length",
       [](std::size_t j) { return j == 0 ? 0x41u : 0x100u + static_cast<unsigned>(j - 1) % 200; }},
  };
  constexpr std::size_t kCodes = 65600;
  for (const auto& c : cases) {
    Bytes block{0xFF, 0xFF, 0xFF, 0x7F, 0x10};
    for (std::size_t j = 0; j < kCodes; ++j) {
      block.push_back(static_cast<unsigned char>(c.code(j)));
      block.push_back(static_cast<unsigned char>(c.code(j) >> 8));
    }
    const auto decode_capped = [&block] {
      rlimit cap{};
      cap.rlim_cur = mapped_bytes() + (256u << 20);
      cap.rlim_max = RLIM_INFINITY;
      setrlimit(RLIMIT_AS, &cap);
      std::int32_t n = -1;
      const unsigned char* out = squeza::lzw_decompress(block.data(), block.size(), &n);
      _exit(out == nullptr && n == 0 ? 0 : 1);
    };
    EXPECT_EXIT(decode_capped(), ::testing::ExitedWithCode(0), "") << c.what;
  }
}

TEST(SqueezaCodec, OnlyTheLatestResultIsReleased) {
  const auto compress_data = export_of<CompressDataFn>("CompressData");
  const auto free_block = export_of<FreeCompressDataFn>("FreeCompressData");
  const auto decompress_data = export_of<DecompressDataFn>("DecompressData");
  const auto free_buffer = export_of<FreeDecompressDataFn>("FreeDecompressData");

  std::int32_t n = 0;
  auto* first = static_cast<unsigned char*>(compress_data("first", 5, &n));
  auto* second = static_cast<unsigned char*>(compress_data("second", 6, &n));
  ASSERT_TRUE(first && second);
  int foreign = 0;
  free_block(nullptr);
  free_block(&foreign);
  free_block(first);  // superseded: it stays, and stays readable
  EXPECT_EQ(first[5], 'f');
  free_block(second);
  free_block(second);  // a second release does nothing

  auto* unpacked = static_cast<unsigned char*>(decompress_data(first, 15, &n));
  ASSERT_NE(unpacked, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(unpacked), n), "first");
  free_buffer(&foreign);
  free_buffer(unpacked);
  free_buffer(unpacked);

  EXPECT_EQ(compress_data(nullptr, 4, &n), nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(compress_data("x", -1, &n), nullptr);
  EXPECT_EQ(n, 0);
}

// Memory that runs out while a result is made, at the first allocation or as
// the block grows: no result and a length of 0, and the next call succeeds.
TEST(SqueezaCodec, ExhaustedMemoryGivesNoResult) {
  const auto compress_data = export_of<CompressDataFn>("CompressData");
  const auto decompress_data = export_of<DecompressDataFn>("DecompressData");
  const Bytes block = compress(bytes_of("abcabcabc"));
  struct Case {
    const char* what;
    int skip;
    std::function<void*(std::int32_t*)> call;
  };
  const Case cases[] = {
      {"block", 0, [&](std::int32_t* n) { return compress_data("abcabcabc", 9, n); }},
      {"block growing", 1, [&](std::int32_t* n) { return compress_data("a", 1, n); }},
      {"decoded bytes", 0,
       [&](std::int32_t* n) { return decompress_data(block.data(), static_cast<std::int32_t>(block.size()), n); }},
  };
  for (const Case& c : cases) {
    plat::fault_arm("squeza.alloc", E_OUTOFMEMORY, c.skip);
    std::int32_t n = -1;
    EXPECT_EQ(c.call(&n), nullptr) << c.what;
    EXPECT_EQ(n, 0) << c.what;
    EXPECT_FALSE(plat::fault_pending()) << c.what;
    EXPECT_NE(c.call(&n), nullptr) << c.what;
    EXPECT_GT(n, 0) << c.what;
  }
  EXPECT_EQ(decompress(block), bytes_of("abcabcabc"));
}

TEST(SqueezaScrambler, SecondCallRestoresAndEveryByteChanges) {
  const auto pack_coding = export_of<PackCodingFn>("PackCoding");
  Bytes original(1000);  // past 256 bytes the second counter moves as well
  std::mt19937 gen(7);
  for (unsigned char& b : original) b = static_cast<unsigned char>(gen() % 4);  // many repeats

  for (const std::string key : {"password", "", "a much longer key than eight bytes"}) {
    SCOPED_TRACE(key);
    Bytes buf = original;
    ASSERT_EQ(pack_coding(buf.data(), static_cast<std::int32_t>(buf.size()), key.data(),
                          static_cast<std::int32_t>(key.size())), 1);
    // The pairing has no fixed points, so no byte can come out as itself.
    for (std::size_t i = 0; i < buf.size(); ++i) ASSERT_NE(buf[i], original[i]) << "byte " << i;
    ASSERT_EQ(pack_coding(buf.data(), static_cast<std::int32_t>(buf.size()), key.data(),
                          static_cast<std::int32_t>(key.size())), 1);
    EXPECT_EQ(buf, original);
  }
}

TEST(SqueezaScrambler, OnlyTheFirstEightKeyBytesCount) {
  const auto pack_coding = export_of<PackCodingFn>("PackCoding");
  auto scrambled = [&](const std::string& key) {
    Bytes buf = bytes_of("The same text under three keys");
    pack_coding(buf.data(), static_cast<std::int32_t>(buf.size()), key.data(), static_cast<std::int32_t>(key.size()));
    return buf;
  };
  EXPECT_EQ(scrambled("12345678-one"), scrambled("12345678-two"));
  EXPECT_NE(scrambled("12345678"), scrambled("12345679"));

  Bytes buf = bytes_of("unchanged");
  EXPECT_EQ(pack_coding(buf.data(), 0, "k", 1), 0);
  EXPECT_EQ(pack_coding(buf.data(), -5, "k", 1), 0);
  EXPECT_EQ(buf, bytes_of("unchanged"));
}

}  // namespace
