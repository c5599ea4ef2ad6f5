-- An earlier version's installation database, older than the reference copy
-- (run after platform/DatabaseUpdate/schema/NetSys.sql): the demo's devices
-- (passwords in Base64, channels as counts), a group with two cameras, a user
-- ("admin", "pass"), a map and a view.
UPDATE DBVersion SET Version = '1.0.3.0';
INSERT INTO EncodeDeviceInfo VALUES
  (1, 'Recorder-8CH', 1, '127.0.0.11', 8000, 'admin', 'RGVtby5SZWM4', 8),
  (2, 'IPCam-Entrance', 2, '127.0.0.21', 8000, 'admin', 'RGVtby5DYW0x', 1),
  (3, 'IPCam-Yard', 2, '127.0.0.22', 8000, 'admin', 'RGVtby5DYW0y', 1);
INSERT INTO GroupInfo VALUES (1, 'Earlier site', 0);
INSERT INTO CameraInfo VALUES (1, 1, 'Hall', 2, 'EncodeDeviceManager', 0, 0, 0),
  (2, 1, 'Yard', 10, 'EncodeDeviceManager', 0, 0, 1);
INSERT INTO UserInfo VALUES (1, 'YWRtaW4=', 'cGFzcw==', 1, 3);
INSERT INTO EmapInfo VALUES (1, 'Site', 'site.png');
INSERT INTO MainViewInfo VALUES (1, 'Entrance view', 9);
