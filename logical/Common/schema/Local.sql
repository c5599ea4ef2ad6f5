-- Local database: the client's logs and the index of saved pictures and clips.
-- Column order is part of the format: the sessions read "SELECT *" by position.
-- Times are local-time texts 'yyyy-mm-dd hh:mm:ss', so they compare as text.
BEGIN;

CREATE TABLE AlarmLog (
  ID INTEGER PRIMARY KEY,
  LogType INTEGER NOT NULL DEFAULT 0,
  OccurTime TEXT NOT NULL DEFAULT '',
  DeviceName TEXT NOT NULL DEFAULT '',
  DeviceID INTEGER NOT NULL DEFAULT -1,
  DeviceCategory INTEGER NOT NULL DEFAULT -1,
  GroupName TEXT NOT NULL DEFAULT '',
  ElementName TEXT NOT NULL DEFAULT '',
  ElementType INTEGER NOT NULL DEFAULT -1,
  ElementID INTEGER NOT NULL DEFAULT -1,
  UserName TEXT NOT NULL DEFAULT '',
  UserID INTEGER NOT NULL DEFAULT -1,
  RelatedChannelNames TEXT NOT NULL DEFAULT '',
  RelatedHDDNames TEXT NOT NULL DEFAULT '',
  Comment TEXT NOT NULL DEFAULT ''
);
-- Searches page by (OccurTime, ID) and filter by UserID within the index;
-- the index also serves the clean-up.
CREATE INDEX AlarmLogByTime ON AlarmLog (OccurTime, ID, UserID);

CREATE TABLE OperationLog (
  ID INTEGER PRIMARY KEY,
  LogType INTEGER NOT NULL DEFAULT 0,
  OccurTime TEXT NOT NULL DEFAULT '',
  DeviceName TEXT NOT NULL DEFAULT '',
  DeviceCategory INTEGER NOT NULL DEFAULT -1,
  GroupName TEXT NOT NULL DEFAULT '',
  ElementName TEXT NOT NULL DEFAULT '',
  ElementType INTEGER NOT NULL DEFAULT -1,
  ElementID INTEGER NOT NULL DEFAULT -1,
  UserName TEXT NOT NULL DEFAULT '',
  UserID INTEGER NOT NULL DEFAULT -1,
  VideoFileID INTEGER NOT NULL DEFAULT -1,
  PictureFileID INTEGER NOT NULL DEFAULT -1
);
CREATE INDEX OperationLogByTime ON OperationLog (OccurTime, ID, UserID);

CREATE TABLE SystemLog (
  ID INTEGER PRIMARY KEY,
  LogType INTEGER NOT NULL DEFAULT 0,
  OccurTime TEXT NOT NULL DEFAULT '',
  UserName TEXT NOT NULL DEFAULT '',
  UserID INTEGER NOT NULL DEFAULT -1
);
CREATE INDEX SystemLogByTime ON SystemLog (OccurTime, ID, UserID);

CREATE TABLE PictureFile (
  ID INTEGER PRIMARY KEY,
  CameraID INTEGER NOT NULL DEFAULT -1,
  FileName TEXT NOT NULL DEFAULT '',
  FilePath TEXT NOT NULL DEFAULT '',
  OccurTime TEXT NOT NULL DEFAULT '',
  FileSize INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX PictureFileByCamera ON PictureFile (CameraID, OccurTime);
CREATE INDEX PictureFileByPath ON PictureFile (FilePath);

CREATE TABLE VideoFile (
  ID INTEGER PRIMARY KEY,
  CameraID INTEGER NOT NULL DEFAULT -1,
  FileName TEXT NOT NULL DEFAULT '',
  FilePath TEXT NOT NULL DEFAULT '',
  PicturePath TEXT NOT NULL DEFAULT '',
  OccurTime TEXT NOT NULL DEFAULT '',
  BeginTime TEXT NOT NULL DEFAULT '',
  EndTime TEXT NOT NULL DEFAULT '',
  FileSize INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX VideoFileByCamera ON VideoFile (CameraID, OccurTime);
CREATE INDEX VideoFileByPath ON VideoFile (FilePath);

COMMIT;
