// How a refused write reaches its writer: the field error a rule throws, the refusals the database
// raises itself, and the translation of both into the answer. Load with
// require(`${__hooks}/refusals.js`); it requires nothing, so every rule module may load it.

// What the database's own triggers raise (every RAISE of pb_migrations/), with the field, code and
// status (400 unless given) it answers; the registry (rules.js) names each collection's. The hooks
// check the same first and throw these texts from here; a write that reaches the table all the same
// is answered by refusalOf. The migrations spell each text again in SQL: a server test walks every
// trigger of the database and finds its text here.
const DATABASE_REFUSALS = {
  bookingDecided: {
    text: "Die Buchung wurde bereits angenommen oder abgelehnt; ihr Status kann nicht mehr geändert werden.",
    field: "status", code: "validation_booking_status",
  },
  containerKept: {
    text: "Der Container ist einer angenommenen Buchung zugeteilt und bleibt es: er kann weder gewechselt noch gelöscht werden.",
    field: "assigned_container", code: "validation_container_kept",
  },
  rentalStatusMoved: {
    text: "Der Status der Vermietung wurde inzwischen geändert und passt nicht mehr zu dieser Änderung.",
    field: "status", code: "validation_rental_status",
  },
  equipmentKept: {
    text: "Das Gerät ist einer genehmigten oder aktiven Vermietung zugewiesen und bleibt es: es kann weder gewechselt noch gelöscht werden.",
    field: "equipment", code: "validation_rental_equipment",
  },
  containerHeld: {
    text: "Der Container ist bereits einer anderen angenommenen Buchung zugeteilt.",
    field: "assigned_container", code: "validation_container_held",
  },
  equipmentTaken: {
    text: "Das Gerät ist in diesem Zeitraum bereits an eine andere Vermietung vergeben.",
    field: "equipment", code: "validation_rental_overlap",
  },
  clientMissing: {
    text: "Der verknüpfte Kunde existiert nicht mehr.",
    field: "client", code: "validation_client_missing",
  },
  // the station reloads the weighing on a conflict
  weighingChanged: {
    text: "Die Wiegung wurde inzwischen geändert. Bitte neu laden und erneut versuchen.",
    field: "revision", code: "validation_weighing_revision", status: 409,
  },
};

// Refuses a write with a message for the whole request and for one field.
const refuse = (field, code, message) => {
  throw new BadRequestError(message, { [field]: new ValidationError(code, message) });
};

const answerOf = (known) => ({
  message: known.text,
  data: new BadRequestError(known.text, { [known.field]: new ValidationError(known.code, known.text) }).data,
  status: known.status || 400,
});

module.exports = {
  DATABASE_REFUSALS,
  refuse,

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
        const known = require(`${__hooks}/rules.js`).DATABASE_REFUSALS.find((r) => text.includes(r.text));
        if (known) return answerOf(known);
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
