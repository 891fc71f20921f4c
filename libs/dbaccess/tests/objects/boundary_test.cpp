// The library's one boundary: what reaches an operation's report and result
// for each kind of throw, a failing report, and a failure value that passes an
// error on.
#include "libs/dbaccess/objects/boundary.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "libs/dbaccess/engine/errors.h"

namespace {

std::string text_or_none(const std::optional<std::string>& s) { return s.value_or("<none>"); }

TEST(DabrixBoundary, EveryThrowIsReportedAsTheLibrarysError) {
  struct Case {
    void (*thrower)();
    HRESULT code;
    const char* source;
    const char* description;
  };
  const Case cases[] = {
      // The library's own and SQLite's errors are reported as they were raised.
      {[] { dbx::raise(dbx::kErrNoCurrentRecord, "Нет текущей записи"); }, dbx::kErrNoCurrentRecord, "Dabrix",
       "Нет текущей записи"},
      {[] { dbx::raise(dbx::kErrDiskFull, "disk full", dbx::kSourceEngine); }, dbx::kErrDiskFull, "SQLite",
       "disk full"},
      // What the library did not raise itself becomes its own.
      {[] { throw std::bad_alloc(); }, E_OUTOFMEMORY, "Dabrix", "Недостаточно памяти"},
      {[] { throw std::length_error("vector"); }, E_FAIL, "Dabrix", "vector"},
      {[] { throw plat::ComError(dbx::kErrDiskFull); }, dbx::kErrDiskFull, "Dabrix", "<none>"},
  };
  for (const Case& c : cases) {
    plat::ComError seen(S_OK);
    const int result = dbx::boundary(
        -1,
        [&] {
          c.thrower();
          return 1;
        },
        [&](const plat::ComError& e) { seen = e; });
    EXPECT_EQ(result, -1) << c.description;
    EXPECT_EQ(seen.code(), c.code) << c.description;
    EXPECT_EQ(text_or_none(seen.source()), c.source) << c.description;
    EXPECT_EQ(text_or_none(seen.description()), c.description);
    EXPECT_EQ(seen.error_message(), dbx::code_meaning(c.code)) << c.description;
  }
  EXPECT_EQ(dbx::boundary(-1, [] { return 7; }, dbx::quietly), 7);
}

TEST(DabrixBoundary, TheFailureValueMayDependOnTheErrorAndAReportThatFailsIsDropped) {
  auto code_of = [](const plat::ComError& e) { return static_cast<int>(e.code()); };
  const int result = dbx::boundary(
      code_of, []() -> int { dbx::raise(dbx::kXactNoTransaction, "Нет транзакции"); },
      [](const plat::ComError&) { throw std::bad_alloc(); });
  EXPECT_EQ(result, static_cast<int>(dbx::kXactNoTransaction));

  // A failure value that throws passes the error on, as the factories pass a
  // construction's COM error.
  auto pass_on = [](const plat::ComError& e) -> int { throw e; };
  try {
    dbx::boundary(pass_on, []() -> int { dbx::raise(E_POINTER, "Нет объекта"); }, dbx::quietly);
    ADD_FAILURE() << "the error did not pass";
  } catch (const plat::ComError& e) {
    EXPECT_EQ(e.code(), E_POINTER);
    EXPECT_EQ(text_or_none(e.description()), "Нет объекта");
  }
}

}  // namespace
