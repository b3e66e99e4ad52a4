/// <reference path="../pb_data/types.d.ts" />
// Runs the registry's rules (rules.js) for every writer. Request hooks run for the record API only
// (the batch route calls the same checks itself) and answer first, with the body; a thrown
// ApiError's message reaches the client. Model hooks run for every save (record API, batch, hook
// routes) inside the write's transaction, with its dao.

onRecordBeforeCreateRequest((e) => {
  const rules = require(`${__hooks}/rules.js`);
  const info = $apis.requestInfo(e.httpContext);
  rules.guardRequest($app.dao(), "POST", e.record);
  rules.checkWrite($app.dao(), e.record, null, info.data, !!info.admin);
}, ...require(`${__hooks}/rules.js`).COLLECTIONS);

onRecordBeforeUpdateRequest((e) => {
  const rules = require(`${__hooks}/rules.js`);
  const info = $apis.requestInfo(e.httpContext);
  rules.guardRequest($app.dao(), "PATCH", e.record);
  rules.checkWrite($app.dao(), e.record, e.record.originalCopy(), info.data, !!info.admin);
}, ...require(`${__hooks}/rules.js`).COLLECTIONS);

onRecordBeforeDeleteRequest((e) => {
  require(`${__hooks}/rules.js`).guardRequest($app.dao(), "DELETE", e.record);
}, ...require(`${__hooks}/rules.js`).DELETE_GUARDED);

onModelBeforeCreate((e) => require(`${__hooks}/rules.js`).checkSave(e.dao || $app.dao(), e.model, true),
  ...require(`${__hooks}/rules.js`).COLLECTIONS);

onModelBeforeUpdate((e) => require(`${__hooks}/rules.js`).checkSave(e.dao || $app.dao(), e.model, false),
  ...require(`${__hooks}/rules.js`).COLLECTIONS);

// inside the delete's transaction: a record that starts pointing to the deleted one meanwhile is seen
onModelBeforeDelete((e) => {
  require(`${__hooks}/rules.js`).guardDelete(e.dao || $app.dao(), e.model);
}, ...require(`${__hooks}/rules.js`).DELETE_GUARDED);

// Every writer raises a weighing's revision; a revision sent by a client is overwritten.
onModelBeforeUpdate((e) => {
  e.model.set("revision", e.model.originalCopy().getInt("revision") + 1);
}, "weighing_records");

// The record API answers a refused save with its own "Failed to … record."; the refusal's message,
// field errors and status go to the client instead (a model hook's returned ApiError, a trigger's
// text: a weighing changed meanwhile answers 409).
onBeforeApiError((e) => {
  if (!e.error || typeof e.error.rawData !== "function") return;
  const refusal = require(`${__hooks}/refusals.js`).refusalOf(e.error.rawData());
  if (refusal === null) return;
  e.error.message = refusal.message;
  e.error.data = refusal.data;
  if (refusal.status === 409) e.error.code = 409;
});
