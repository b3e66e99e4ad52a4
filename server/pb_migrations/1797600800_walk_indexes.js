/// <reference path="../pb_data/types.d.ts" />
// Indexes for what walked a whole table on every write or every page:
// - every write that comes to hold a container or a machine looks for another booking or rental
//   holding it, in the hooks and again in the table's triggers (1797600100_holding_triggers.js);
// - a list page is read sorted by the key its list shows first, and without an index on it each
//   page of a full list sorts the whole table again, so a long list takes the square of its length.
const INDEXES = [
  ["container_bookings", "CREATE INDEX idx_container_bookings_assigned_container ON container_bookings (assigned_container)"],
  ["equipment_rentals", "CREATE INDEX idx_equipment_rentals_equipment ON equipment_rentals (equipment)"],
  ["container_bookings", "CREATE INDEX idx_container_bookings_created ON container_bookings (created)"],
  ["clients", "CREATE INDEX idx_clients_created ON clients (created)"],
  ["offers", "CREATE INDEX idx_offers_voucher_date ON offers (voucher_date)"],
];

migrate((db) => {
  const dao = new Dao(db);
  for (const [name, index] of INDEXES) {
    const collection = dao.findCollectionByNameOrId(name);
    collection.indexes = [...collection.indexes, index];
    dao.saveCollection(collection);
  }
}, (db) => {
  const dao = new Dao(db);
  for (const [name, index] of INDEXES) {
    const collection = dao.findCollectionByNameOrId(name);
    collection.indexes = collection.indexes.filter((i) => i !== index);
    dao.saveCollection(collection);
  }
});
