create table Versions (ID int not null primary key, Description varchar(255), UpgradeDate datetime);
insert into Versions values (1, 'Заметки к комнатам', '01.12.2026 10:00');
insert into Versions values (2, 'Вторая заметка', '02.12.2026 11:30');
