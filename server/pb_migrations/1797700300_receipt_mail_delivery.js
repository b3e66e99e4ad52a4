/// <reference path="../pb_data/types.d.ts" />
// The receipt mail really goes out: a request id counts as sent once the mail server took the mail,
// and every send a user starts is logged for the limit per minute. Rows made before were never
// sent, so they keep no state and a repeat of their request id sends.
migrate((db) => {
  const dao = new Dao(db);
  const emails = dao.findCollectionByNameOrId("weighing_emails");
  for (const field of [
    // "sending" while one request sends it, "sent", or "failed"
    { name: "status", type: "text", options: {} },
    // the request that sends it now; only that one records the outcome
    { name: "claim", type: "text", options: {} },
    { name: "attempted_at", type: "number", options: {} },
    { name: "sent_at", type: "number", options: {} },
    // the answer of the last failed send, which a request waiting for it gives as well
    { name: "failure_status", type: "number", options: {} },
    { name: "failure", type: "text", options: {} },
  ]) {
    emails.schema.addField(new SchemaField(field));
  }
  dao.saveCollection(emails);

  const users = dao.findCollectionByNameOrId("users");
  dao.saveCollection(new Collection({
    name: "weighing_email_sends", type: "base",
    listRule: null, viewRule: null, createRule: null, updateRule: null, deleteRule: null,
    schema: [
      { name: "user", type: "relation", required: true, options: { collectionId: users.id, cascadeDelete: true, minSelect: null, maxSelect: 1, displayFields: null } },
      { name: "sent_at", type: "number", options: {} },
    ],
    indexes: ["CREATE INDEX idx_weighing_email_sends_user ON weighing_email_sends (user, sent_at)"],
  }));
}, (db) => {
  const dao = new Dao(db);
  dao.deleteCollection(dao.findCollectionByNameOrId("weighing_email_sends"));
  const emails = dao.findCollectionByNameOrId("weighing_emails");
  for (const name of ["status", "claim", "attempted_at", "sent_at", "failure_status", "failure"]) {
    emails.schema.removeField(emails.schema.getFieldByName(name).id);
  }
  dao.saveCollection(emails);
});
