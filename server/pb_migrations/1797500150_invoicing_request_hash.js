/// <reference path="../pb_data/types.d.ts" />
// The invoicing routes keep, beside each create's key, the hash of its route and body: a key sent
// again with another body or to another route is refused.
migrate((db) => {
  const dao = new Dao(db);
  for (const name of ["ninja_clients", "ninja_documents"]) {
    const collection = dao.findCollectionByNameOrId(name);
    collection.schema.addField(new SchemaField({ name: "request_hash", type: "text", options: {} }));
    dao.saveCollection(collection);
  }
}, (db) => {
  const dao = new Dao(db);
  for (const name of ["ninja_clients", "ninja_documents"]) {
    const collection = dao.findCollectionByNameOrId(name);
    collection.schema.removeField(collection.schema.getFieldByName("request_hash").id);
    dao.saveCollection(collection);
  }
});
