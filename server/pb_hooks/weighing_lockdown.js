// What the record API (and the batch) may write of weighing records and stock movements, and what
// every writer keeps to when it creates one; saves by the weighing routes make what the lock-down
// refuses. Run from the registry (rules.js). Load with require(`${__hooks}/weighing_lockdown.js`).

const { MSG } = require(`${__hooks}/weighing_texts.js`);
const { readStatus, finite, same, plateKey, normalizePlate } = require(`${__hooks}/weighing_calc.js`);
const { has } = require(`${__hooks}/records.js`);

const refuse = (field, message) => {
  throw new BadRequestError(message, { [field]: new ValidationError("validation_weighing", message) });
};

// What only the weighing actions write. A weigh-in is created through the record API with none of
// these but its plate, weight and people; afterwards they change only through an action.
const CLOSED_ON_CREATE = ["weight_out", "weight_out_time", "net_weight", "direction", "material", "material_name",
  "price_snapshot", "quantity", "quantity_unit", "receipt_snapshot", "offer", "completion_key"];
// (a revision sent is overwritten: rules.pb.js counts it)
const CLOSED_ON_UPDATE = [...CLOSED_ON_CREATE, "status", "weight_in", "weight_in_time", "measurement_mode",
  "weighing_session"];
const unset = (record, key) => ["", "0", "null", "[]", "{}"].includes(record.getString(key));

const onlyByStation = (key) => `„${key}“ wird nur von der Wiegestation gesetzt.`;

// A weigh-in through the record API: open, in a visit of its own, with none of the weigh-out's values.
const checkWeighIn = (record, data) => {
  const status = record.getString("status");
  if (status !== "" && status !== "weighed_in") {
    refuse("status", "Eine Wiegung beginnt immer mit der Einfahrt (Status „weighed_in“).");
  }
  for (const key of CLOSED_ON_CREATE) {
    if (!unset(record, key)) refuse(key, onlyByStation(key));
  }
  if (!["", "weight"].includes(record.getString("measurement_mode"))) {
    refuse("measurement_mode", "Eine Menge ohne Waage wird nur über die Wiegestation gebucht.");
  }
  // the visit is the weighing's own; further weighings join it only through "continue"
  const id = record.id || (has(data, "id") && typeof data.id === "string" ? data.id : "");
  const session = record.getString("weighing_session");
  if (session !== "" && session !== id) {
    refuse("weighing_session", "Eine neue Wiegung beginnt eine eigene Einfahrt; weitere Wiegungen nur über „Weiteres Material“.");
  }
  record.set("status", "weighed_in");
  record.set("weighing_session", id);
  record.set("number_plate", normalizePlate(record.getString("number_plate")));
  record.set("plate_key", plateKey(record.getString("number_plate")));
};

const MANUAL_TYPES = ["manual_add", "manual_subtract"];

// A stock movement through the record API: only a manual one, with an id of the server's and an
// amount above 0 of at most 1,000,000 (tonnes, or the unit named), signed by its type; weighings
// move stock themselves.
const checkManualMovement = (record, data) => {
  if (has(data, "id")) refuse("id", "Eine Lagerbewegung bekommt ihre Kennung vom Server.");
  if (record.getString("weighing_record") !== "") {
    refuse("weighing_record", "Lagerbewegungen einer Wiegung bucht nur die Wiegestation.");
  }
  const type = record.getString("transaction_type");
  if (!MANUAL_TYPES.includes(type)) {
    refuse("transaction_type", "Von Hand gibt es nur Zugänge und Abgänge (manual_add, manual_subtract).");
  }
  const unit = record.getString("quantity_unit");
  const inTonnes = unit === "" || unit === "t";
  if (!inTonnes && !["m³", "Stück"].includes(unit)) {
    refuse("quantity_unit", "Lagerbewegungen werden in t, m³ oder Stück gebucht.");
  }
  const tons = record.getFloat("quantity_tons");
  const quantity = record.getFloat("quantity");
  const amount = (type === "manual_add" ? 1 : -1) * (inTonnes ? tons : quantity);
  if (!finite(amount) || !(amount > 0) || amount > 1000000) {
    refuse(inTonnes ? "quantity_tons" : "quantity",
      "Bitte eine Menge größer als 0 und höchstens 1.000.000 eingeben (Abgänge negativ).");
  }
  if (inTonnes && quantity !== 0 && !same(quantity, tons)) {
    refuse("quantity", "Die Menge muss der Menge in Tonnen entsprechen.");
  }
  if (!inTonnes && tons !== 0) refuse("quantity_tons", `Eine Menge in ${unit} bewegt keine Tonnen.`);
};


module.exports = {
  // The record API's writes (also inside the batch route) of weighing records and stock
  // movements; saves by the weighing routes do not come here. record: the values as they will be
  // stored (a create's status, session and plate key are set here); original: the stored ones (null
  // for a create); data: the body as sent.
  checkApiWrite: (record, original, data) => {
    const collection = record.collection().name;
    if (collection === "inventory_transactions") {
      if (original !== null) refuse("quantity_tons", "Eine Lagerbewegung kann nicht geändert werden.");
      checkManualMovement(record, data);
      return;
    }
    if (collection !== "weighing_records") return;
    if (original === null) {
      checkWeighIn(record, data);
      return;
    }
    const before = readStatus(original.getString("status"));
    if (before === "completed") {
      refuse("status", "Eine abgeschlossene Wiegung kann nur über Korrektur oder Storno geändert werden.");
    }
    if (before === "invoiced") refuse("status", "Eine abgerechnete Wiegung kann nicht mehr geändert werden.");
    if (before === "cancelled") refuse("status", "Eine stornierte Wiegung kann nicht mehr geändert werden.");
    for (const key of CLOSED_ON_UPDATE) {
      if (record.getString(key) !== original.getString(key)) refuse(key, onlyByStation(key));
    }
    if (record.getString("number_plate") !== original.getString("number_plate")) {
      record.set("number_plate", normalizePlate(record.getString("number_plate")));
      record.set("plate_key", plateKey(record.getString("number_plate")));
    }
  },

  // An id that already names a visit cannot start another record, which would join that visit.
  checkOwnVisit: (dao, record) => {
    if (dao.findRecordsByExpr("weighing_records", $dbx.hashExp({ weighing_session: record.id })).length > 0) {
      throw new BadRequestError(MSG.otherWeighing);
    }
  },

  // Weighings and stock movements keep their ids apart, whoever writes: a weighing's movement is
  // made under the weighing's id, so a weighing made under a booked movement's id would meet that
  // movement in place of its own. (A weighing's own movement carries its id and points to it.)
  idsApart: (dao, record) => {
    const weighing = record.collection().name === "weighing_records";
    if (!weighing && record.getString("weighing_record") === record.id) return;
    const message = weighing ? MSG.idOfMovement : MSG.idOfWeighing;
    if (dao.findRecordsByExpr(weighing ? "inventory_transactions" : "weighing_records",
      $dbx.hashExp({ id: record.id })).length > 0) {
      throw new BadRequestError(message, { id: new ValidationError("validation_id_taken", message) });
    }
  },
};
