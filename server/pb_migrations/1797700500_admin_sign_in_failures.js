/// <reference path="../pb_data/types.d.ts" />
// Failed password sign-ins of the server's administrators, by identity and by address, so that
// guessing is throttled as the code sign-in is. Hook code alone reads and writes them.
migrate((db) => {
  const dao = new Dao(db);
  dao.saveCollection(new Collection({
    name: "admin_sign_in_failures", type: "base",
    listRule: null, viewRule: null, createRule: null, updateRule: null, deleteRule: null,
    schema: [
      { name: "identity", type: "text", options: {} },
      { name: "address", type: "text", options: {} },
      { name: "at", type: "number", options: {} },
    ],
    indexes: [
      "CREATE INDEX idx_admin_sign_in_failures_identity ON admin_sign_in_failures (identity)",
      "CREATE INDEX idx_admin_sign_in_failures_address ON admin_sign_in_failures (address)",
    ],
  }));
}, (db) => {
  const dao = new Dao(db);
  dao.deleteCollection(dao.findCollectionByNameOrId("admin_sign_in_failures"));
});
