/*
 * Checks how a connection string is split into keys and values, how passwords in one are masked,
 * and how a value is quoted to go into one. The result of ConnectionString::parse tests false for
 * malformed text, so it is asserted before find or keys is used on it. mask_passwords takes plain
 * text, including text that parse refuses. The last test sends quoted values back through parse,
 * so the two must agree on the quoting rules.
 */
#include "libs/dbaccess/engine/connection_string.h"

#include <gtest/gtest.h>

namespace {

using dbx::ConnectionString;

TEST(ConnectionString, KeysAndValues) {
  const auto cs = ConnectionString::parse(
      " Provider = Microsoft.Jet.OLEDB.4.0 ; Data Source=\"C:\\Мои базы\\a;b.mdb\";"
      "User ID='O''Brien'; Extended Properties=\"dBase IV\";;mode=Read;MODE=ReadWrite;");
  ASSERT_TRUE(cs);
  EXPECT_EQ(*cs->find("provider"), "Microsoft.Jet.OLEDB.4.0");
  EXPECT_EQ(*cs->find("DATA SOURCE"), "C:\\Мои базы\\a;b.mdb");
  EXPECT_EQ(*cs->find("User ID"), "O'Brien");
  EXPECT_EQ(*cs->find("Extended Properties"), "dBase IV");
  EXPECT_EQ(*cs->find("Mode"), "ReadWrite");  // the last one counts
  EXPECT_EQ(cs->find("Password"), nullptr);
  // Both mode and MODE are counted, and the empty part between the two semicolons is not: four
  // other keys and these two make six.
  EXPECT_EQ(cs->keys().size(), 6u);

  // A key with nothing after its equals sign is present with an empty value, whereas find gives
  // nullptr for an absent key.
  const auto empty_value = ConnectionString::parse("Provider=x;Jet OLEDB:Database password=");
  ASSERT_TRUE(empty_value);
  EXPECT_EQ(*empty_value->find("Jet OLEDB:Database Password"), "");
  EXPECT_TRUE(ConnectionString::parse(""));
  EXPECT_TRUE(ConnectionString::parse(" ; ;"));

  for (const char* bad : {"Data Source=\"open", "Provider", "a=1;junk;b=2", "=value", "a='x' y"})
    EXPECT_FALSE(ConnectionString::parse(bad)) << bad;
}

TEST(ConnectionString, MasksPasswords) {
  // Where the text stops parsing, the rest is masked whole: after junk, PWD=x becomes ***. The
  // same holds inside a quoted Extended Properties value.
  const struct {
    const char* text;
    const char* masked;
  } cases[] = {
      {"Provider=p;Data Source=a.mdb", "Provider=p;Data Source=a.mdb"},
      {"Provider=p;Jet OLEDB:Database Password=secret;Mode=Read", "Provider=p;Jet OLEDB:Database Password=***;Mode=Read"},
      {"Password=\"se;cret\";User ID=Admin", "Password=***;User ID=Admin"},
      {"pwd = 'a''b' ; x=1", "pwd = *** ; x=1"},
      {"Provider=p;Jet OLEDB:Database password=", "Provider=p;Jet OLEDB:Database password="},
      {"Jet OLEDB:New Database Password=n;Password=m", "Jet OLEDB:New Database Password=***;Password=***"},
      {"Provider=p;Password=\"unclosed", "Provider=p;***"},
      {"junk;PWD=x", "junk;***"},
      {"Data Source=d;Extended Properties=\"dBase IV;PWD=s3\"", "Data Source=d;Extended Properties=\"dBase IV;***\""},
      {"Extended Properties='Excel 8.0;Password=a''b';X=1", "Extended Properties=\"Excel 8.0;***\";X=1"},
      {"Extended Properties=\"HDR=NO;PWD=x;IMEX=1\"", "Extended Properties=\"HDR=NO;PWD=***;IMEX=1\""},
      {"Extended Properties=\"HDR=NO\"", "Extended Properties=\"HDR=NO\""},
  };
  for (const auto& c : cases) EXPECT_EQ(dbx::mask_passwords(c.text), c.masked) << c.text;
}

// A value quoted for a connection string reads back as itself, and stays as
// it is where nothing in it needs quotes.
TEST(ConnectionString, QuotedValuesReadBackAsThemselves) {
  const struct {
    const char* value;
    const char* quoted;
  } cases[] = {
      {"/home/u/a.mdb", "/home/u/a.mdb"},
      {"/home/u/Мои базы/a b.mdb", "/home/u/Мои базы/a b.mdb"},
      {"/tmp/a;Password=x.mdb", "\"/tmp/a;Password=x.mdb\""},
      {"/tmp/it's", "/tmp/it's"},
      {"'lead", "\"'lead\""},
      {"\"lead;", "\"\"\"lead;\""},
      {" blank", "\" blank\""},
      {"blank ", "\"blank \""},
      {"a]b=c", "a]b=c"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dbx::quote_conn_value(c.value), c.quoted) << c.value;
    // The key after the value shows that nothing leaks out: unquoted, /tmp/a;Password=x.mdb would
    // end at its semicolon and add a third key.
    const auto cs = ConnectionString::parse("Data Source=" + dbx::quote_conn_value(c.value) + ";Mode=Read");
    ASSERT_TRUE(cs) << c.value;
    EXPECT_EQ(*cs->find("Data Source"), c.value);
    EXPECT_EQ(*cs->find("Mode"), "Read") << c.value;
    EXPECT_EQ(cs->keys().size(), 2u) << c.value;
  }
  EXPECT_EQ(dbx::jet_connection("/a;b"), "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"/a;b\"");
}

}  // namespace
