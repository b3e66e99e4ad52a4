/// <reference path="../pb_data/types.d.ts" />
// Stock movements are only ever created through the API (the weigh-out batch, manual movements);
// the weighing routes keep what they sent and billed in two locked collections of their own.
migrate((db) => {
  const dao = new Dao(db);

  const stock = dao.findCollectionByNameOrId("inventory_transactions");
  stock.updateRule = null;
  stock.deleteRule = null;
  dao.saveCollection(stock);

  const weighings = dao.findCollectionByNameOrId("weighing_records");
  weighings.deleteRule = null;
  weighings.indexes = [
    "CREATE INDEX idx_weighing_records_plate_key ON weighing_records (plate_key)",
    "CREATE INDEX idx_weighing_records_session ON weighing_records (weighing_session)",
  ];
  dao.saveCollection(weighings);

  const offers = dao.findCollectionByNameOrId("offers");
  const users = dao.findCollectionByNameOrId("users");
  const locked = { listRule: null, viewRule: null, createRule: null, updateRule: null, deleteRule: null };
  const rel = (name, target) => ({
    name, type: "relation",
    options: { collectionId: target.id, cascadeDelete: false, minSelect: null, maxSelect: 1, displayFields: null },
  });

  // one row per billing key: a repeated key answers with the offer it made
  dao.saveCollection(new Collection(Object.assign({
    name: "weighing_bills", type: "base",
    schema: [
      { name: "key", type: "text", options: {} },
      rel("offer", offers),
      { name: "record_ids", type: "json", options: { maxSize: 100000 } },
      rel("billed_by", users),
    ],
    indexes: ["CREATE UNIQUE INDEX idx_weighing_bills_key ON weighing_bills (key)"],
  }, locked)));

  // what the receipt e-mail route would have sent, one row per request id
  dao.saveCollection(new Collection(Object.assign({
    name: "weighing_emails", type: "base",
    schema: [
      { name: "request_id", type: "text", options: {} },
      rel("weighing_record", weighings),
      { name: "to", type: "text", options: {} },
      { name: "receipt_number", type: "text", options: {} },
      { name: "receipt_created_at", type: "text", options: {} },
      { name: "pdf_size", type: "number", options: {} },
      rel("sent_by", users),
    ],
    indexes: ["CREATE UNIQUE INDEX idx_weighing_emails_request ON weighing_emails (request_id)"],
  }, locked)));
}, (db) => {
  const dao = new Dao(db);
  dao.deleteCollection(dao.findCollectionByNameOrId("weighing_emails"));
  dao.deleteCollection(dao.findCollectionByNameOrId("weighing_bills"));

  const weighings = dao.findCollectionByNameOrId("weighing_records");
  weighings.indexes = ["CREATE INDEX idx_weighing_records_plate_key ON weighing_records (plate_key)"];
  dao.saveCollection(weighings);

  const signedIn = '@request.auth.id != ""';
  const stock = dao.findCollectionByNameOrId("inventory_transactions");
  stock.updateRule = signedIn;
  dao.saveCollection(stock);
});
