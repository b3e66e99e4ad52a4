/// <reference path="../pb_data/types.d.ts" />
// Request hooks run for the record API only (the batch route calls the same checks itself);
// the message of a thrown ApiError reaches the client.

onRecordBeforeCreateRequest((e) => {
  require(`${__hooks}/lib.js`).guardWrite($app.dao(), "POST", e.record);
}, "app_settings");

onRecordBeforeUpdateRequest((e) => {
  require(`${__hooks}/lib.js`).guardWrite($app.dao(), "PATCH", e.record);
}, "offers");

onRecordBeforeDeleteRequest((e) => {
  require(`${__hooks}/lib.js`).guardWrite($app.dao(), "DELETE", e.record);
}, "offers");

// Model hook: runs for every save through $app.dao() or a form (record API, hook routes, batch),
// so every writer raises the revision; a revision sent by a client is overwritten.
onModelBeforeUpdate((e) => {
  e.model.set("revision", e.model.originalCopy().getInt("revision") + 1);
}, "weighing_records");

onRecordBeforeDeleteRequest((e) => {
  require(`${__hooks}/lib.js`).guardWrite($app.dao(), "DELETE", e.record);
}, "clients");
