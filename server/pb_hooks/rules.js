// The rules of the office's collections, one registry for every writer: the record API's request
// hooks, the batch route, the model hooks (every save, hook routes included) and the action routes
// all run a collection's checks from here (rules.pb.js registers the hooks, batch.pb.js calls the
// same). Per collection:
//   oneOf, positioned, notNegative, taxRates, weights  field rules (value_rules.js)
//   shapes       json fields the program reads, each with its reader (json_shapes.js)
//   checks       every writer's value checks, against the values the writer started from
//   apiChecks    the record API's and the batch's writes only (the routes write what these refuse)
//   stateChecks  every writer, against the row as the write's own dao reads it (a stale page, a
//                second user); what must hold under parallel writes the triggers hold as well,
//                with the texts of refusals.js
//   createChecks every writer's create, in its transaction
//   onRequest    the record API's and the batch's guards by method
//   deleteGuards every writer's delete, in its transaction
//   clientReferrer, keepsLinks, deletedAs  how a refused delete names what points to a record
//   refusals     what the collection's triggers raise (refusals.js), turned into the answer
// A check takes {dao, record, original, data, byAdmin, written}: record the values as they will be
// stored, original the stored ones (null for a new record), data the body as sent (null for saves
// made by hook code), written(key) whether the write changes the field. Checks refuse by throwing
// an ApiError. Load with require(`${__hooks}/rules.js`) inside each handler.

const { DATABASE_REFUSALS: HELD } = require(`${__hooks}/refusals.js`);
const links = () => require(`${__hooks}/link_guards.js`);
const offers = () => require(`${__hooks}/offer_builder_lib.js`);
const lockdown = () => require(`${__hooks}/weighing_lockdown.js`);

// The roles of the office program; any other text would make a user with no rights at all.
const ROLES = ["admin", "dispatcher", "driver", "worker"];

// A weighing receipt stays as it was issued, and an issued offer is never deleted (its number and
// PDF are out in the world). `stored`: the offer as stored.
const offerKept = (stored, method) => {
  if (require(`${__hooks}/records.js`).isWeighingReceipt(stored)) {
    throw new BadRequestError(method === "DELETE" ? "Ein Angebot aus einer Wiegung kann nicht gelöscht werden."
      : offers().MSG.receipt);
  }
  if (method === "DELETE" && offers().isFinalized(stored)) {
    throw new BadRequestError("Ein ausgestelltes Angebot kann nicht gelöscht werden.");
  }
};

