/// <reference path="../pb_data/types.d.ts" />
// Request hooks run for the record API only (the batch route calls the same checks itself);
// the message of a thrown ApiError reaches the client. Model hooks run for every writer (record
// API, batch, hook routes) inside the write's transaction; what they throw reaches the client only
// as a refusal that record_rules.js maps to its message, so they back up what the request hooks say.

onRecordBeforeCreateRequest((e) => {
  const lib = require(`${__hooks}/lib.js`);
  const info = $apis.requestInfo(e.httpContext);
  lib.guardWrite($app.dao(), "POST", e.record);
  lib.checkValues(e.record, null, info.data, !!info.admin);
}, ...require(`${__hooks}/lib.js`).APP_COLLECTIONS);

onRecordBeforeUpdateRequest((e) => {
  const lib = require(`${__hooks}/lib.js`);
  const info = $apis.requestInfo(e.httpContext);
  lib.guardWrite($app.dao(), "PATCH", e.record);
  lib.checkValues(e.record, e.record.originalCopy(), info.data, !!info.admin);
}, ...require(`${__hooks}/lib.js`).APP_COLLECTIONS);

onRecordBeforeDeleteRequest((e) => {
  require(`${__hooks}/lib.js`).guardWrite($app.dao(), "DELETE", e.record);
}, "offers", "clients", "construction_sites", "bulk_goods_prices", "articles");

onModelBeforeCreate((e) => {
  const lib = require(`${__hooks}/lib.js`);
  lib.checkValues(e.model, null, null);
  lib.guardClientLinks(e.dao, e.model, null);
}, ...require(`${__hooks}/lib.js`).APP_COLLECTIONS);

onModelBeforeUpdate((e) => {
  const lib = require(`${__hooks}/lib.js`);
  const original = e.model.originalCopy();
  lib.checkValues(e.model, original, null);
  lib.guardClientLinks(e.dao, e.model, original);
}, ...require(`${__hooks}/lib.js`).APP_COLLECTIONS);

// inside the delete's transaction: a record that starts pointing to the client meanwhile is seen
onModelBeforeDelete((e) => {
  require(`${__hooks}/lib.js`).guardClientDelete(e.dao, e.model);
}, "clients");

// the same for what locked records point to, and for issued offers and receipts themselves
onModelBeforeDelete((e) => {
  const lib = require(`${__hooks}/lib.js`);
  if (e.model.collection().name === "offers") lib.guardOfferKept(e.model, "DELETE");
  lib.guardLinkedDelete(e.dao, e.model);
}, "offers", "construction_sites", "bulk_goods_prices", "articles");

// Model hook: runs for every save through $app.dao() or a form (record API, hook routes, batch),
// so every writer raises the revision; a revision sent by a client is overwritten.
onModelBeforeUpdate((e) => {
  e.model.set("revision", e.model.originalCopy().getInt("revision") + 1);
}, "weighing_records");
