/// <reference path="../pb_data/types.d.ts" />
// The offer builder's routes: saving a draft, issuing it, settling an unfinished issue and the
// draft preview. Office users only; every write runs in one transaction (offer_builder_lib.js).

// POST {id, expectedRevision, header, document, costings} -> the stored offers record
routerAdd("POST", "/api/brantel/offers/save", (c) => {
  const rules = require(`${__hooks}/offer_builder_lib.js`);
  const info = $apis.requestInfo(c);
  let record = null;
  try {
    rules.requireOffice(info.authRecord);
    $app.dao().runInTransaction((txDao) => {
      record = rules.save(txDao, info.data || {});
    });
  } catch (e) {
    return rules.reply(c, e);
  }
  const stored = $app.dao().findRecordById("offers", record.id);
  $apis.enrichRecord(c, $app.dao(), stored);
  return c.json(200, stored);
}, $apis.requireRecordAuth("users"));

// POST {expectedRevision} -> the issued offers record (issued_number, issued_pdf, finalization_state "issued")
routerAdd("POST", "/api/brantel/offers/:id/finalize", (c) => {
  const rules = require(`${__hooks}/offer_builder_lib.js`);
  const info = $apis.requestInfo(c);
  try {
    rules.requireOffice(info.authRecord);
    $app.dao().runInTransaction((txDao) => {
      rules.finalize(txDao, c.pathParam("id"), info.data || {});
    });
  } catch (e) {
    return rules.reply(c, e);
  }
  const stored = $app.dao().findRecordById("offers", c.pathParam("id"));
  $apis.enrichRecord(c, $app.dao(), stored);
  return c.json(200, stored);
}, $apis.requireRecordAuth("users"));

// POST -> the offers record after settling a finalization_state of "uncertain" or "creating"
routerAdd("POST", "/api/brantel/offers/:id/reconcile", (c) => {
  const rules = require(`${__hooks}/offer_builder_lib.js`);
  const info = $apis.requestInfo(c);
  try {
    rules.requireOffice(info.authRecord);
    $app.dao().runInTransaction((txDao) => {
      rules.reconcile(txDao, c.pathParam("id"));
    });
  } catch (e) {
    return rules.reply(c, e);
  }
  const stored = $app.dao().findRecordById("offers", c.pathParam("id"));
  $apis.enrichRecord(c, $app.dao(), stored);
  return c.json(200, stored);
}, $apis.requireRecordAuth("users"));

// POST {} -> application/pdf: the offer as saved (the draft, or the issued offer with its number)
routerAdd("POST", "/api/brantel/offers/:id/preview", (c) => {
  const rules = require(`${__hooks}/offer_builder_lib.js`);
  const info = $apis.requestInfo(c);
  let bytes;
  try {
    rules.requireOffice(info.authRecord);
    bytes = rules.preview($app.dao(), c.pathParam("id"));
  } catch (e) {
    return rules.reply(c, e);
  }
  return c.blob(200, "application/pdf", bytes);
}, $apis.requireRecordAuth("users"));
