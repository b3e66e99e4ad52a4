// What records pointing to each other keep: a client is not deleted while anything points to it,
// a record that keeps its links holds what it points to, and a saved record points to clients that
// exist. The labels and conditions are the registry's (rules.js). Each guard runs with the write's
// own dao inside its transaction, so that nothing can start pointing in between. Load with
// require(`${__hooks}/link_guards.js`).

const { refuse, DATABASE_REFUSALS } = require(`${__hooks}/refusals.js`);

// Each relation field of a base collection that points to the collection with this id.
const relationsTo = (dao, collectionId) => {
  const found = [];
  for (const collection of dao.findCollectionsByType("base")) {
    for (const field of collection.schema.fields()) {
      if (field.type === "relation" && field.options.collectionId === collectionId) {
        found.push({ collection: collection.name, field: field.name });
      }
    }
  }
  return found;
};

// A single relation stores the id, a multiple one a JSON array of ids; one condition serves both
// (instr, not LIKE: an id may hold "_" or "%", and LIKE ignores case).
const pointsTo = (field) => `([[${field}]] = {:id} OR instr([[${field}]], {:quoted}) > 0)`;
const isReferenced = (dao, relation, id) => dao.findRecordsByExpr(relation.collection,
  $dbx.exp(pointsTo(relation.field), { id, quoted: `"${id}"` }),
).length > 0;

// Whether a row of the table meets the condition.
const anyRow = (dao, table, where, params) => {
  const found = new DynamicModel({ n: 0 });
  dao.db().newQuery(`SELECT EXISTS (SELECT 1 FROM {{${table}}} WHERE ${where}) AS n`).bind(params).one(found);
  return found.n === 1;
};

const entryOf = (name) => require(`${__hooks}/rules.js`).entryOf(name);

module.exports = {
  // Refuses a client delete while anything points to the client.
  clientDelete: (dao, record) => {
    const labels = [];
    for (const relation of relationsTo(dao, record.collection().id)) {
      const label = entryOf(relation.collection).clientReferrer || relation.collection;
      if (!labels.includes(label) && isReferenced(dao, relation, record.id)) labels.push(label);
    }
    if (labels.length > 0) {
      throw new BadRequestError("Der Kunde kann nicht gelöscht werden, solange noch " +
        labels.join(", ") + " auf ihn verweisen.");
    }
  },

  // Refuses deleting a record while a record that keeps its links points to it (a completed,
  // invoiced or cancelled weighing, a stock movement, an issued offer or a weighing receipt): the
  // delete would clear their links and so rewrite them. An article is pointed to by the rows of an
  // offer document ("articles:<id>").
  linkedDelete: (dao, record) => {
    const name = record.collection().name;
    const deletedAs = entryOf(name).deletedAs;
    if (!deletedAs) return;
    const labels = [];
    const note = (label) => {
      if (!labels.includes(label)) labels.push(label);
    };
    for (const relation of relationsTo(dao, record.collection().id)) {
      for (const kind of entryOf(relation.collection).keepsLinks || []) {
        if (anyRow(dao, relation.collection, `${pointsTo(relation.field)} AND ${kind.where}`,
          { id: record.id, quoted: `"${record.id}"` })) {
          note(kind.label);
        }
      }
    }
    if (name === "articles") {
      const issued = entryOf("offers").keepsLinks[0];
      if (anyRow(dao, "offers", `instr([[offer_document]], {:source}) > 0 AND ${issued.where}`,
        { source: `"articles:${record.id}"` })) {
        note(issued.label);
      }
    }
    if (labels.length > 0) {
      const listed = labels.length === 1 ? labels[0]
        : `${labels.slice(0, -1).join(", ")} und ${labels[labels.length - 1]}`;
      throw new BadRequestError(`${deletedAs} kann nicht gelöscht werden, solange noch ${listed} darauf verweisen.`);
    }
  },

  // Every client a saved record newly points to still exists (right before the write: a client
  // deleted after the form's own check is caught here).
  clientLinks: (dao, record, original) => {
    const clients = dao.findCollectionByNameOrId("clients");
    for (const field of record.collection().schema.fields()) {
      if (field.type !== "relation" || field.options.collectionId !== clients.id) continue;
      if (original !== null && record.getString(field.name) === original.getString(field.name)) continue;
      for (const id of record.getStringSlice(field.name).filter((linked) => linked !== "")) {
        try {
          dao.findRecordById(clients.id, id);
        } catch (_) {
          refuse(field.name, "validation_missing_rel_records", DATABASE_REFUSALS.clientMissing.text);
        }
      }
    }
  },
};