const RULES = {
  users: {
    oneOf: {
      role: { values: ROLES, code: "validation_role",
        message: "Die Rolle muss „admin“, „dispatcher“, „driver“ oder „worker“ sein." },
    },
  },
  app_settings: {
    onRequest: {
      // parallel creates that both pass here are stopped by the unique index of the collection
      POST: (dao) => {
        if (dao.findRecordsByFilter("app_settings", "id != ''", "", 1, 0).length > 0) {
          throw new BadRequestError("Es gibt bereits einen Einstellungsdatensatz.");
        }
      },
    },
  },
  clients: {
    positioned: true,
    notNegative: ["payment_term_days", "remuneration_term_days"],
    deleteGuards: [(dao, record) => links().clientDelete(dao, record)],
  },
  construction_sites: {
    positioned: true,
    clientReferrer: "Baustellen",
    deletedAs: "Die Baustelle",
    deleteGuards: [(dao, record) => links().linkedDelete(dao, record)],
  },
  articles: {
    notNegative: ["unit_price_net"],
    taxRates: ["tax_rate"],
    deletedAs: "Der Artikel",
    deleteGuards: [(dao, record) => links().linkedDelete(dao, record)],
  },
  truck_configurations: { notNegative: ["hourly_rate", "payload_tons", "total_weight_tons", "maut_per_km"] },
  location_prices: {
    notNegative: ["km_one_way", "mulde_anstellen", "mulde_abholen_tauschen", "container_anstellen",
      "container_abholen_tauschen", "kombi_anstellen", "kombi_abholen_tauschen", "maut_mulde_anstellen",
      "maut_mulde_abholen_tauschen", "maut_container_anstellen", "maut_container_abholen_tauschen",
      "maut_kombi_anstellen", "maut_kombi_abholen_tauschen", "materiallieferung", "maut_materiallieferung",
      "bagger", "maut_bagger"],
  },
  bulk_goods_prices: {
    notNegative: ["price", "flat_rate_limit_kg"],
    taxRates: ["tax_rate"],
    deletedAs: "Der Schüttgutpreis",
    deleteGuards: [(dao, record) => links().linkedDelete(dao, record)],
  },
  vehicles: { positioned: true },
  equipment: { notNegative: ["daily_rental_rate"] },
  containers: {},
  tours: {},
  tour_steps: { notNegative: ["estimated_hours"] },
  offers: {
    shapes: { line_items_json: "lineItems", weighing_checkout: "checkout", offer_document: "offerDocument" },
    clientReferrer: "Angebote oder Rechnungen",
    // a record pointing to a site, price, article or offer this way holds that record
    keepsLinks: [
      { label: "ausgestellte Angebote", where: "([[issued_pdf]] != '' OR [[finalization_state]] != '')" },
      { label: "Wiegescheine", where: "(json_valid([[weighing_checkout]]) AND json_type([[weighing_checkout]]) = 'object')" },
    ],
    deletedAs: "Das Angebot",
    apiChecks: [(w) => offers().checkApiWrite(w.record, w.original, w.data, w.byAdmin)],
    checks: [
      (w) => offers().checkTotals(w.record, w.original, w.data),
      (w) => offers().checkRowTexts(w.record, w.written),
      (w) => {
        const text = w.record.getString("weighing_checkout");
        if (w.written("weighing_checkout") && text !== "" && text !== "null" &&
            !require(`${__hooks}/records.js`).isWeighingReceipt(w.record)) {
          require(`${__hooks}/refusals.js`).refuse("weighing_checkout", "validation_weighing_checkout",
            "Ein Wiegeschein (weighing_checkout) muss ein JSON-Objekt sein.");
        }
      },
    ],
    onRequest: { PATCH: (dao, record) => offerKept(record.originalCopy(), "PATCH") },
    deleteGuards: [(dao, record) => offerKept(record, "DELETE"), (dao, record) => links().linkedDelete(dao, record)],
  },
  container_bookings: {
    positioned: true,
    clientReferrer: "Containerbuchungen",
    refusals: [HELD.bookingDecided, HELD.containerKept, HELD.containerHeld],
    stateChecks: [(dao, record, stored) => require(`${__hooks}/bookings_rules.js`).check(dao, record, stored)],
  },
  equipment_rentals: {
    positioned: true,
    notNegative: ["daily_rate"],
    clientReferrer: "Gerätemieten",
    refusals: [HELD.rentalStatusMoved, HELD.equipmentKept, HELD.equipmentTaken],
    stateChecks: [(dao, record, stored, data) => require(`${__hooks}/rentals_rules.js`).check(dao, record, stored, data)],
  },
  offer_costings: { shapes: { data: "costings" } },
  offer_blocks: { taxRates: ["tax_rate"] },
  offer_templates: { shapes: { document: "template" } },
  offer_favourites: {},
  weighing_records: {
    weights: ["weight_in", "weight_out", "net_weight"],
    shapes: { price_snapshot: "priceLine", receipt_snapshot: "receipt" },
    clientReferrer: "Wiegungen",
    refusals: [HELD.weighingChanged],
    keepsLinks: [{
      label: "abgeschlossene, abgerechnete oder stornierte Wiegungen",
      where: "[[status]] IN ('completed', 'invoiced', 'cancelled')",
    }],
    apiChecks: [(w) => lockdown().checkApiWrite(w.record, w.original, w.data)],
    createChecks: [(dao, record) => lockdown().checkOwnVisit(dao, record), (dao, record) => lockdown().idsApart(dao, record)],
    // server administrators pass every rule, but not this: a weighing is cancelled, never deleted
    onRequest: { DELETE: () => { throw new BadRequestError("Eine Wiegung kann nicht gelöscht werden; bitte stornieren."); } },
  },
  inventory_transactions: {
    keepsLinks: [{ label: "Lagerbewegungen", where: "1 = 1" }],
    apiChecks: [(w) => lockdown().checkApiWrite(w.record, w.original, w.data)],
    createChecks: [(dao, record) => lockdown().idsApart(dao, record)],
    // a stock movement stays as it was booked
    onRequest: { DELETE: () => { throw new BadRequestError("Eine Lagerbewegung kann nicht gelöscht werden."); } },
  },
  number_plates: { clientReferrer: "Kennzeichen" },
  legacy_transport_orders: {},
};

