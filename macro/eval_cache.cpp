// The parsed expressions kept between evaluations, and the running of their
// steps. A macro's loop evaluates the same texts over and over; parsing one
// costs as much as computing it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "macro/builtins.h"
#include "macro/eval.h"
#include "macro/eval_parse.h"

namespace {

enum : std::uint8_t { kEmpty, kSeen, kParsed, kRefused };

struct Entry {
  std::uint64_t hash = 0;
  std::string key;
  int (*terminator)(int) = nullptr;  // what ended expressions when it was met
  std::unique_ptr<MAC_PROGRAM> program;
  // Seen: met once, parsed each time until met again. Refused: the text does
  // not parse, and is parsed each time for its errors.
  std::uint8_t state = kEmpty;
};

// Keyed by the text from the expression's start to the end of its line, which
// holds all the lexer reads; open addressing over a power of two of slots,
// at most half of them used. Full, it starts again.
constexpr std::size_t kSlots = 4096;
constexpr std::size_t kUsedMax = kSlots / 2;
constexpr std::size_t kKeyMax = 512;
std::vector<Entry> g_slots;
std::size_t g_used = 0;
// Programs running (a built-in may evaluate expressions of its own): while
// any runs, none is dropped.
int g_running = 0;

// The entries last found at a text's address: a loop evaluates its texts
// where they lie, and one comparison of the text then finds its entry.
struct Recent {
  const char* text = nullptr;
  Entry* entry = nullptr;
  // The entry's key, program and terminator as they were when it was parsed:
  // an entry that loses its program loses its recent places too.
  const char* key = nullptr;
  const MAC_PROGRAM* program = nullptr;
  int (*terminator)(int) = nullptr;
};
constexpr std::size_t kRecent = 256;
Recent g_recent[kRecent];

std::size_t recent_index(const char* text) {
  // The first character tells apart texts that take turns at one address (a
  // line's operands after the same command word).
  const auto address = reinterpret_cast<std::uintptr_t>(text);
  return ((address >> 3) ^ (address >> 11) ^ static_cast<unsigned char>(*text) * 0x9Du) & (kRecent - 1);
}

// Eight bytes at a time, each word mixed by one multiplication; the high
// bits folded down, since the slot is taken from the low ones.
std::uint64_t text_hash(const char* text, std::size_t n) {
  std::uint64_t h = n * 0x9E3779B97F4A7C15u;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text + i, 8);
    h = (h ^ word) * 0xBF58476D1CE4E5B9u;
    h ^= h >> 31;
  }
  std::uint64_t tail = 0;
  for (std::size_t k = 0; i + k < n; ++k) tail |= std::uint64_t{static_cast<unsigned char>(text[i + k])} << (8 * k);
  h = (h ^ tail) * 0x94D049BB133111EBu;
  return h ^ (h >> 32);
}

// The slot of the key, or the empty slot where it would go.
Entry& slot_of(std::uint64_t hash, const char* text, std::size_t n) {
  const std::size_t mask = g_slots.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    Entry& e = g_slots[i];
    if (e.state == kEmpty) return e;
    if (e.hash == hash && e.key.size() == n && std::memcmp(e.key.data(), text, n) == 0) return e;
  }
}

}  // namespace

namespace {

// The cache's look-up past the recent places: kept out of the usual path.
__attribute__((noinline)) const MAC_PROGRAM* program_of_text(const char* text, Recent& recent) {
  MAC_INTERP& m = mac_interp;
  const std::size_t n = std::strlen(text);
  if (n > kKeyMax) return nullptr;
  if (g_slots.empty()) g_slots.resize(kSlots);
  const std::uint64_t hash = text_hash(text, n);
  Entry* e = &slot_of(hash, text, n);
  // A text met once may never come again: it is parsed, and only marked.
  if (e->state == kEmpty) {
    if (g_used >= kUsedMax) {
      if (g_running) return nullptr;
      for (Entry& old : g_slots) old = Entry{};
      for (Recent& r : g_recent) r = Recent{};
      g_used = 0;
      e = &slot_of(hash, text, n);
    }
    e->hash = hash;
    e->key.assign(text, n);
    e->terminator = m.is_terminator;
    e->state = kSeen;
    ++g_used;
    return nullptr;
  }
  if (e->terminator != m.is_terminator) {
    if (g_running) return nullptr;
    for (Recent& r : g_recent)
      if (r.entry == e) r = Recent{};
    e->terminator = m.is_terminator;
    e->program.reset();
    e->state = kSeen;
    return nullptr;
  }
  if (e->state == kParsed) recent = Recent{text, e, e->key.c_str(), e->program.get(), e->terminator};
  if (e->state != kSeen) return e->program.get();
  auto program = std::make_unique<MAC_PROGRAM>();
  const bool parsed = mac_program_record(text, program.get());
  m.pc = text;
  mac_set_error(MAC_ERR_NONE, nullptr);
  if (!parsed) {
    e->state = kRefused;
    return nullptr;
  }
  e->program = std::move(program);
  e->state = kParsed;
  recent = Recent{text, e, e->key.c_str(), e->program.get(), e->terminator};
  return e->program.get();
}

}  // namespace

