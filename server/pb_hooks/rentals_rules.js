// What a write to equipment_rentals must keep to, whoever sends it. Run from the registry (rules.js)
// by every writer.

// Where each status may go; rejected and completed are final.
const NEXT = { pending: ["approved", "rejected"], approved: ["active"], active: ["completed"] };
const LABELS = {
  pending: "Ausstehend", approved: "Genehmigt", rejected: "Abgelehnt", active: "Aktiv", completed: "Abgeschlossen",
};
const DONE = {
  pending: "zurückgesetzt", approved: "genehmigt", rejected: "abgelehnt", active: "aktiviert", completed: "abgeschlossen",
};
const HOLDING = ["approved", "active"];

const { refuse, DATABASE_REFUSALS } = require(`${__hooks}/refusals.js`);

// The stored status as the program reads it: any text that is no status counts as pending.
const statusOf = (record) => {
  const text = record.getString("status");
  return Object.prototype.hasOwnProperty.call(LABELS, text) ? text : "pending";
};

// "2024-05-01 00:00:00.000Z" for a set date, "" for none
const dateText = (record, key) => {
  const value = record.getDateTime(key);
  return value.isZero() ? "" : value.string();
};

const changed = (record, stored, key) => stored === null || record.getString(key) !== stored.getString(key);

// Two periods overlap when each starts no later than the other ends, by whole days; a rental
// without an end runs on for good, one without a start counts from the beginning. The same
// condition guards the table itself (1797600100_holding_triggers.js).
const OVERLAPS = "[[equipment]] = {:equipment} AND [[id]] != {:id} AND [[status]] IN ('approved', 'active') " +
  "AND ([[start_date]] = '' OR {:end} = '' OR substr([[start_date]], 1, 10) <= substr({:end}, 1, 10)) " +
  "AND ([[end_date]] = '' OR {:start} = '' OR substr({:start}, 1, 10) <= substr([[end_date]], 1, 10))";

module.exports = {
  // `record` holds the values as they will be stored, `stored` the stored ones as the write's own
  // dao reads them (null for a new record), `data` the body as sent (null where it is not known:
  // then only a status that differs from the stored one, or from the one the writer started from,
  // counts as written, so repeating the stored status cannot be told from leaving it alone).
  check: (dao, record, stored, data) => {
    const sent = data !== null && typeof data === "object" && Object.prototype.hasOwnProperty.call(data, "status");
    const from = stored === null ? "pending" : statusOf(stored);
    const to = sent ? String(data.status) : record.getString("status");
    // a writer that read the record before another write changed its status
    const stale = stored !== null && record.originalCopy().getString("status") !== stored.getString("status");
    if (stored !== null && (sent || stale || changed(record, stored, "status"))) {
      if (!Object.prototype.hasOwnProperty.call(LABELS, to)) {
        refuse("status", "validation_rental_status", `„${to}“ ist kein Status einer Vermietung.`);
      }
      if (from === to) {
        refuse("status", "validation_rental_status", `Die Vermietung ist bereits ${DONE[to]}.`);
      }
      if (!(NEXT[from] || []).includes(to)) {
        refuse("status", "validation_rental_status",
          `Eine Vermietung mit dem Status „${LABELS[from]}“ kann nicht ${DONE[to]} werden.`);
      }
    }
    // a second approval racing the first must not swap the machine behind the first one's back
    if (stored !== null && HOLDING.includes(stored.getString("status")) && changed(record, stored, "equipment")) {
      refuse("equipment", "validation_rental_equipment", DATABASE_REFUSALS.equipmentKept.text);
    }
    if (HOLDING.includes(record.getString("status")) && record.getString("equipment") === "" &&
        (stored === null || changed(record, stored, "status") || changed(record, stored, "equipment"))) {
      refuse("equipment", "validation_rental_equipment", "Zum Genehmigen muss ein Gerät zugewiesen sein.");
    }

    const start = dateText(record, "start_date");
    const end = dateText(record, "end_date");
    const periodWritten = changed(record, stored, "start_date") || changed(record, stored, "end_date");
    if (periodWritten && start !== "" && end !== "" && end.slice(0, 10) < start.slice(0, 10)) {
      refuse("end_date", "validation_rental_period", "Enddatum liegt vor dem Startdatum.");
    }

    // one machine goes to one approved or active rental per day (both end days counted)
    const equipment = record.getString("equipment");
    const holds = HOLDING.includes(record.getString("status")) && equipment !== "";
    const relevant = periodWritten || changed(record, stored, "equipment") || changed(record, stored, "status");
    if (holds && relevant &&
        dao.findRecordsByExpr("equipment_rentals", $dbx.exp(OVERLAPS, { equipment, id: record.id, start, end })).length > 0) {
      refuse("equipment", "validation_rental_overlap", DATABASE_REFUSALS.equipmentTaken.text);
    }
  },
};
