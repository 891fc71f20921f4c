#pragma once
// A request block sent to a catalogue back end's slot and its answers read
// back, shared by the back ends' tests. The deriving fixture releases it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "furniture/catalogue/obdb.h"

namespace furn_test {

class RequestBlock {
 protected:
  // Calls a slot with the request (its nums, strs and oids); its result.
  template <class Request>
  int ask(DbBlockFn slot, const Request& r, int slot_number) {
    release();
    slot_ = slot_number;
    b_ = DB_PARAM_BLOCK{};
    DbBridgeBlockInit(&b_, static_cast<int>(r.nums.size()), static_cast<int>(r.strs.size()),
                      static_cast<int>(r.oids.size()));
    std::copy(r.nums.begin(), r.nums.end(), b_.nums);
    std::copy(r.strs.begin(), r.strs.end(), b_.strs);
    std::copy(r.oids.begin(), r.oids.end(), b_.oids);
    return slot(&b_);
  }
  void release() { DbBridgeBlockFree(&b_, slot_); }
  double num(int n) {
    double v = -12345;
    EXPECT_TRUE(answer_num(&b_, n, &v)) << n;
    return v;
  }
  std::string text(int n) {
    std::string v;
    EXPECT_TRUE(answer_text(&b_, n, &v)) << n;
    return v;
  }
  OID answered_oid(int n) {
    OID v{};
    EXPECT_TRUE(answer_oid(&b_, n, &v)) << n;
    return v;
  }
  DB_NAME_LIST names() {
    DB_NAME_LIST list{};
    EXPECT_EQ(DbBridgeTakeNameList(&b_, slot_, &list), 1);
    return list;
  }

  DB_PARAM_BLOCK b_{};
  int slot_ = 0;
};

}  // namespace furn_test