const MAC_PROGRAM* mac_program_of(const char* text) {
  if (!text) return nullptr;
  Recent& recent = g_recent[recent_index(text)];
  if (recent.text == text && recent.terminator == mac_interp.is_terminator && std::strcmp(recent.key, text) == 0)
    return recent.program;
  return program_of_text(text, recent);
}

bool mac_program_run(const MAC_PROGRAM& program, const char* start, int* form) {
  MAC_INTERP& m = mac_interp;
  struct Running {
    Running() { ++g_running; }
    ~Running() { --g_running; }
  } const running;
  MAC_PARSE p(start);
  const MAC_STEP* const steps = program.steps.data();
  const std::size_t count = program.steps.size();
  const char* const texts = program.texts.data();
  for (std::size_t i = 0; i < count;) {
    const MAC_STEP& s = steps[i];
    m.pc = start + s.pc;
    bool ok = true;
    switch (s.kind) {
      case MAC_STEP_VAR: ok = mac_parse_push(mac_lookup_folded(texts + s.arg, s.length, 0)); break;
      case MAC_STEP_NUMBER: ok = mac_parse_push(mac_number_result(s.number)); break;
      case MAC_STEP_TEXT: ok = mac_parse_push(mac_set_result(MAC_STRING, texts + s.arg)); break;
      case MAC_STEP_ARRAY: ok = mac_parse_push(mac_lookup_array(texts + s.arg, s.length)); break;
      case MAC_STEP_INDEX: ok = mac_parse_index(s.arg, texts + s.name); break;
      case MAC_STEP_FUNCTION: {
        // The name's reference as found last time, while the index is the same.
        const std::uint32_t generation = mac_builtin_index_generation();
        MAC_REF ref = generation && s.generation == generation ? s.ref : 0;
        if (!ref) {
          ref = mac_builtin_lookup_folded(texts + s.arg, s.length);
          s.ref = ref;
          s.generation = mac_builtin_index_generation();
        }
        ok = mac_parse_push(ref);
        break;
      }
      case MAC_STEP_CALL: ok = mac_parse_push(mac_builtin_call(s.arg)); break;
      case MAC_STEP_APPLY: ok = mac_parse_apply(p, s.arg); break;
      case MAC_STEP_TEST: {
        const MAC_REF c = mac_pop();
        double x = 0;
        if (!c) {
          ok = false;
        } else if (!mac_get_number(c, &x)) {
          ok = mac_parse_fail(MAC_ERR_TYPE, "iif(Error,,)");
        } else if (std::trunc(x) == 0) {
          i = static_cast<std::size_t>(s.arg);
          continue;
        }
        break;
      }
      case MAC_STEP_JUMP: i = static_cast<std::size_t>(s.arg); continue;
      case MAC_STEP_CHOSEN: ok = mac_iif_chosen_ok(s.arg); break;
      default: ok = mac_parse_fail(MAC_ERR_INTERNAL); break;
    }
    if (!ok) {
      m.expression_end = start + s.end;
      return false;
    }
    ++i;
  }
  // The end of the parse: the form, as evaluate() gives it.
  m.pc = start + program.pc;
  m.expression_end = start + program.end;
  int f = program.show ? MAC_FORM_SHOW : MAC_FORM_PLAIN;
  if (p.assigned && f == MAC_FORM_PLAIN) f = MAC_FORM_ASSIGN;
  if (program.named_equals) {
    if (f != MAC_FORM_PLAIN) return mac_parse_fail(MAC_ERR_SYNTAX);
    f = MAC_FORM_NAMED;
  }
  if (m.value_depth != 1) return mac_parse_fail(MAC_ERR_INTERNAL);
  if (form) *form = f;
  return true;
}
