/// <reference path="../pb_data/types.d.ts" />
// Container bookings: the status rules run with every write through lib.checkValues (request
// hooks, batch and model hooks); the container a booking is accepted with must not be held by
// another accepted booking. That check reads other records, so it runs in the request hooks,
// where the refusal's message reaches the client.

onRecordBeforeCreateRequest((e) => {
  require(`${__hooks}/bookings_rules.js`).checkContainerFree($app.dao(), e.record, null);
}, "container_bookings");

onRecordBeforeUpdateRequest((e) => {
  require(`${__hooks}/bookings_rules.js`).checkContainerFree($app.dao(), e.record, e.record.originalCopy());
}, "container_bookings");
