-- System database: client settings, users and their rights, schedule templates.
-- Column order is part of the format: the sessions read "SELECT *" by position.
BEGIN;

-- One row at most. SMTPUserName and SMTPPwd hold sealed texts (or the Base64
-- texts of earlier versions).
CREATE TABLE Email (
  SMTPAddr TEXT NOT NULL DEFAULT '',
  SMTPPort INTEGER NOT NULL DEFAULT 25,
  SMTPUserName TEXT NOT NULL DEFAULT '',
  SMTPPwd TEXT NOT NULL DEFAULT '',
  EmailFrom TEXT NOT NULL DEFAULT '',
  EmailTo TEXT NOT NULL DEFAULT '',
  EnableSSL INTEGER NOT NULL DEFAULT 0,
  EnableSmtpServerVerify INTEGER NOT NULL DEFAULT 0
);

-- Key maps: no rows stand for the default map.
CREATE TABLE Joystick (
  FunctionIndex INTEGER NOT NULL,
  KeyCode INTEGER NOT NULL
);

CREATE TABLE Keyboard (
  FunctionIndex INTEGER NOT NULL,
  KeyCode INTEGER NOT NULL
);

-- One row at most; no row stands for the defaults.
CREATE TABLE System (
  LogRetentionTime INTEGER NOT NULL,
  DisplayScale INTEGER NOT NULL,
  InstantPlaybackTime INTEGER NOT NULL,
  NetworkPerformance INTEGER NOT NULL,
  PlayPerformance INTEGER NOT NULL,
  EnableToolBar INTEGER NOT NULL,
  EnableAutoLogin INTEGER NOT NULL,
  PlaybackPriority INTEGER NOT NULL,
  EnableResumePreview INTEGER NOT NULL,
  EnableAutoChangeStreamType INTEGER NOT NULL,
  EnableAutoSyncTime INTEGER NOT NULL,
  SyncTime TEXT NOT NULL,
  COMJoystick INTEGER NOT NULL,
  VideoSavedPath TEXT NOT NULL,
  PictureSavedPath TEXT NOT NULL,
  ProfileSavedPath TEXT NOT NULL,
  MotionSoundFile TEXT NOT NULL,
  VideoAbnormalSoundFile TEXT NOT NULL,
  AlarmInputSoundFile TEXT NOT NULL,
  DeviceAbnormalSoundFile TEXT NOT NULL,
  OtherAlarmSoundFile TEXT NOT NULL
);

-- Name: Base64 of the user name. Password: an Argon2id hash string (or the
-- Base64 text of earlier versions until the next login rewrites it).
CREATE TABLE User (
  ID INTEGER PRIMARY KEY,
  Name TEXT NOT NULL,
  Password TEXT NOT NULL,
  Role INTEGER NOT NULL,
  LoginTimes INTEGER NOT NULL DEFAULT 0,
  LastLoginTime TEXT NOT NULL DEFAULT ''
);

-- Channel rights carry IParam2 -1, also when granted without naming it.
CREATE TABLE UserPermission (
  UserID INTEGER NOT NULL,
  PermissionType INTEGER NOT NULL,
  IParam INTEGER NOT NULL DEFAULT -1,
  IParam2 INTEGER NOT NULL DEFAULT -1,
  SParam TEXT NOT NULL DEFAULT ''
);
CREATE INDEX UserPermissionByUser ON UserPermission (UserID);
CREATE INDEX UserPermissionByObject ON UserPermission (PermissionType, IParam);

-- Schedule templates: categories 1 to 6 (record, motion, tampering, video
-- loss, alarm input and exception, snapshot), eleven templates each, eight
-- days each (0 to 6 the week from Monday, 7 the holiday).
CREATE TABLE PlanTemplate (
  ID INTEGER PRIMARY KEY,
  TemplateNo INTEGER NOT NULL,
  TemplateName TEXT NOT NULL DEFAULT '',
  Category INTEGER NOT NULL
);

CREATE TABLE TemplateDay (
  ID INTEGER PRIMARY KEY,
  DayIndex INTEGER NOT NULL,
  PlanTemplateID INTEGER NOT NULL
);
CREATE INDEX TemplateDayByTemplate ON TemplateDay (PlanTemplateID);

-- Times of day 'hh:mm:ss'; an end is stored one second before the editor's
-- end, except in the last minute of the day.
CREATE TABLE TemplatePeriod (
  ID INTEGER PRIMARY KEY,
  BeginTime TEXT NOT NULL,
  EndTime TEXT NOT NULL,
  PeriodType INTEGER NOT NULL DEFAULT 0,
  TemplateDayID INTEGER NOT NULL
);
CREATE INDEX TemplatePeriodByDay ON TemplatePeriod (TemplateDayID);

-- Templates 6 to 11 of each category start empty and without a name (the
-- pages show their own default names for them).
WITH RECURSIVE
  cat(c) AS (SELECT 1 UNION ALL SELECT c + 1 FROM cat WHERE c < 6),
  num(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM num WHERE n < 11)
INSERT INTO PlanTemplate (ID, TemplateNo, TemplateName, Category)
SELECT (c - 1) * 11 + n, n,
       CASE n WHEN 1 THEN 'All Day' WHEN 2 THEN 'Weekdays' WHEN 3 THEN 'Weekends'
              WHEN 4 THEN 'Working Hours' WHEN 5 THEN 'Night' ELSE '' END,
       c
FROM cat, num ORDER BY c, n;

WITH RECURSIVE day(d) AS (SELECT 0 UNION ALL SELECT d + 1 FROM day WHERE d < 7)
INSERT INTO TemplateDay (ID, DayIndex, PlanTemplateID)
SELECT (t.ID - 1) * 8 + d + 1, d, t.ID FROM PlanTemplate t, day ORDER BY t.ID, d;

-- Period types: 0 continuous recording, 3 motion (the motion, tampering and
-- video loss arming schedules), 6 alarm (alarm input and exception schedules).
WITH RECURSIVE
  day(d) AS (SELECT 0 UNION ALL SELECT d + 1 FROM day WHERE d < 7),
  pattern(n, d, ord, b, e) AS (
    SELECT 1, d, 1, '00:00:00', '23:59:59' FROM day
    UNION ALL SELECT 2, d, 1, '00:00:00', '23:59:59' FROM day WHERE d <= 4
    UNION ALL SELECT 3, d, 1, '00:00:00', '23:59:59' FROM day WHERE d >= 5
    UNION ALL SELECT 4, d, 1, '08:00:00', '17:59:59' FROM day WHERE d <= 4
    UNION ALL SELECT 5, d, 1, '00:00:00', '07:59:59' FROM day
    UNION ALL SELECT 5, d, 2, '18:00:00', '23:59:59' FROM day)
INSERT INTO TemplatePeriod (BeginTime, EndTime, PeriodType, TemplateDayID)
SELECT p.b, p.e,
       CASE t.Category WHEN 2 THEN 3 WHEN 3 THEN 3 WHEN 4 THEN 3 WHEN 5 THEN 6 ELSE 0 END,
       td.ID
FROM PlanTemplate t
JOIN TemplateDay td ON td.PlanTemplateID = t.ID
JOIN pattern p ON p.n = t.TemplateNo AND p.d = td.DayIndex
ORDER BY t.ID, td.DayIndex, p.ord;

COMMIT;
