/// <reference path="../pb_data/types.d.ts" />
// What one booking or rental holds, no second one may hold, and a status moves only from the one
// stored: checked by the database itself in the statement that writes, against the row as it is
// then. The hooks check the same first, but two writes that each read before the other committed
// would otherwise both pass. The texts are the ones the hooks turn back into the refusal
// (pb_hooks/refusals.js).

// A container is held by an accepted booking until its end date has passed (for good without one).
const bookingHolds = (row) => `${row}.[[status]] = 'accepted' AND ${row}.[[assigned_container]] != '' AND ` +
  `(${row}.[[end_date]] = '' OR ${row}.[[end_date]] >= date('now', 'localtime'))`;
const containerHeld = "EXISTS (SELECT 1 FROM {{container_bookings}} AS o WHERE o.[[id]] != NEW.[[id]] AND " +
  `o.[[assigned_container]] = NEW.[[assigned_container]] AND ${bookingHolds("o")})`;
const heldText = "Der Container ist bereits einer anderen angenommenen Buchung zugeteilt.";

// An approved or active rental holds its machine from its start day to its end day; without an end
// it runs on for good, without a start it counts from the beginning.
const machineTaken = "EXISTS (SELECT 1 FROM {{equipment_rentals}} AS o WHERE o.[[id]] != NEW.[[id]] AND " +
  "o.[[equipment]] = NEW.[[equipment]] AND o.[[status]] IN ('approved', 'active') AND " +
  "(o.[[start_date]] = '' OR NEW.[[end_date]] = '' OR substr(o.[[start_date]], 1, 10) <= substr(NEW.[[end_date]], 1, 10)) AND " +
  "(o.[[end_date]] = '' OR NEW.[[start_date]] = '' OR substr(NEW.[[start_date]], 1, 10) <= substr(o.[[end_date]], 1, 10)))";
const rentalHolds = "NEW.[[status]] IN ('approved', 'active') AND NEW.[[equipment]] != ''";
const takenText = "Das Gerät ist in diesem Zeitraum bereits an eine andere Vermietung vergeben.";

const refuse = (text) => `BEGIN SELECT RAISE(ABORT, '${text}'); END`;

// A booking leaves pending once; unknown stored texts count as pending.
const bookingDecided = "OLD.[[status]] IN ('accepted', 'declined')";
// Where a rental's status may go; unknown stored texts count as pending.
const rentalFrom = "(CASE WHEN OLD.[[status]] IN ('approved', 'rejected', 'active', 'completed') " +
  "THEN OLD.[[status]] ELSE 'pending' END)";
const rentalStep = `(${rentalFrom} || '>' || NEW.[[status]]) IN ` +
  "('pending>approved', 'pending>rejected', 'approved>active', 'active>completed')";

const TRIGGERS = [
  {
    name: "trg_container_bookings_status_update",
    sql: `BEFORE UPDATE ON {{container_bookings}} WHEN ${bookingDecided} AND NEW.[[status]] IS NOT OLD.[[status]] ` +
      refuse("Die Buchung wurde bereits angenommen oder abgelehnt; ihr Status kann nicht mehr geändert werden."),
  },
  {
    // also when the container itself is deleted (the relation would be cleared)
    name: "trg_container_bookings_container_update",
    sql: "BEFORE UPDATE ON {{container_bookings}} WHEN OLD.[[status]] = 'accepted' AND " +
      "NEW.[[assigned_container]] IS NOT OLD.[[assigned_container]] " +
      refuse("Der Container ist einer angenommenen Buchung zugeteilt und bleibt es: er kann weder gewechselt noch gelöscht werden."),
  },
  {
    name: "trg_equipment_rentals_status_update",
    sql: `BEFORE UPDATE ON {{equipment_rentals}} WHEN NEW.[[status]] IS NOT OLD.[[status]] AND NOT ${rentalStep} ` +
      refuse("Der Status der Vermietung wurde inzwischen geändert und passt nicht mehr zu dieser Änderung."),
  },
  {
    // also when the machine itself is deleted
    name: "trg_equipment_rentals_equipment_update",
    sql: "BEFORE UPDATE ON {{equipment_rentals}} WHEN OLD.[[status]] IN ('approved', 'active') AND " +
      "NEW.[[equipment]] IS NOT OLD.[[equipment]] " +
      refuse("Das Gerät ist einer genehmigten oder aktiven Vermietung zugewiesen und bleibt es: es kann weder gewechselt noch gelöscht werden."),
  },
  {
    name: "trg_container_bookings_held_insert",
    sql: `BEFORE INSERT ON {{container_bookings}} WHEN NEW.[[status]] = 'accepted' AND ` +
      `NEW.[[assigned_container]] != '' AND ${containerHeld} ${refuse(heldText)}`,
  },
  {
    // only a write that comes to hold the container: accepting with it, or a later end date
    name: "trg_container_bookings_held_update",
    sql: `BEFORE UPDATE ON {{container_bookings}} WHEN NEW.[[status]] = 'accepted' AND ` +
      `NEW.[[assigned_container]] != '' AND (OLD.[[status]] IS NOT 'accepted' OR ` +
      `OLD.[[assigned_container]] IS NOT NEW.[[assigned_container]] OR ` +
      `(OLD.[[end_date]] IS NOT NEW.[[end_date]] AND ${bookingHolds("NEW")})) AND ${containerHeld} ` +
      refuse(heldText),
  },
  {
    name: "trg_equipment_rentals_taken_insert",
    sql: `BEFORE INSERT ON {{equipment_rentals}} WHEN ${rentalHolds} AND ${machineTaken} ${refuse(takenText)}`,
  },
  {
    // rows stored before this rule stay editable until their machine, period or status changes
    name: "trg_equipment_rentals_taken_update",
    sql: `BEFORE UPDATE ON {{equipment_rentals}} WHEN ${rentalHolds} AND (OLD.[[status]] IS NOT NEW.[[status]] OR ` +
      "OLD.[[equipment]] IS NOT NEW.[[equipment]] OR OLD.[[start_date]] IS NOT NEW.[[start_date]] OR " +
      `OLD.[[end_date]] IS NOT NEW.[[end_date]]) AND ${machineTaken} ${refuse(takenText)}`,
  },
];

migrate((db) => {
  for (const trigger of TRIGGERS) {
    db.newQuery(`CREATE TRIGGER IF NOT EXISTS ${trigger.name} ${trigger.sql}`).execute();
  }
}, (db) => {
  for (const trigger of TRIGGERS) db.newQuery(`DROP TRIGGER IF EXISTS ${trigger.name}`).execute();
});
