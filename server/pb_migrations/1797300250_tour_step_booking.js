/// <reference path="../pb_data/types.d.ts" />
// A stop that a booking filed into a tour names its booking, so that saving the booking again
// updates or moves that stop instead of adding another.
migrate((db) => {
  const dao = new Dao(db);
  const bookings = dao.findCollectionByNameOrId("container_bookings");
  const steps = dao.findCollectionByNameOrId("tour_steps");
  steps.schema.addField(new SchemaField({
    name: "booking", type: "relation",
    options: { collectionId: bookings.id, cascadeDelete: false, minSelect: null, maxSelect: 1, displayFields: null },
  }));
  steps.indexes = ["CREATE INDEX idx_tour_steps_booking ON tour_steps (booking)"];
  dao.saveCollection(steps);
}, (db) => {
  const dao = new Dao(db);
  const steps = dao.findCollectionByNameOrId("tour_steps");
  steps.schema.removeField(steps.schema.getFieldByName("booking").id);
  steps.indexes = [];
  dao.saveCollection(steps);
});
