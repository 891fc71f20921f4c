// The buffered binary stream against plain read and write of the same bytes in
// 64 KiB pieces, the anchor, in the same run: 100 MB written to a file and read
// back (from the page cache). The stream copies through its one buffer, so it
// should cost little more than the system calls themselves; reads of small
// pieces are measured against fread of the same pieces through a 64 KiB buffer.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "core/files/bfs.h"

namespace {

constexpr std::size_t kTotal = 100u * 1000u * 1000u;
constexpr std::size_t kPiece = 64u * 1024u;

void remove_files();

const std::string& folder() {
  static const std::string path = [] {
    char tmpl[] = "/tmp/bfs_bench_XXXXXX";
    const char* made = mkdtemp(tmpl);
    std::atexit(remove_files);
    return std::string(made ? made : "/tmp") + "/";
  }();
  return path;
}

const std::vector<char>& piece() {
  static const std::vector<char> bytes = [] {
    std::vector<char> b(kPiece);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>(i * 31);
    return b;
  }();
  return bytes;
}

void remove_files() {
  for (const char* name : {"source.bin", "plain.bin", "bfs.bin"}) unlink((folder() + name).c_str());
  rmdir(folder().c_str());
}

// The file both readers read, written once.
const std::string& source() {
  static const std::string path = [] {
    const std::string p = folder() + "source.bin";
    const int fd = open(p.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    for (std::size_t done = 0; done < kTotal; done += kPiece)
      if (write(fd, piece().data(), std::min(kPiece, kTotal - done)) < 0) break;
    close(fd);
    return p;
  }();
  return path;
}

void write_plain(const std::string& p) {
  const int fd = open(p.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  for (std::size_t done = 0; done < kTotal; done += kPiece)
    if (write(fd, piece().data(), std::min(kPiece, kTotal - done)) < 0) std::abort();
  close(fd);
}

void write_bfs(const std::string& p) {
  BFS s{};
  if (!bfs_open(&s, p.c_str(), 2)) std::abort();
  for (std::size_t done = 0; done < kTotal; done += kPiece)
    bfs_write(&s, static_cast<std::uint32_t>(std::min(kPiece, kTotal - done)), piece().data());
  bfs_close(&s);
}

// Each reader hands every piece it read to `take` and answers the bytes read.
template <class Take>
std::size_t read_plain(const std::string& p, std::vector<char>& buf, Take take) {
  const int fd = open(p.c_str(), O_RDONLY);
  std::size_t total = 0;
  for (ssize_t n; (n = read(fd, buf.data(), buf.size())) > 0;) {
    take(buf.data(), static_cast<std::size_t>(n));
    total += static_cast<std::size_t>(n);
  }
  close(fd);
  return total;
}

// The C library's buffered stream with a 64 KiB buffer: what a program that
// reads small pieces without our stream would use.
template <class Take>
std::size_t read_stdio(const std::string& p, std::vector<char>& buf, Take take) {
  std::FILE* f = std::fopen(p.c_str(), "rb");
  // The C library takes the size only with a buffer given.
  static std::vector<char> stdio_buffer(kPiece);
  std::setvbuf(f, stdio_buffer.data(), _IOFBF, stdio_buffer.size());
  std::size_t total = 0;
  for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), f)) > 0;) {
    take(buf.data(), n);
    total += n;
  }
  std::fclose(f);
  return total;
}

template <class Take>
std::size_t read_bfs(const std::string& p, std::vector<char>& buf, Take take) {
  BFS s{};
  if (!bfs_open(&s, p.c_str(), 1)) std::abort();
  s.quiet_eof = 1;
  std::size_t total = 0;
  for (std::uint32_t n; (n = bfs_read(&s, buf.data(), static_cast<std::uint32_t>(buf.size()))) > 0;) {
    take(buf.data(), n);
    total += n;
  }
  bfs_close(&s);
  return total;
}

std::string whole_file(const std::string& p) {
  std::vector<char> buf(kPiece);
  std::string all;
  read_plain(p, buf, [&](const char* d, std::size_t n) { all.append(d, n); });
  return all;
}

// What the writers wrote and what the readers read must be the same bytes.
void check() {
  static const bool checked = [] {
    write_plain(folder() + "plain.bin");
    write_bfs(folder() + "bfs.bin");
    const std::string expected = whole_file(source());
    bench_require(expected.size() == kTotal, "the source file's size");
    bench_require(whole_file(folder() + "plain.bin") == expected, "the file write(2) wrote");
    bench_require(whole_file(folder() + "bfs.bin") == expected, "the file the stream wrote");
    for (std::size_t size : {std::size_t{4096}, kPiece}) {
      std::vector<char> buf(size);
      std::string got;
      const auto take = [&](const char* d, std::size_t n) { got.append(d, n); };
      read_bfs(source(), buf, take);
      bench_require(got == expected, "the stream's read in pieces of " + std::to_string(size));
      got.clear();
      read_stdio(source(), buf, take);
      bench_require(got == expected, "fread in pieces of " + std::to_string(size));
    }
    return true;
  }();
  (void)checked;
}

constexpr auto kCount = [](const char*, std::size_t) {};

void BM_write_plain(benchmark::State& state) {
  check();
  for (auto _ : state) write_plain(folder() + "plain.bin");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotal));
}

void BM_write_bfs(benchmark::State& state) {
  check();
  for (auto _ : state) write_bfs(folder() + "bfs.bin");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotal));
}

void BM_read_plain(benchmark::State& state) {
  check();
  std::vector<char> buf(kPiece);
  for (auto _ : state) benchmark::DoNotOptimize(read_plain(source(), buf, kCount));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotal));
}

// Reads of state.range(0) bytes at a time through the C library's buffer.
void BM_read_stdio(benchmark::State& state) {
  check();
  std::vector<char> buf(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(read_stdio(source(), buf, kCount));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotal));
}

// Reads of state.range(0) bytes at a time: 65536 and more go straight to the
// target, smaller ones through the stream's window.
void BM_read_bfs(benchmark::State& state) {
  check();
  std::vector<char> buf(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(read_bfs(source(), buf, kCount));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotal));
}

BENCHMARK(BM_write_plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_write_bfs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_stdio)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_bfs)->Arg(65536)->Arg(4096)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"BFS write 100 MB / write(2) in 64 KiB pieces", "BM_write_bfs", "BM_write_plain", {}, 1.3}),
    bench_ratio({"BFS read 100 MB in 64 KiB pieces / read(2) in 64 KiB pieces", "BM_read_bfs/65536", "BM_read_plain", {},
                 1.3}),
    // Pieces smaller than the buffer are copied out of it, as fread copies them
    // out of its own: that is the like-for-like anchor; read(2) in 64 KiB
    // pieces copies nothing twice and is shown for scale.
    bench_ratio({"BFS read 100 MB in 4 KiB pieces / fread in 4 KiB pieces (64 KiB buffer)", "BM_read_bfs/4096",
                 "BM_read_stdio/4096", {}, 1.3}),
    bench_ratio({"BFS read 100 MB in 4 KiB pieces / read(2) in 64 KiB pieces", "BM_read_bfs/4096", "BM_read_plain"}),
};

}  // namespace
