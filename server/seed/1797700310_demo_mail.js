/// <reference path="../pb_data/types.d.ts" />
// The demo's mail settings: every mail goes to the SMTP server on loopback that scripts/dev-server
// starts (scripts/mail-sink on port 8025), which shows sign-in codes in its terminal.
migrate((db) => {
  const dao = new Dao(db);
  const settings = dao.findSettings();
  settings.meta.appName = "Brantel";
  settings.meta.appUrl = "http://127.0.0.1:8090";
  settings.meta.senderName = "Brantel Demo";
  settings.meta.senderAddress = "buero@example.test";
  settings.smtp.enabled = true;
  settings.smtp.host = "127.0.0.1";
  settings.smtp.port = 8025;
  settings.smtp.tls = false;
  dao.saveSettings(settings);
}, (db) => {
  const dao = new Dao(db);
  const settings = dao.findSettings();
  settings.smtp.enabled = false;
  dao.saveSettings(settings);
});
