/// <reference path="../pb_data/types.d.ts" />
// What the invoicing routes keep: the clients and documents they were sent, and the key of each
// create so that a retried create answers the document made the first time. Hook code alone
// reads and writes them. A client record keeps the hash of what was last sent for it.
migrate((db) => {
  const dao = new Dao(db);
  const users = dao.findCollectionByNameOrId("users");
  const owner = { name: "owner", type: "relation", options: { collectionId: users.id, cascadeDelete: false, maxSelect: 1 } };
  const locked = { listRule: null, viewRule: null, createRule: null, updateRule: null, deleteRule: null };

  dao.saveCollection(new Collection({
    name: "ninja_clients", type: "base", ...locked,
    schema: [
      owner,
      { name: "data", type: "json", options: { maxSize: 2000000 } },
      { name: "idempotency_key", type: "text", options: {} },
    ],
    indexes: ["CREATE UNIQUE INDEX idx_ninja_clients_key ON ninja_clients (idempotency_key) WHERE idempotency_key != ''"],
  }));
  dao.saveCollection(new Collection({
    name: "ninja_documents", type: "base", ...locked,
    schema: [
      owner,
      { name: "kind", type: "text", options: {} },
      { name: "number", type: "text", options: {} },
      { name: "data", type: "json", options: { maxSize: 2000000 } },
      { name: "idempotency_key", type: "text", options: {} },
    ],
    indexes: [
      "CREATE UNIQUE INDEX idx_ninja_documents_key ON ninja_documents (idempotency_key) WHERE idempotency_key != ''",
      "CREATE UNIQUE INDEX idx_ninja_documents_number ON ninja_documents (kind, number)",
    ],
  }));

  const clients = dao.findCollectionByNameOrId("clients");
  clients.schema.addField(new SchemaField({ name: "invoice_ninja_client_hash", type: "text", options: {} }));
  dao.saveCollection(clients);
}, (db) => {
  const dao = new Dao(db);
  const clients = dao.findCollectionByNameOrId("clients");
  clients.schema.removeField(clients.schema.getFieldByName("invoice_ninja_client_hash").id);
  dao.saveCollection(clients);
  for (const name of ["ninja_documents", "ninja_clients"]) dao.deleteCollection(dao.findCollectionByNameOrId(name));
});
