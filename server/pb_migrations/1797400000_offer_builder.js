/// <reference path="../pb_data/types.d.ts" />
// The offer builder's costings are written by its save route alone and read by the office only;
// an issued number is given once.
migrate((db) => {
  const dao = new Dao(db);
  const isOffice = '(@request.auth.role = "admin" || @request.auth.role = "dispatcher")';

  const costings = dao.findCollectionByNameOrId("offer_costings");
  costings.listRule = isOffice;
  costings.viewRule = isOffice;
  costings.createRule = null;
  costings.updateRule = null;
  costings.deleteRule = null;
  dao.saveCollection(costings);

  const offers = dao.findCollectionByNameOrId("offers");
  offers.indexes = [
    ...offers.indexes,
    "CREATE UNIQUE INDEX idx_offers_issued_number ON offers (issued_number) WHERE issued_number != ''",
  ];
  dao.saveCollection(offers);
}, (db) => {
  const dao = new Dao(db);
  const signedIn = '@request.auth.id != ""';
  const isOffice = '@request.auth.role = "admin" || @request.auth.role = "dispatcher"';

  const offers = dao.findCollectionByNameOrId("offers");
  offers.indexes = offers.indexes.filter((index) => !index.includes("idx_offers_issued_number"));
  dao.saveCollection(offers);

  const costings = dao.findCollectionByNameOrId("offer_costings");
  costings.listRule = signedIn;
  costings.viewRule = signedIn;
  costings.createRule = isOffice;
  costings.updateRule = isOffice;
  costings.deleteRule = isOffice;
  dao.saveCollection(costings);
});
