-- The furniture module's tables in the program's main database, made by
-- make_main_database when the build makes the database. One statement ends
-- with ';'; lines starting with "--" are comments.

-- Option records by group (Key1), two further keys and the parameter code:
-- numbers and texts of at most 255 characters.
CREATE TABLE DefsNumArray (Key1 INTEGER, Key2 INTEGER, Key3 INTEGER, ParCode INTEGER, ParValue DOUBLE);
CREATE TABLE DefsStrArray (Key1 INTEGER, Key2 INTEGER, Key3 INTEGER, ParCode INTEGER, ParValue TEXT(255));
CREATE INDEX DefsNumKeys ON DefsNumArray (Key1, Key2);
CREATE INDEX DefsStrKeys ON DefsStrArray (Key1, Key2);
