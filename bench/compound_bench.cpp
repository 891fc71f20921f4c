// Opening a compound library of 2,000 streams (the file read, every storage
// and stream taken into memory, the tree built, the file held; then closed)
// against libgsf's own walk of the same file reading every stream, the
// anchor, in the same run. The library's open should cost at most 2 times the
// anchor.
#include <benchmark/benchmark.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "core/filelib/compound.h"
#include "core/text/textutil.h"

namespace {

// Times two ways of opening one compound file of 20 storages with 100 streams each. BenchFile
// writes the file on first use and removes its folder at exit; both benchmarks fetch it through
// get() and skip with an error when it could not be made. Before the timed loop each calls check,
// which reads the streams through both libraries once per run and compares them with the bytes
// stream_size and stream_byte predict. The loops then confirm the number of streams, so an
// incomplete open is not timed as a fast one.
constexpr int kStorages = 20;
constexpr int kStreamsEach = 100;

// Byte i of every stream; stream i of storage s holds the first stream_size(s, i).
guint8 stream_byte(std::size_t i) { return static_cast<guint8>(i * 7); }
// Sizes stay below 9,000, the length of the pattern buffer they are cut from. Stream 0 of storage
// 0 is empty, and stream 93 of storage 0 gets 9021 % 9000 = 21 bytes.
std::size_t stream_size(int s, int i) { return static_cast<std::size_t>((i * 97 + s * 31) % 9000); }

// The file, made once through libgsf: kStorages storages of kStreamsEach
// streams, small and large ones mixed.
struct BenchFile {
  std::string folder;
  std::string path;
  bool ok = false;

  static BenchFile& get() {
    static BenchFile instance;
    return instance;
  }

