#include "geom/solid/bool_driver.h"

int bool_report = 1;
BoolRun::BoolRun(int op) : op_(op) {}
BoolRun::~BoolRun() = default;
bool BoolRun::running() { return false; }
void BoolRun::set_tolerance(const D_POINT*, const D_POINT*) {}
void BoolRun::install_hooks() {}
int BoolRun::load_bodies() { return 0; }
int BoolRun::cut_and_classify() { return 0; }
int BoolRun::test_result() const { return 0; }
int BoolRun::collect_result(ENT_LIST*, std::int16_t) { return -1; }
int bool_test_touch(const int[2][4]) { return 2; }
