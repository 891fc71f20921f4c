/*
 * Holds the single request, answer and command line that the scanner shares with its neighbours,
 * and copies the answer's raw bytes out as typed values.
 */
#include "macro/request.h"

#include <cstring>

INP_REQ inp_req{};
INP_ANSWER inp_answer{};
CMD_LINE cmd_line{{}, {}, {}, 0, 0, 1};

double req_answer_number() {
  double x = 0;
  std::memcpy(&x, inp_answer.data, 8);
  return x;
}

std::int16_t req_answer_short() {
  std::int16_t n = 0;
  std::memcpy(&n, inp_answer.data, 2);
  return n;
}

const char* req_answer_text() { return reinterpret_cast<const char*>(inp_answer.data); }

const std::vector<std::uint8_t>& req_answer_whole() { return macro_state.inp_answer_whole; }
