-- The demo installation's devices (devices/devices.json), on top of
-- EncodeDevice.sql. Their passwords are in the earlier Base64 form, sealed by
-- the plug-in on its first start.
BEGIN;

INSERT INTO Device (ID, Name, Address, Port, UserName, Password) VALUES
  (1, 'Recorder-8CH', '127.0.0.11', 8000, 'admin', 'RGVtby5SZWM4'),
  (2, 'IPCam-Entrance', '127.0.0.21', 8000, 'admin', 'RGVtby5DYW0x'),
  (3, 'IPCam-Yard', '127.0.0.22', 8000, 'admin', 'RGVtby5DYW0y');

INSERT INTO Channel (ID, DeviceID, ChannelNo, Name) VALUES
  (1, 1, 1, 'Camera 01'), (2, 1, 2, 'Camera 02'), (3, 1, 3, 'Camera 03'), (4, 1, 4, 'Camera 04'),
  (5, 1, 5, 'Camera 05'), (6, 1, 6, 'Camera 06'), (7, 1, 7, 'Camera 07'), (8, 1, 8, 'Camera 08'),
  (9, 2, 1, 'Entrance'),
  (10, 3, 1, 'Yard'),
  (11, 1, 256, 'Zero Channel');

INSERT INTO AlarmInput (ID, DeviceID, AlarmInputNo, Name) VALUES
  (1, 1, 0, 'Alarm In 1'), (2, 1, 1, 'Alarm In 2'), (3, 1, 2, 'Alarm In 3'), (4, 1, 3, 'Alarm In 4'),
  (5, 2, 0, 'Door Contact');

INSERT INTO Setting (Name, Value) VALUES ('GroupsImported', '0');

COMMIT;
