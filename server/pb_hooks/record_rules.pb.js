/// <reference path="../pb_data/types.d.ts" />
// Runs record_rules.js for every writer: the request hooks have the body and answer first; the
// model hooks run for every save (record API, batch, hook routes), against the stored record as
// their dao reads it right before the write.

onRecordBeforeCreateRequest((e) => {
  require(`${__hooks}/record_rules.js`).check($app.dao(), e.record, null, $apis.requestInfo(e.httpContext).data);
}, ...require(`${__hooks}/record_rules.js`).COLLECTIONS);

onRecordBeforeUpdateRequest((e) => {
  require(`${__hooks}/record_rules.js`).check(
    $app.dao(), e.record, e.record.originalCopy(), $apis.requestInfo(e.httpContext).data);
}, ...require(`${__hooks}/record_rules.js`).COLLECTIONS);

onModelBeforeCreate((e) => {
  const rules = require(`${__hooks}/record_rules.js`);
  return rules.refusingWith(() => rules.check(e.dao || $app.dao(), e.model, null, null));
}, ...require(`${__hooks}/record_rules.js`).COLLECTIONS);

onModelBeforeUpdate((e) => {
  const rules = require(`${__hooks}/record_rules.js`);
  const dao = e.dao || $app.dao();
  return rules.refusingWith(() => rules.check(dao, e.model, rules.storedRow(dao, e.model), null));
}, ...require(`${__hooks}/record_rules.js`).COLLECTIONS);

// The record API answers a refused save with its own "Failed to … record."; the refusal's message,
// field errors and status go to the client instead (a model hook's returned ApiError, a trigger's
// text: a weighing changed meanwhile answers 409).
onBeforeApiError((e) => {
  if (!e.error || typeof e.error.rawData !== "function") return;
  const refusal = require(`${__hooks}/record_rules.js`).refusalOf(e.error.rawData());
  if (refusal === null) return;
  e.error.message = refusal.message;
  e.error.data = refusal.data;
  if (refusal.status === 409) e.error.code = 409;
});