  BenchFile() {
    char pattern[] = "/tmp/p13_compound_bench_XXXXXX";
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array. On
    // failure folder stays empty, which tells the destructor there is nothing to remove, and ok
    // stays false.
    if (!mkdtemp(pattern)) return;
    folder = pattern;
    path = folder + "/bench.ole";
    gsf_init();
    text_init_tables();
    GsfOutput* sink = gsf_output_stdio_new(path.c_str(), nullptr);
    if (!sink) return;
    GsfOutfile* ole = gsf_outfile_msole_new(sink);
    std::vector<guint8> bytes(9000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = stream_byte(i);
    ok = true;
    for (int s = 0; s < kStorages; ++s) {
      const std::string storage_name = "Storage" + std::to_string(s);
      GsfOutput* storage = gsf_outfile_new_child(ole, storage_name.c_str(), TRUE);
      for (int i = 0; i < kStreamsEach; ++i) {
        const std::string name = "item" + std::to_string(i) + ".dat";
        GsfOutput* stream = gsf_outfile_new_child(GSF_OUTFILE(storage), name.c_str(), FALSE);
        const std::size_t size = stream_size(s, i);
        // ok stands last so that a failure in an earlier stream does not short-circuit the write
        // and close of this one, while still being remembered.
        ok = gsf_output_write(stream, size, bytes.data()) && gsf_output_close(stream) && ok;
        g_object_unref(stream);
      }
      ok = gsf_output_close(storage) && ok;
      g_object_unref(storage);
    }
    // The children are closed before their parent: streams first, then their storage, then the
    // root, whose closing completes the file.
    ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
    g_object_unref(ole);
    g_object_unref(sink);
  }

  ~BenchFile() {
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
};

bool holds_stream(const std::vector<guint8>& got, int s, int i) {
  if (got.size() != stream_size(s, i)) return false;
  for (std::size_t k = 0; k < got.size(); ++k)
    if (got[k] != stream_byte(k)) return false;
  return true;
}

// Counts the streams below a storage by recursion. libgsf gives a negative child count for a
// stream and zero or more for a storage, so an empty storage is descended into and adds nothing.
// The buffer is shared through the whole walk and keeps its capacity, which avoids an allocation
// per stream.
int walk(GsfInfile* storage, std::vector<guint8>& buffer) {
  int streams = 0;
  const int n = gsf_infile_num_children(storage);
  for (int i = 0; i < n; ++i) {
    GsfInput* child = gsf_infile_child_by_index(storage, i);
    if (gsf_infile_num_children(GSF_INFILE(child)) >= 0) {
      streams += walk(GSF_INFILE(child), buffer);
    } else {
      const auto size = static_cast<std::size_t>(gsf_input_size(child));
      buffer.resize(size);
      // The size can be 0, as for the first stream of the first storage; there is nothing to read
      // then.
      if (size > 0) gsf_input_read(child, size, buffer.data());
      ++streams;
    }
    g_object_unref(child);
  }
  return streams;
}

// Both sides must see every stream with its bytes: libgsf by name, the library
// through its items.
void check(const BenchFile& f) {
  // A function-local static runs the comparison once, for whichever benchmark comes first.
  static const bool checked = [&f] {
    GsfInput* input = gsf_input_stdio_new(f.path.c_str(), nullptr);
    GsfInfile* ole = gsf_infile_msole_new(input, nullptr);
    CCompoundLibVrt lib;
    bool same = ole && lib.Open(f.path.c_str(), "", "*.*", '|');
    std::vector<guint8> got;
    for (int s = 0; same && s < kStorages; ++s)
      for (int i = 0; same && i < kStreamsEach; ++i) {
        const std::string storage = "Storage" + std::to_string(s), name = "item" + std::to_string(i) + ".dat";
        GsfInput* child = gsf_infile_child_by_vname(ole, storage.c_str(), name.c_str(), nullptr);
        got.resize(child ? static_cast<std::size_t>(gsf_input_size(child)) : 0);
        // An empty vector may have a null data pointer, and a null result from gsf_input_read
        // means failure, so an empty stream skips the read and is judged by its size alone.
        same = child && (got.empty() || gsf_input_read(child, got.size(), got.data())) && holds_stream(got, s, i);
        if (child) g_object_unref(child);
        // The separator is the one given to Open, so stream 7 of storage 3 is asked for as
        // "Storage3|item7.dat".
        same = same && lib.OpenItem((storage + "|" + name).c_str());
        got.resize(same ? static_cast<std::size_t>(lib.GetLength()) : 0);
        same = same && lib.Read(got.data(), static_cast<std::int32_t>(got.size())) == static_cast<std::int32_t>(got.size()) &&
               holds_stream(got, s, i);
        lib.CloseItem();
      }
    lib.Close();
    if (ole) g_object_unref(ole);
    g_object_unref(input);
    bench_require(same, "the streams libgsf and the library read");
    return true;
  }();
  (void)checked;
}

// The anchor: libgsf opens the file itself and every stream is read.
void BM_gsf_walk(benchmark::State& state) {
  BenchFile& f = BenchFile::get();
  if (!f.ok) return state.SkipWithError("no file");
  check(f);
  std::vector<guint8> buffer;
  for (auto _ : state) {
    // Input and infile are created inside the loop because parsing the file's structure is part of
    // the cost compared.
    GsfInput* input = gsf_input_stdio_new(f.path.c_str(), nullptr);
    GsfInfile* ole = gsf_infile_msole_new(input, nullptr);
    const int streams = ole ? walk(ole, buffer) : 0;
    if (ole) g_object_unref(ole);
    g_object_unref(input);
    if (streams != kStorages * kStreamsEach) return state.SkipWithError("streams missing");
  }
  state.SetItemsProcessed(state.iterations() * kStorages * kStreamsEach);
}

void BM_compound_open(benchmark::State& state) {
  BenchFile& f = BenchFile::get();
  if (!f.ok) return state.SkipWithError("no file");
  check(f);
  CCompoundLibVrt lib;
  for (auto _ : state) {
    // One library object serves all iterations, with Close ending each before the next Open.
    if (!lib.Open(f.path.c_str(), "", "*.*", '|') || lib.file_count != kStorages * kStreamsEach)
      return state.SkipWithError("open failed");
    lib.Close();
  }
  state.SetItemsProcessed(state.iterations() * kStorages * kStreamsEach);
}

BENCHMARK(BM_gsf_walk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_compound_open)->Unit(benchmark::kMillisecond);

// The array exists for its initialiser, which hands the pair to bench_ratio at start-up. The
// strings must match the benchmark function names.
[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"compound library open of 2,000 streams / libgsf's walk", "BM_compound_open", "BM_gsf_walk", {}, 2}),
};

}  // namespace
