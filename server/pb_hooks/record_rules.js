// The rules of records that depend on their stored state or on other records, one set for every
// writer. Each rule module exports check(dao, record, stored, data):
//   record  the values as they will be stored
//   stored  the stored values as `dao` reads them, null for a new record
//   data    the body as sent (record API and batch), null for saves made by hook code
// and refuses by throwing an ApiError. record_rules.pb.js runs it in the record API's request hooks
// (with the body, for the message and for what only the body tells) and in the model hooks (every
// writer); the batch route calls it with its transaction's dao and the body. What must also hold
// under parallel writes is held by triggers in the database as well (1797600100_holding_triggers.js),
// which see the row as it is when the write happens.
const RULES = {
  container_bookings: "bookings_rules.js",
  equipment_rentals: "rentals_rules.js",
};

// What the database's own triggers raise (every RAISE of pb_migrations/), by field, with the
// status it answers (400 unless given). The hooks check the same first; these answer a write that
// reaches the table all the same.
const DATABASE_REFUSALS = [
  { text: "Die Buchung wurde bereits angenommen oder abgelehnt; ihr Status kann nicht mehr geändert werden.",
    field: "status", code: "validation_booking_status" },
  { text: "Der Container ist einer angenommenen Buchung zugeteilt und bleibt es: er kann weder gewechselt noch gelöscht werden.",
    field: "assigned_container", code: "validation_container_kept" },
  { text: "Der Status der Vermietung wurde inzwischen geändert und passt nicht mehr zu dieser Änderung.",
    field: "status", code: "validation_rental_status" },
  { text: "Das Gerät ist einer genehmigten oder aktiven Vermietung zugewiesen und bleibt es: es kann weder gewechselt noch gelöscht werden.",
    field: "equipment", code: "validation_rental_equipment" },
  { text: "Der Container ist bereits einer anderen angenommenen Buchung zugeteilt.",
    field: "assigned_container", code: "validation_container_held" },
  { text: "Das Gerät ist in diesem Zeitraum bereits an eine andere Vermietung vergeben.",
    field: "equipment", code: "validation_rental_overlap" },
  { text: "Der verknüpfte Kunde existiert nicht mehr.",
    field: "client", code: "validation_client_missing" },
  // the station reloads the weighing on a conflict
  { text: "Die Wiegung wurde inzwischen geändert. Bitte neu laden und erneut versuchen.",
    field: "revision", code: "validation_weighing_revision", status: 409 },
];

module.exports = {
  COLLECTIONS: Object.keys(RULES),

  check: (dao, record, stored, data) => {
    const file = RULES[record.collection().name];
    if (file) require(`${__hooks}/${file}`).check(dao, record, stored, data);
  },

  // the record as stored now, read with the dao of the write's transaction
  storedRow: (dao, record) => dao.findRecordById(record.collection().id, record.id),

  // Runs a model hook's check and hands its refusal back as the hook's returned error: a returned
  // ApiError reaches refusalOf as plain data, while a thrown one is an exception of the hook's own
  // script runtime, which another runtime must not touch.
  refusingWith: (run) => {
    try {
      run();
    } catch (e) {
      if (e && typeof e.code === "number") return e;
      throw e;
    }
    return undefined;
  },

  // The refusal a failed write carries, as {message, data, status}: an ApiError a hook returned, or
  // a trigger's text; null for anything else (exceptions thrown by hooks are left alone, see above).
  // Never throws: the answer to a failed request depends on it.
  refusalOf: (error) => {
    try {
      for (let e = error, depth = 0; e !== null && e !== undefined && depth < 4; depth++) {
        if (typeof e.value === "function") return null;
        if (typeof e.code === "number" && typeof e.message === "string") {
          return { message: e.message, data: e.data || {}, status: e.code };
        }
        const text = typeof e.error === "function" ? e.error() : "";
        const known = DATABASE_REFUSALS.find((r) => text.includes(r.text));
        if (known) {
          return {
            message: known.text,
            data: new BadRequestError(known.text, { [known.field]: new ValidationError(known.code, known.text) }).data,
            status: known.status || 400,
          };
        }
        if (typeof e.unwrap !== "function") return null;
        try {
          e = e.unwrap(); // a Go method returning an error throws it instead
        } catch (inner) {
          e = inner && inner.value !== undefined ? inner.value : null;
        }
      }
    } catch (_) {
      // not a refusal of ours
    }
    return null;
  },
};