const NONE = {};
const entryOf = (name) => (Object.prototype.hasOwnProperty.call(RULES, name) ? RULES[name] : NONE);

// The value rules of a write (see above); `byAdmin`: the write comes from a PocketBase
// administrator (who passes every rule).
const checkValues = (record, original, data, byAdmin) => {
  const entry = entryOf(record.collection().name);
  const written = (field) => original === null || record.getString(field) !== original.getString(field);
  require(`${__hooks}/value_rules.js`).check(entry, record, written, data);
  const write = { record, original, data, byAdmin: !!byAdmin, written };
  if (data !== null) for (const check of entry.apiChecks || []) check(write);
  for (const check of entry.checks || []) check(write);
};

// The rules that depend on the stored row or on other records; `stored` as `dao` reads it.
const checkState = (dao, record, stored, data) => {
  for (const check of entryOf(record.collection().name).stateChecks || []) check(dao, record, stored, data);
};

module.exports = {
  ROLES,
  entryOf,
  // the collections of the office program (every hook-checked write goes to one of them)
  COLLECTIONS: Object.keys(RULES),
  // What the triggers raise: each collection's, and on every link to a client (the link triggers
  // stand on each collection that points to clients).
  DATABASE_REFUSALS: Object.values(RULES).reduce((all, entry) => all.concat(entry.refusals || []), [HELD.clientMissing]),
  // the collections whose deletes are guarded
  DELETE_GUARDED: Object.keys(RULES).filter((name) => RULES[name].deleteGuards || (RULES[name].onRequest || NONE).DELETE),
  checkValues,
  checkState,

  // A write through the record API or the batch, with the body sent, right before it is saved.
  checkWrite: (dao, record, original, data, byAdmin) => {
    checkValues(record, original, data, byAdmin);
    checkState(dao, record, original, data);
  },

  // The guards of the record API and the batch by method ("POST", "PATCH", "DELETE"), before the
  // body is taken; a delete also meets the delete guards of every writer.
  guardRequest: (dao, method, record) => {
    const entry = entryOf(record.collection().name);
    const guard = (entry.onRequest || NONE)[method];
    if (guard) guard(dao, record);
    if (method === "DELETE") for (const check of entry.deleteGuards || []) check(dao, record);
  },

  // Every save, inside its transaction (a model hook; `created`: onModelBeforeCreate). The value
  // rules and the client links refuse by throwing; the create and stored-state rules hand their
  // refusal back (refusals.refusingWith), for the record API's answer to carry it.
  checkSave: (dao, model, created) => {
    const entry = entryOf(model.collection().name);
    const original = created ? null : model.originalCopy();
    checkValues(model, original, null);
    links().clientLinks(dao, model, original);
    const createChecks = created ? entry.createChecks || [] : [];
    if (!entry.stateChecks && createChecks.length === 0) return undefined;
    return require(`${__hooks}/refusals.js`).refusingWith(() => {
      for (const check of createChecks) check(dao, model);
      const stored = created ? null : dao.findRecordById(model.collection().id, model.id);
      checkState(dao, model, stored, null);
    });
  },

  // Every delete, inside its transaction (a model hook).
  guardDelete: (dao, record) => {
    for (const check of entryOf(record.collection().name).deleteGuards || []) check(dao, record);
  },
};
