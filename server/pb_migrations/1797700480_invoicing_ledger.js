/// <reference path="../pb_data/types.d.ts" />
// What the invoicing routes remember of each create they forward to the firm's invoicing service:
// the key it came with, its route, the hash of its body and its sender, how far it got and the
// service's document. A create sent again is answered from here instead of made twice. Hook code
// alone reads and writes it.
migrate((db) => {
  const dao = new Dao(db);
  const users = dao.findCollectionByNameOrId("users");
  dao.saveCollection(new Collection({
    name: "ninja_ledger", type: "base",
    listRule: null, viewRule: null, createRule: null, updateRule: null, deleteRule: null,
    schema: [
      { name: "key", type: "text", options: {} },
      { name: "route", type: "text", options: {} },
      { name: "request_hash", type: "text", options: {} },
      { name: "owner", type: "relation", options: { collectionId: users.id, cascadeDelete: false, maxSelect: 1 } },
      // sending: a request is with the service; unknown: it ended without a clear answer; done
      { name: "state", type: "text", options: {} },
      { name: "attempt_at", type: "number", options: {} },
      { name: "service_id", type: "text", options: {} },
      { name: "data", type: "json", options: { maxSize: 5000000 } },
    ],
    indexes: ["CREATE UNIQUE INDEX idx_ninja_ledger_key ON ninja_ledger (key)"],
  }));
}, (db) => {
  const dao = new Dao(db);
  dao.deleteCollection(dao.findCollectionByNameOrId("ninja_ledger"));
});
