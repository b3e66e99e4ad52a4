/// <reference path="../pb_data/types.d.ts" />
// The offer builder's costings are written by its save route alone, read by the office only and
// go with their offer (cleared instead, a second costing without offer would break the index of
// one costing per offer and with it the offer's delete); an issued number is given once.
migrate((db) => {
  const dao = new Dao(db);
  const isOffice = '(@request.auth.role = "admin" || @request.auth.role = "dispatcher")';

  const costings = dao.findCollectionByNameOrId("offer_costings");
  costings.listRule = isOffice;
  costings.viewRule = isOffice;
  costings.createRule = null;
  costings.updateRule = null;
  costings.deleteRule = null;
  const offer = costings.schema.getFieldByName("offer");
  costings.schema.addField(new SchemaField({
    id: offer.id, name: "offer", type: "relation",
    options: { collectionId: offer.options.collectionId, cascadeDelete: true, minSelect: null, maxSelect: 1, displayFields: null },
  }));
  dao.saveCollection(costings);
  for (const orphan of dao.findRecordsByExpr("offer_costings", $dbx.hashExp({ offer: "" }))) dao.deleteRecord(orphan);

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
  const offer = costings.schema.getFieldByName("offer");
  costings.schema.addField(new SchemaField({
    id: offer.id, name: "offer", type: "relation",
    options: { collectionId: offer.options.collectionId, cascadeDelete: false, minSelect: null, maxSelect: 1, displayFields: null },
  }));
  costings.listRule = signedIn;
  costings.viewRule = signedIn;
  costings.createRule = isOffice;
  costings.updateRule = isOffice;
  costings.deleteRule = isOffice;
  dao.saveCollection(costings);
});
