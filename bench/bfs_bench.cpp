// The buffered binary stream against plain read and write of the same bytes in
// 64 KiB pieces, the anchor, in the same run: 100 MB written to a file and read
// back (from the page cache). The stream copies through its one buffer, so it
// should cost little more than the system calls themselves.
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

void BM_write_plain(benchmark::State& state) {
  const std::string p = folder() + "plain.bin";
  for (auto _ : state) {
    const int fd = open(p.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    for (std::size_t done = 0; done < kTotal; done += kPiece)
      if (write(fd, piece().data(), std::min(kPiece, kTotal - done)) < 0) state.SkipWithError("write");
    close(fd);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotal));
}

void BM_write_bfs(benchmark::State& state) {
  const std::string p = folder() + "bfs.bin";
  for (auto _ : state) {
    BFS s{};
    if (!bfs_open(&s, p.c_str(), 2)) state.SkipWithError("open");
    for (std::size_t done = 0; done < kTotal; done += kPiece)
      bfs_write(&s, static_cast<std::uint32_t>(std::min(kPiece, kTotal - done)), piece().data());
    bfs_close(&s);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotal));
}

void BM_read_plain(benchmark::State& state) {
  const std::string& p = source();
  std::vector<char> buf(kPiece);
  for (auto _ : state) {
    const int fd = open(p.c_str(), O_RDONLY);
    std::size_t total = 0;
    for (ssize_t n; (n = read(fd, buf.data(), buf.size())) > 0;) total += static_cast<std::size_t>(n);
    close(fd);
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotal));
}

// Reads of state.range(0) bytes at a time: 65536 and more go straight to the
// target, smaller ones through the stream's window.
void BM_read_bfs(benchmark::State& state) {
  const std::string& p = source();
  const auto size = static_cast<std::uint32_t>(state.range(0));
  std::vector<char> buf(size);
  for (auto _ : state) {
    BFS s{};
    if (!bfs_open(&s, p.c_str(), 1)) state.SkipWithError("open");
    s.quiet_eof = 1;
    std::size_t total = 0;
    for (std::uint32_t n; (n = bfs_read(&s, buf.data(), size)) > 0;) total += n;
    bfs_close(&s);
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotal));
}

BENCHMARK(BM_write_plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_write_bfs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_bfs)->Arg(65536)->Arg(4096)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"BFS write 100 MB / write(2) in 64 KiB pieces", "BM_write_bfs", "BM_write_plain", {}, 1.3}),
    bench_ratio({"BFS read 100 MB in 64 KiB pieces / read(2) in 64 KiB pieces", "BM_read_bfs/65536", "BM_read_plain", {},
                 1.3}),
    bench_ratio({"BFS read 100 MB in 4 KiB pieces / read(2) in 64 KiB pieces", "BM_read_bfs/4096", "BM_read_plain", {},
                 1.3}),
};

}  // namespace
