/// <reference path="../pb_data/types.d.ts" />
// The station's day lists read weighings by their weigh-in time; without an index every day read
// walks the whole history.
migrate((db) => {
  const dao = new Dao(db);
  const weighings = dao.findCollectionByNameOrId("weighing_records");
  weighings.indexes = [
    "CREATE INDEX idx_weighing_records_plate_key ON weighing_records (plate_key)",
    "CREATE INDEX idx_weighing_records_session ON weighing_records (weighing_session)",
    "CREATE INDEX idx_weighing_records_weight_in_time ON weighing_records (weight_in_time)",
  ];
  dao.saveCollection(weighings);
}, (db) => {
  const dao = new Dao(db);
  const weighings = dao.findCollectionByNameOrId("weighing_records");
  weighings.indexes = [
    "CREATE INDEX idx_weighing_records_plate_key ON weighing_records (plate_key)",
    "CREATE INDEX idx_weighing_records_session ON weighing_records (weighing_session)",
  ];
  dao.saveCollection(weighings);
});
