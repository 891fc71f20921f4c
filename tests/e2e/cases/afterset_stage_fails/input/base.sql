CREATE TABLE STRoot (RootPath TEXT(255), F2000 BIT, ExtInfo BIT, Who LONG);
INSERT INTO STRoot VALUES ('old', 1, 0, 0);
CREATE TABLE STRoots (Path TEXT(255));
INSERT INTO STRoots VALUES ('old');
CREATE TABLE STPath (Name TEXT(50), Path TEXT(255), Who LONG);
INSERT INTO STPath VALUES ('EXEPath', 'old', 0);
INSERT INTO STPath VALUES ('GuidesPath', 'old', 0);
INSERT INTO STPath VALUES ('EditorPath', 'old', 0);
INSERT INTO STPath VALUES ('Другой', 'old', 0);
