/// <reference path="../pb_data/types.d.ts" />
// Every write that comes to hold a container or a machine looks for another booking or rental
// holding it, in the hooks and again in the table's triggers (1797600100_holding_triggers.js).
// Without an index each such write walks the whole table, so writes slow down as the history grows.
const INDEXES = {
  container_bookings: "CREATE INDEX idx_container_bookings_assigned_container ON container_bookings (assigned_container)",
  equipment_rentals: "CREATE INDEX idx_equipment_rentals_equipment ON equipment_rentals (equipment)",
};

migrate((db) => {
  const dao = new Dao(db);
  for (const [name, index] of Object.entries(INDEXES)) {
    const collection = dao.findCollectionByNameOrId(name);
    collection.indexes = [...collection.indexes, index];
    dao.saveCollection(collection);
  }
}, (db) => {
  const dao = new Dao(db);
  for (const [name, index] of Object.entries(INDEXES)) {
    const collection = dao.findCollectionByNameOrId(name);
    collection.indexes = collection.indexes.filter((i) => i !== index);
    dao.saveCollection(collection);
  }
});
