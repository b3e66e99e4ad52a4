/// <reference path="../pb_data/types.d.ts" />
// A link to a client is checked again by the database itself, in the same statement that writes
// it. The hooks check before the write, but a create that read the client just before a parallel
// delete committed would otherwise still insert a record pointing to nothing.
const triggersFor = (dao) => {
  const clients = dao.findCollectionByNameOrId("clients");
  const found = [];
  for (const collection of dao.findCollectionsByType("base")) {
    for (const field of collection.schema.fields()) {
      if (field.type !== "relation" || field.options.collectionId !== clients.id) continue;
      found.push({ table: collection.name, column: field.name, clients: clients.name });
    }
  }
  return found;
};

const triggerName = (link, kind) => `trg_${link.table}_${link.column}_client_${kind}`;

migrate((db) => {
  for (const link of triggersFor(new Dao(db))) {
    const missing = `NEW.[[${link.column}]] != '' AND NOT EXISTS ` +
      `(SELECT 1 FROM {{${link.clients}}} WHERE [[id]] = NEW.[[${link.column}]])`;
    const refuse = "BEGIN SELECT RAISE(ABORT, 'Der verknüpfte Kunde existiert nicht mehr.'); END";
    db.newQuery(`CREATE TRIGGER IF NOT EXISTS ${triggerName(link, "insert")} ` +
      `BEFORE INSERT ON {{${link.table}}} WHEN ${missing} ${refuse}`).execute();
    db.newQuery(`CREATE TRIGGER IF NOT EXISTS ${triggerName(link, "update")} ` +
      `BEFORE UPDATE OF [[${link.column}]] ON {{${link.table}}} ` +
      `WHEN NEW.[[${link.column}]] IS NOT OLD.[[${link.column}]] AND ${missing} ${refuse}`).execute();
  }
}, (db) => {
  for (const link of triggersFor(new Dao(db))) {
    db.newQuery(`DROP TRIGGER IF EXISTS ${triggerName(link, "insert")}`).execute();
    db.newQuery(`DROP TRIGGER IF EXISTS ${triggerName(link, "update")}`).execute();
  }
});
