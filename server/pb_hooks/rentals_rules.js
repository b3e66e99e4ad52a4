// What a write to equipment_rentals must keep to, whoever sends it. Load with
// require(`${__hooks}/rentals_rules.js`) inside each handler.

// Where each status may go; rejected and completed are final.
const NEXT = { pending: ["approved", "rejected"], approved: ["active"], active: ["completed"] };
const LABELS = {
  pending: "Ausstehend", approved: "Genehmigt", rejected: "Abgelehnt", active: "Aktiv", completed: "Abgeschlossen",
};
const DONE = {
  pending: "zurückgesetzt", approved: "genehmigt", rejected: "abgelehnt", active: "aktiviert", completed: "abgeschlossen",
};
const HOLDING = ["approved", "active"];

const refuse = (field, code, message) => {
  throw new BadRequestError(message, { [field]: new ValidationError(code, message) });
};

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

const changed = (record, original, key) => original === null || record.getString(key) !== original.getString(key);

module.exports = {
  // `record` holds the values as they will be stored, `original` the stored ones (null for a new
  // record), `data` the body as sent (null where it is not known: then only a changed status counts
  // as a status change, so repeating the stored status cannot be told from leaving it alone).
  check: (dao, record, original, data) => {
    const sent = data !== null && typeof data === "object" && Object.prototype.hasOwnProperty.call(data, "status");
    if (original !== null && (sent || changed(record, original, "status"))) {
      const from = statusOf(original);
      const to = sent ? String(data.status) : record.getString("status");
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
      if (to === "approved" && record.getString("equipment") === "") {
        refuse("equipment", "validation_rental_equipment", "Zum Genehmigen muss ein Gerät zugewiesen sein.");
      }
    }

    const start = dateText(record, "start_date");
    const end = dateText(record, "end_date");
    const periodWritten = changed(record, original, "start_date") || changed(record, original, "end_date");
    if (periodWritten && start !== "" && end !== "" && end.slice(0, 10) < start.slice(0, 10)) {
      refuse("end_date", "validation_rental_period", "Enddatum liegt vor dem Startdatum.");
    }

    // one machine goes to one approved or active rental per day (both end days counted)
    const equipment = record.getString("equipment");
    const holds = HOLDING.includes(record.getString("status")) && equipment !== "" && start !== "" && end !== "";
    const relevant = periodWritten || changed(record, original, "equipment") || changed(record, original, "status");
    if (holds && relevant) {
      const first = (start < end ? start : end).slice(0, 10) + " 00:00:00.000Z";
      const last = (start < end ? end : start).slice(0, 10) + " 23:59:59.999Z";
      const others = dao.findRecordsByExpr("equipment_rentals", $dbx.exp(
        "[[equipment]] = {:equipment} AND [[id]] != {:id} AND [[status]] IN ('approved', 'active') " +
        "AND [[start_date]] <= {:last} AND [[end_date]] >= {:first}",
        { equipment, id: record.id, first, last }));
      if (others.length > 0) {
        refuse("equipment", "validation_rental_overlap",
          "Das Gerät ist in diesem Zeitraum bereits an eine andere Vermietung vergeben.");
      }
    }
  },
};
