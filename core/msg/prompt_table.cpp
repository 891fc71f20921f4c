#include "core/msg/prompt_table.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/msg/txt.h"

namespace {

constexpr int kPromptTextMax = 255;

struct PromptEntry {
  std::int32_t id;
  const char* text;
};

char* g_prompt_texts = nullptr;      // every text one after another, each with its NUL
PromptEntry* g_prompt_entries = nullptr;   // sorted by the 16-bit id
std::int32_t g_prompt_count = 0;
TEXT_ID_PAIR g_prompt_result{0, ""};

std::int16_t prompt_key(std::int32_t id) { return static_cast<std::int16_t>(id); }

}  // namespace

void prompt_table_free() {
  VFree(g_prompt_texts);
  VFree(g_prompt_entries);
  g_prompt_texts = nullptr;
  g_prompt_entries = nullptr;
  g_prompt_count = 0;
}

int prompt_table_count() { return g_prompt_count; }

int prompt_table_load(const TEXT_RANGE* ranges, int count, TextSourceFn source) {
  prompt_table_free();
  if (!source) source = &txt_lang_string;
  struct Loaded {
    std::int32_t id;
    std::size_t at;
  };
  std::vector<Loaded> loaded;
  std::vector<char> bytes;
  char buf[kPromptTextMax + 1];
  for (int r = 0; r < count; ++r) {
    // Ids past 16 bits would alias other texts.
    if (ranges[r].first < 0 || ranges[r].last > 32767) return 0;
    for (std::int32_t id = ranges[r].first; id <= ranges[r].last; ++id) {
      buf[0] = '\0';
      const int n = source(id, buf, sizeof buf);
      if (n <= 0 || !buf[0]) continue;
      loaded.push_back({id, bytes.size()});
      bytes.insert(bytes.end(), buf, buf + std::strlen(buf) + 1);
    }
  }
  std::stable_sort(loaded.begin(), loaded.end(), [](const Loaded& a, const Loaded& b) { return prompt_key(a.id) < prompt_key(b.id); });
  // Overlapping ranges load an id twice; the first stays.
  loaded.erase(std::unique(loaded.begin(), loaded.end(), [](const Loaded& a, const Loaded& b) { return a.id == b.id; }),
               loaded.end());
  if (loaded.empty()) return 1;
  g_prompt_texts = static_cast<char*>(VMalloc(static_cast<std::int32_t>(bytes.size())));
  std::memcpy(g_prompt_texts, bytes.data(), bytes.size());
  g_prompt_entries = static_cast<PromptEntry*>(VMalloc(static_cast<std::int32_t>(loaded.size() * sizeof(PromptEntry))));
  for (std::size_t i = 0; i < loaded.size(); ++i) g_prompt_entries[i] = {loaded[i].id, g_prompt_texts + loaded[i].at};
  g_prompt_count = static_cast<std::int32_t>(loaded.size());
  return 1;
}

const TEXT_ID_PAIR* prompt_text_by_id(int id) {
  const std::int16_t k = prompt_key(id);
  std::int32_t lo = 0, hi = g_prompt_count;
  while (lo < hi) {
    const std::int32_t mid = (lo + hi) >> 1;
    if (prompt_key(g_prompt_entries[mid].id) < k)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo < g_prompt_count && prompt_key(g_prompt_entries[lo].id) == k && g_prompt_entries[lo].id == id)
    g_prompt_result = {id, g_prompt_entries[lo].text};
  else
    g_prompt_result = {id, ""};
  return &g_prompt_result;
}
