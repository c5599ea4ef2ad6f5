-- The encoding-device manager plug-in's own store: its devices with their
-- channels and alarm inputs. Passwords are sealed by the plug-in on its
-- first start; the demo rows carry them in the earlier Base64 form.
BEGIN;

CREATE TABLE Device (
  ID INTEGER PRIMARY KEY,
  Name TEXT NOT NULL DEFAULT '',
  LoginMode INTEGER NOT NULL DEFAULT 0,
  Address TEXT NOT NULL DEFAULT '',
  Port INTEGER NOT NULL DEFAULT 8000,
  UserName TEXT NOT NULL DEFAULT '',
  Password TEXT NOT NULL DEFAULT '',
  ResolveID TEXT NOT NULL DEFAULT ''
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

-- Name/value settings of the plug-in ("GroupsImported": the devices were
-- imported as groups on the first start).
CREATE TABLE Setting (
  Name TEXT PRIMARY KEY,
  Value TEXT NOT NULL DEFAULT ''
);

-- The demo installation (devices/devices.json).
INSERT INTO Device (ID, Name, Address, Port, UserName, Password) VALUES
  (1, 'Recorder-8CH', '127.0.0.11', 8000, 'admin', 'RGVtby5SZWM4'),
  (2, 'IPCam-Entrance', '127.0.0.21', 8000, 'admin', 'RGVtby5DYW0x'),
  (3, 'IPCam-Yard', '127.0.0.22', 8000, 'admin', 'RGVtby5DYW0y');

INSERT INTO Channel (ID, DeviceID, ChannelNo, Name) VALUES
  (1, 1, 1, 'Camera 01'), (2, 1, 2, 'Camera 02'), (3, 1, 3, 'Camera 03'), (4, 1, 4, 'Camera 04'),
  (5, 1, 5, 'Camera 05'), (6, 1, 6, 'Camera 06'), (7, 1, 7, 'Camera 07'), (8, 1, 8, 'Camera 08'),
  (9, 2, 1, 'Entrance'),
  (10, 3, 1, 'Yard');

INSERT INTO AlarmInput (ID, DeviceID, AlarmInputNo, Name) VALUES
  (1, 1, 0, 'Alarm In 1'), (2, 1, 1, 'Alarm In 2'), (3, 1, 2, 'Alarm In 3'), (4, 1, 3, 'Alarm In 4'),
  (5, 2, 0, 'Door Contact');

INSERT INTO Setting (Name, Value) VALUES ('GroupsImported', '0');

COMMIT;
