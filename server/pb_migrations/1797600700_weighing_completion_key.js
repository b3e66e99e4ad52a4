/// <reference path="../pb_data/types.d.ts" />
// A weigh-out remembers the request it was made from, so that the same request sent again (its
// reply lost) is answered with what was stored instead of being refused or written twice.
// Every write of a weighing compares the revision in the write itself: each writer stores the
// revision it read plus one (pb_hooks/rules.pb.js), so a writer that read the weighing before
// another one changed it writes a revision that does not follow the stored one, and the database
// refuses it.
const REVISION_TRIGGER = "trg_weighing_records_revision";

migrate((db) => {
  const dao = new Dao(db);
  const weighings = dao.findCollectionByNameOrId("weighing_records");
  weighings.schema.addField(new SchemaField({ name: "completion_key", type: "text", options: {} }));
  dao.saveCollection(weighings);
  db.newQuery(`CREATE TRIGGER IF NOT EXISTS ${REVISION_TRIGGER} BEFORE UPDATE ON {{weighing_records}} ` +
    "WHEN NEW.[[revision]] IS NOT OLD.[[revision]] + 1 " +
    "BEGIN SELECT RAISE(ABORT, 'Die Wiegung wurde inzwischen geändert. Bitte neu laden und erneut versuchen.'); END")
    .execute();
}, (db) => {
  db.newQuery(`DROP TRIGGER IF EXISTS ${REVISION_TRIGGER}`).execute();
  const dao = new Dao(db);
  const weighings = dao.findCollectionByNameOrId("weighing_records");
  weighings.schema.removeField(weighings.schema.getFieldByName("completion_key").id);
  dao.saveCollection(weighings);
});
