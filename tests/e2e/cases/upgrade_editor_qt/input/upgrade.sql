create table Versions (ID integer primary key, Description varchar(255));
create table SQL_Upgrades (ID integer primary key, VersionID int, CreateDate datetime, mSQL varchar(255), ErrorIgnore int, USort int);
insert into Versions values (1, 'Заметки к комнатам');
insert into Versions values (2, 'Вторая заметка');
insert into SQL_Upgrades values (1, 1, null, 'create table RoomNotes (ID int, Note varchar(50))', 0, 1);
insert into SQL_Upgrades values (2, 1, null, 'insert into RoomNotes values (1, ''первая'')', 0, 2);
insert into SQL_Upgrades values (3, 2, null, 'insert into RoomNotes values (2, ''вторая'')', 0, 1);
