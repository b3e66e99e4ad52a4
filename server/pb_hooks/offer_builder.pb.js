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
