/*
 * Copies the texts of given id ranges into one block and answers look-ups from it. Loading merges
 * the ranges into sorted runs, gathers the texts, then builds a slot array that the runs point
 * into. The returned text pointers lead into that block, so they end with prompt_table_free or the
 * next load.
 */
#include "core/msg/prompt_table.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/msg/txt.h"

namespace {

constexpr int kPromptTextMax = 255;

// The registered ranges, merged where they overlap or touch, each with its
// run of text slots (null: the id has no text). Ids are 16-bit and the ranges
// few, so a look-up is a range test and one index.
struct PromptRange {
  std::int32_t first, last;
  const char** slots;
};

char* g_prompt_texts = nullptr;  // every text one after another, each with its NUL
const char** g_prompt_slots = nullptr;
std::vector<PromptRange> g_prompt_ranges;
std::int32_t g_prompt_count = 0;
TEXT_ID_PAIR g_prompt_result{0, ""};

}  // namespace

void prompt_table_free() {
  VFree(g_prompt_texts);
  VFree(g_prompt_slots);
  g_prompt_texts = nullptr;
  g_prompt_slots = nullptr;
  g_prompt_ranges.clear();
  g_prompt_count = 0;
}

int prompt_table_count() { return g_prompt_count; }

int prompt_table_load(const TEXT_RANGE* ranges, int count, TextSourceFn source) {
  // Freed before the ranges are checked, so a rejected range leaves the table empty.
  prompt_table_free();
  if (!source) source = &txt_lang_string;
  std::vector<TEXT_RANGE> merged;
  for (int r = 0; r < count; ++r) {
    // Ids past 16 bits would alias other texts.
    if (ranges[r].first < 0 || ranges[r].last > 32767) return 0;
    if (ranges[r].first <= ranges[r].last) merged.push_back(ranges[r]);
  }
  // Sorted by first id, each range need only be compared with the last run.
  std::sort(merged.begin(), merged.end(), [](const TEXT_RANGE& a, const TEXT_RANGE& b) { return a.first < b.first; });
  std::vector<TEXT_RANGE> runs;
  for (const TEXT_RANGE& r : merged) {
    // The + 1 joins neighbours: 10..20 and 21..30 become 10..30. The max keeps 1..50 whole when
    // 10..20 follows.
    if (!runs.empty() && r.first <= runs.back().last + 1)
      runs.back().last = std::max(runs.back().last, r.last);
    else
      runs.push_back(r);
  }
  std::int32_t slot_count = 0;
  for (const TEXT_RANGE& r : runs) slot_count += r.last - r.first + 1;
  if (!slot_count) return 1;

  // Offsets are kept instead of pointers because the byte vector moves as it grows; -1 marks an id
  // without text.
  std::vector<std::int32_t> offsets(static_cast<std::size_t>(slot_count), -1);
  std::vector<char> bytes;
  char buf[kPromptTextMax + 1];
  std::int32_t slot = 0;
  for (const TEXT_RANGE& r : runs) {
    for (std::int32_t id = r.first; id <= r.last; ++id, ++slot) {
      buf[0] = '\0';
      if (source(id, buf, sizeof buf) <= 0 || !buf[0]) continue;
      offsets[static_cast<std::size_t>(slot)] = static_cast<std::int32_t>(bytes.size());
      bytes.insert(bytes.end(), buf, buf + std::strlen(buf) + 1);
      // Counts texts found, not ids covered, so it can be less than slot_count.
      ++g_prompt_count;
    }
  }
  if (!bytes.empty()) {
    g_prompt_texts = static_cast<char*>(VMalloc(static_cast<std::int32_t>(bytes.size())));
    std::memcpy(g_prompt_texts, bytes.data(), bytes.size());
  }
  g_prompt_slots = static_cast<const char**>(VMalloc(static_cast<std::int32_t>(slot_count * sizeof(const char*))));
  for (std::int32_t i = 0; i < slot_count; ++i) {
    const std::int32_t at = offsets[static_cast<std::size_t>(i)];
    g_prompt_slots[i] = at >= 0 ? g_prompt_texts + at : nullptr;
  }
  slot = 0;
  for (const TEXT_RANGE& r : runs) {
    // Runs share one slot array: with 1..3 and 10..12 the second starts at slot 3, so id 11 reads
    // slot 4.
    g_prompt_ranges.push_back({r.first, r.last, g_prompt_slots + slot});
    slot += r.last - r.first + 1;
  }
  return 1;
}

const TEXT_ID_PAIR* prompt_text_by_id(int id) {
  const char* text = nullptr;
  // Runs never overlap after merging, so the first match is the only one.
  for (const PromptRange& r : g_prompt_ranges) {
    if (id >= r.first && id <= r.last) {
      text = r.slots[id - r.first];
      break;
    }
  }
  g_prompt_result = {id, text ? text : ""};
  return &g_prompt_result;
}
