/// <reference path="../pb_data/types.d.ts" />
// Equipment rentals: a status change must fit the stored status, the period must not end before
// it starts, and one machine is never given to two rentals for the same day. The request hooks
// carry the message to the program; the model hooks refuse the same for every other writer
// (batch, hook routes), whose message is lost.

onRecordBeforeCreateRequest((e) => {
  require(`${__hooks}/rentals_rules.js`).check($app.dao(), e.record, null, $apis.requestInfo(e.httpContext).data);
}, "equipment_rentals");

onRecordBeforeUpdateRequest((e) => {
  require(`${__hooks}/rentals_rules.js`).check(
    $app.dao(), e.record, e.record.originalCopy(), $apis.requestInfo(e.httpContext).data);
}, "equipment_rentals");

onModelBeforeCreate((e) => {
  require(`${__hooks}/rentals_rules.js`).check(e.dao, e.model, null, null);
}, "equipment_rentals");

onModelBeforeUpdate((e) => {
  require(`${__hooks}/rentals_rules.js`).check(e.dao, e.model, e.model.originalCopy(), null);
}, "equipment_rentals");
