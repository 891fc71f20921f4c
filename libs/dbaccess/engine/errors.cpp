/*
 * Ties each code the library raises to its Russian meaning and to the SQLite results that turn
 * into it, and throws plat::ComError built from that table. A SQLite failure enters through
 * raise_sqlite, gets its code from code_of_sqlite and leaves through raise; the library's own
 * failures go straight to raise. Both ways end in make_error, which attaches the meaning that
 * code_meaning finds. The lookups scan kErrors from the top and stop at the first row that fits,
 * so the order of its rows matters.
 */
#include "libs/dbaccess/engine/errors.h"

#include <sqlite3.h>

#include <utility>

#include "platform/text/codepage.h"

namespace dbx {
namespace {

// One row per code the library raises. A row takes the SQLite primary results
// listed with it (0 ends the list); with a message prefix, only failures whose
// message starts with it (such rows come before the general row of their result).
// A null meaning leaves the system's text (plat::com_code_meaning).
struct ErrorRow {
  HRESULT code;
  const char* meaning;
  // The longest list, that of E_FAIL, fills all ten places: nine results and the closing 0. One
  // more result there needs a larger array. SQLITE_OK is 0 too, so it can't be listed.
  int sqlite[10];
  const char* message_prefix;
};

// Shared by two rows of one code: row_of_code finds only the first of them, so their texts must
// not differ.
constexpr const char* kDataOverflowMeaning = "Значение не помещается в поле";

// The row for "no such table" must stay above the general SQLITE_ERROR row, and the jet_len_ row
// above the general SQLITE_CONSTRAINT row; below them they would never be reached.
constexpr ErrorRow kErrors[] = {
    {E_FAIL,
     nullptr,
     {SQLITE_IOERR, SQLITE_CORRUPT, SQLITE_NOTFOUND, SQLITE_PROTOCOL, SQLITE_SCHEMA, SQLITE_NOLFS, SQLITE_NOTADB,
      SQLITE_FORMAT, SQLITE_EMPTY, 0},
     nullptr},
    {E_UNEXPECTED, nullptr, {SQLITE_INTERNAL, SQLITE_MISUSE, 0}, nullptr},
    {E_ABORT, nullptr, {SQLITE_ABORT, SQLITE_INTERRUPT, 0}, nullptr},
    {E_OUTOFMEMORY, nullptr, {SQLITE_NOMEM, 0}, nullptr},
    {E_INVALIDARG, nullptr, {SQLITE_RANGE, 0}, nullptr},
    {E_POINTER, nullptr, {0}, nullptr},
    {kErrFileNotFound, "Не удается найти указанный файл.", {0}, nullptr},
    {kErrSharingViolation, "Файл занят другим процессом.", {SQLITE_BUSY, 0}, nullptr},
    {kErrLockViolation, "Часть файла заблокирована другим процессом.", {SQLITE_LOCKED, 0}, nullptr},
    {kErrFileExists, "Файл уже существует.", {0}, nullptr},
    {kErrOpenFailed, "Не удается открыть файл.", {SQLITE_CANTOPEN, 0}, nullptr},
    {kErrDiskFull, "Недостаточно места на диске.", {SQLITE_FULL, 0}, nullptr},
    {kDbNoTable, "Таблица или запрос не найдены", {SQLITE_ERROR, 0}, "no such table"},
    {kDbErrorsInCommand, "Ошибка в тексте команды", {SQLITE_ERROR, 0}, nullptr},
    // A text longer than its column's size (jetsql/translator.h names the constraint): Jet's "field too small".
    {kDbDataOverflow, kDataOverflowMeaning, {SQLITE_CONSTRAINT, 0}, "CHECK constraint failed: jet_len_"},
    {kDbIntegrityViolation, "Нарушена целостность данных", {SQLITE_CONSTRAINT, 0}, nullptr},
    {kDbCantConvertValue, "Значение не приводится к типу поля", {SQLITE_MISMATCH, 0}, nullptr},
    {kDbDataOverflow, kDataOverflowMeaning, {SQLITE_TOOBIG, 0}, nullptr},
    {kDbPermissionDenied, "Нет прав на запись: база данных только для чтения", {SQLITE_PERM, SQLITE_READONLY, 0},
     nullptr},
    {kDbAuthFailed, "Проверка подлинности не пройдена", {SQLITE_AUTH, 0}, nullptr},
    {kDbParamNotOptional, "Не заданы значения одного или нескольких параметров", {0}, nullptr},
    {kDbNoCommand, "Текст команды не задан", {0}, nullptr},
    {kXactNoTransaction, "Нет начатой транзакции", {0}, nullptr},
    {kXactTooDeep, "Превышена допустимая вложенность транзакций", {0}, nullptr},
    {kErrInvalidArgument, "Недопустимые аргументы: неверный тип, значение вне диапазона или несовместимые значения",
     {0}, nullptr},
    {kErrNoCurrentRecord, "Нет текущей записи: начало или конец набора, либо запись удалена", {0}, nullptr},
    {kErrIllegalOperation, "Операция недопустима в этом состоянии", {0}, nullptr},
    {kErrInTransaction, "Соединение нельзя закрыть, пока не завершена транзакция", {0}, nullptr},
    {kErrFeatureNotAvailable, "Операция не поддерживается", {0}, nullptr},
    {kErrItemNotFound, "Элемент с таким именем или номером не найден в коллекции", {0}, nullptr},
    {kErrObjectInCollection, "Объект уже находится в коллекции", {0}, nullptr},
    {kErrDataConversion, "Значение неподходящего типа для этой операции", {0}, nullptr},
    {kErrObjectClosed, "Операция недопустима: объект закрыт", {0}, nullptr},
    {kErrObjectOpen, "Операция недопустима: объект открыт", {0}, nullptr},
    {kErrProviderNotFound, "Поставщик данных не найден", {0}, nullptr},
    {kErrInvalidParamInfo, "Параметр описан неверно или не полностью", {0}, nullptr},
    {kErrInvalidConnection, "Соединение закрыто или не может быть использовано для этой операции", {0}, nullptr},
};

// Null for a code without a row; code_meaning then takes the system's text.
const ErrorRow* row_of_code(HRESULT code) {
  for (const ErrorRow& r : kErrors)
    if (r.code == code) return &r;
  return nullptr;
}

}  // namespace

std::string code_meaning(HRESULT code) {
  const ErrorRow* r = row_of_code(code);
  return r && r->meaning ? std::string(r->meaning) : plat::com_code_meaning(code);
}

plat::ComError make_error(HRESULT code, std::string description, const char* source) {
  plat::ComError e(code, std::string(source), std::move(description));
  e.set_error_message(code_meaning(code));
  return e;
}

void raise(HRESULT code, std::string description, const char* source) {
  throw make_error(code, std::move(description), source);
}

HRESULT code_of_sqlite(int rc, std::string_view message) {
  // An extended result keeps its primary one in the low byte: SQLITE_CONSTRAINT_UNIQUE is 2067,
  // and 2067 & 0xFF gives 19, SQLITE_CONSTRAINT.
  const int primary = rc & 0xFF;
  for (const ErrorRow& r : kErrors) {
    for (int s : r.sqlite) {
      if (s == 0) break;
      if (s != primary) continue;
      // substr stops at the end of a short message, so a message shorter than the prefix just
      // compares unequal.
      if (r.message_prefix && message.substr(0, std::string_view(r.message_prefix).size()) != r.message_prefix)
        continue;
      return r.code;
    }
  }
  // A result that no row lists counts as a general failure.
  return E_FAIL;
}

void raise_sqlite(sqlite3* db, int rc) {
  const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  // Copied at once, because SQLite may overwrite its message buffer at the next call on the
  // connection. The prefixes are matched against this UTF-8 text; only the description is
  // converted.
  const std::string message = msg ? msg : "";
  raise(code_of_sqlite(rc, message), plat::utf8_to_cp1251(message), kSourceEngine);
}

void raise_sqlite(int rc, std::string description) {
  // sqlite3_errstr gives the general text of a result, which starts with none of the prefixes.
  // SQLITE_ERROR therefore becomes kDbErrorsInCommand here, and SQLITE_CONSTRAINT
  // kDbIntegrityViolation.
  raise(code_of_sqlite(rc, sqlite3_errstr(rc)), std::move(description), kSourceEngine);
}

}  // namespace dbx
