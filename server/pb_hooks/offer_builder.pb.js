/// <reference path="../pb_data/types.d.ts" />
// The offer builder's routes: saving a draft, issuing it, settling an unfinished issue and the
// draft preview. Office users only; every write runs in one transaction (offer_builder_lib.js).

// POST {id, expectedRevision, header, document, costings} -> the stored offers record
routerAdd("POST", "/api/brantel/offers/save", (c) => {
  const rules = require(`${__hooks}/offer_builder_lib.js`);
  return rules.answerRecord(c, (dao, body) => rules.save(dao, body));
}, $apis.requireRecordAuth("users"));

// POST {expectedRevision} -> the issued offers record (issued_number, issued_pdf, finalization_state "issued")
routerAdd("POST", "/api/brantel/offers/:id/finalize", (c) => {
  const rules = require(`${__hooks}/offer_builder_lib.js`);
  return rules.answerRecord(c, (dao, body) => rules.finalize(dao, c.pathParam("id"), body));
}, $apis.requireRecordAuth("users"));

// POST -> the offers record after settling a finalization_state of "uncertain" or "creating"
routerAdd("POST", "/api/brantel/offers/:id/reconcile", (c) => {
  const rules = require(`${__hooks}/offer_builder_lib.js`);
  return rules.answerRecord(c, (dao) => rules.reconcile(dao, c.pathParam("id")));
}, $apis.requireRecordAuth("users"));

// POST {} -> application/pdf: the offer as saved (the draft, or the issued offer with its number)
routerAdd("POST", "/api/brantel/offers/:id/preview", (c) => {
  const rules = require(`${__hooks}/offer_builder_lib.js`);
  let bytes;
  try {
    rules.requireOffice($apis.requestInfo(c).authRecord);
    bytes = rules.preview($app.dao(), c.pathParam("id"));
  } catch (e) {
    return rules.reply(c, e);
  }
  return c.blob(200, "application/pdf", bytes);
}, $apis.requireRecordAuth("users"));
