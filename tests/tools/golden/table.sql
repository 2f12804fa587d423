-- The golden table: one record of every kind vqcal reads, on days around the turn of 2026/27.
-- Made with: sqlite3 table.cds < table.sql   (then check in table.cds as it is)
-- No record has an empty date, so no output depends on the day the test runs.
CREATE TABLE fields(name TEXT NOT NULL, type TEXT NOT NULL, width INTEGER NOT NULL);
CREATE TABLE schedule("激活" TEXT NOT NULL DEFAULT '', "主题" TEXT NOT NULL DEFAULT '', "内容" TEXT NOT NULL DEFAULT '', "开始日期" TEXT NOT NULL DEFAULT '', "结束日期" TEXT NOT NULL DEFAULT '', "时间" TEXT NOT NULL DEFAULT '', "当时" TEXT NOT NULL DEFAULT '', "每年" TEXT NOT NULL DEFAULT '', "每月" TEXT NOT NULL DEFAULT '', "每天" TEXT NOT NULL DEFAULT '', "每周" TEXT NOT NULL DEFAULT '', "声音地址" TEXT NOT NULL DEFAULT '', "已提醒日期时间" TEXT NOT NULL DEFAULT '', "标记" TEXT NOT NULL DEFAULT '');
CREATE TABLE made_days("标记" TEXT PRIMARY KEY NOT NULL, "开始日" INTEGER NOT NULL, "结束日" INTEGER NOT NULL, "开始日期" TEXT NOT NULL, "结束日期" TEXT NOT NULL);
CREATE TABLE imported_events("标记" TEXT PRIMARY KEY NOT NULL, uid TEXT NOT NULL);
INSERT INTO fields VALUES ('激活','text',2),('主题','text',80),('内容','text',1000),
  ('开始日期','date',0),('结束日期','date',0),('时间','time',0),('当时','text',2),
  ('每年','text',2),('每月','text',2),('每天','text',2),('每周','text',2),
  ('声音地址','text',300),('已提醒日期时间','datetime',0),('标记','text',150);
INSERT INTO schedule VALUES
 ('√','出差','第一行'||char(13,10)||'第二行'||char(13,10)||'【紧急】','2026-12-10','2026-12-12','09:30:00','','','','','','','','出差　－－(1)'),
 ('√','吃药','饭后','2026-12-01','2026-12-01','08:00:00','','','','√','','','2026-12-01 08:00:05','吃药　－－(2)'),
 ('√','浇花','','2026-12-02','2026-12-02','18:00:00','','','','3','','','','浇花　－－(3)'),
 ('√','例会','','2026-12-02','2026-12-02','10:00:00','','','','','三','','','例会　－－(4)'),
 ('√','打卡','','2026-12-07','2026-12-07','08:55:00','','','','','15','','','打卡　－－(5)'),
 ('√','读书会','【00月第2个】','2026-12-11','2026-12-11','19:30:00','','','','','五','','','读书会　－－(6)'),
 ('√','月报','','2026-12-25','2026-12-31','16:00:00','','','√','','','','','月报　－－(7)'),
 ('√','月底','','2026-11-30','2026-11-30','17:00:00','','','√','','','','','月底　－－(8)'),
 ('√','季报','','2026-10-05','2026-10-06','09:00:00','','季','','','','','','季报　－－(9)'),
 ('√','年检','','2026-12-20','2026-12-22','09:00:00','','√','','','','','','年检　－－(10)'),
 ('√','中秋','','2026-09-23','2026-09-25','20:00:00','','农','','','','','','中秋　－－(11)'),
 ('√','初一','','2026-12-09','2026-12-09','07:00:00','','','农','','','','','初一　－－(12)'),
 ('||','暂停的周会','','2026-12-03','2026-12-03','14:00:00','','','','','四','','','暂停的周会　－－(13)'),
 ('▉','停用的提醒','','2026-12-15','2026-12-15','12:00:00','','','','','','','','停用的提醒　－－(14)'),
 ('√','当时就办','','2026-12-24','2026-12-24','09:00:05','√','','','','','/usr/bin/true','','当时就办　－－(15)'),
 ('√','制表'||char(9)||'符与'||char(27)||'[31m转义','反斜杠 \ 在此','2026-12-24','2026-12-24','09:00:00','','','','','','','','制表符　－－(16)');
