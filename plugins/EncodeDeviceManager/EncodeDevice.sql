-- The encoding-device manager plug-in's own store: its devices with their
-- channels and alarm inputs. Passwords are sealed by the plug-in on its
-- first start; rows of the earlier version carry them in Base64. Empty, this
-- is the store's reference copy "maintain/EncodeDevice.benchmark".
BEGIN;

CREATE TABLE Device (
  ID INTEGER PRIMARY KEY,
  Name TEXT NOT NULL DEFAULT '',
  LoginMode INTEGER NOT NULL DEFAULT 0,
  Address TEXT NOT NULL DEFAULT '',
  Port INTEGER NOT NULL DEFAULT 8000,
  UserName TEXT NOT NULL DEFAULT '',
  Password TEXT NOT NULL DEFAULT '',
  ResolveID TEXT NOT NULL DEFAULT '',
  -- 1: armed, its alarm channel opened at each login; 0: disarmed.
  AutoGuard INTEGER NOT NULL DEFAULT 1
);

CREATE TABLE Channel (
  ID INTEGER PRIMARY KEY,
  DeviceID INTEGER NOT NULL,
  ChannelNo INTEGER NOT NULL,
  Name TEXT NOT NULL DEFAULT ''
);
CREATE INDEX ChannelByDevice ON Channel (DeviceID, ChannelNo);

CREATE TABLE AlarmInput (
  ID INTEGER PRIMARY KEY,
  DeviceID INTEGER NOT NULL,
  AlarmInputNo INTEGER NOT NULL,
  Name TEXT NOT NULL DEFAULT ''
);
CREATE INDEX AlarmInputByDevice ON AlarmInput (DeviceID, AlarmInputNo);

-- The client linkage records (the actions the client takes on an event):
-- Owner 1 a channel (kinds 10 to 13), 2 an alarm input (kind 0), 3 a device
-- (kinds 20 to 29).
CREATE TABLE Linkage (
  Owner INTEGER NOT NULL,
  OwnerID INTEGER NOT NULL,
  Kind INTEGER NOT NULL,
  AudioWarning INTEGER NOT NULL DEFAULT 0,
  EmailLinkage INTEGER NOT NULL DEFAULT 0,
  EMapAlarm INTEGER NOT NULL DEFAULT 0,
  AlarmAutoPreview INTEGER NOT NULL DEFAULT 0,
  WarningOnMonitor INTEGER NOT NULL DEFAULT 0,
  LinkCameraID INTEGER NOT NULL DEFAULT -1,
  PRIMARY KEY (Owner, OwnerID, Kind)
);

-- The storage server that records a channel (the ID of its row in the
-- client's Entity store), chosen in Record Schedule; no row: none.
CREATE TABLE ChannelStorageServer (
  ChannelID INTEGER PRIMARY KEY,
  StorageServerID INTEGER NOT NULL
);

-- The names the operator gave a channel's presets (1 to 255), local 8-bit
-- text; no row: the preset has none.
CREATE TABLE ChannelPresetName (
  ChannelID INTEGER NOT NULL,
  Preset INTEGER NOT NULL,
  Name TEXT NOT NULL,
  PRIMARY KEY (ChannelID, Preset)
);

-- Name/value settings of the plug-in ("GroupsImported": the devices were
-- imported as groups on the first start; without the row they count as
-- imported, as in a store converted from the earlier version, whose groups
-- come over into Entity).
CREATE TABLE Setting (
  Name TEXT PRIMARY KEY,
  Value TEXT NOT NULL DEFAULT ''
);

COMMIT;
