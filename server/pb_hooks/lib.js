// Shared helpers of the hooks. Load with require(`${__hooks}/lib.js`) inside each handler:
// the top-level names of a *.pb.js file are not visible inside its own handlers.

// Server settings: environment variables of the server, with these defaults.
const OTP_DEFAULT_TTL_SECONDS = 5 * 60;
const OTP_DEFAULT_MAX_REQUESTS = 5;
const OTP_DEFAULT_REQUEST_WINDOW_SECONDS = 15 * 60;

const positiveSetting = (name, fallback) => {
  const value = Number($os.getenv(name));
  return Number.isFinite(value) && value > 0 ? value : fallback;
};

// Value rules of the office forms, held by the server as well.
const SHORT_TEXT_MAX = 500;
const LONG_TEXT_MAX = 20000;
const LONG_TEXTS = ["notes", "admin_notes", "description", "introduction", "remark", "text", "review_notes",
  "sepa_mandat_notes"];
const WEIGHT_MAX_TONNES = 1000000; // 1,000,000,000 kg; weights are stored in tonnes
const POSITIONED = ["clients", "construction_sites", "vehicles", "container_bookings", "equipment_rentals"];
const NOT_NEGATIVE = {
  clients: ["payment_term_days", "remuneration_term_days"],
  articles: ["unit_price_net"],
  bulk_goods_prices: ["price", "flat_rate_limit_kg"],
  truck_configurations: ["hourly_rate", "payload_tons", "total_weight_tons", "maut_per_km"],
  location_prices: ["km_one_way", "mulde_anstellen", "mulde_abholen_tauschen", "container_anstellen",
    "container_abholen_tauschen", "kombi_anstellen", "kombi_abholen_tauschen", "maut_mulde_anstellen",
    "maut_mulde_abholen_tauschen", "maut_container_anstellen", "maut_container_abholen_tauschen",
    "maut_kombi_anstellen", "maut_kombi_abholen_tauschen", "materiallieferung", "maut_materiallieferung",
    "bagger", "maut_bagger"],
  equipment: ["daily_rental_rate"],
  equipment_rentals: ["daily_rate"],
  tour_steps: ["estimated_hours"],
};
// VAT rates in percent
const TAX_RATES = { articles: ["tax_rate"], bulk_goods_prices: ["tax_rate"], offer_blocks: ["tax_rate"] };
const WEIGHTS = { weighing_records: ["weight_in", "weight_out", "net_weight"] };

// What points to a client, by collection, as the refusal names it; other referrers go by their name.
const CLIENT_REFERRER_LABELS = {
  construction_sites: "Baustellen",
  container_bookings: "Containerbuchungen",
  equipment_rentals: "Gerätemieten",
  offers: "Angebote oder Rechnungen",
  weighing_records: "Wiegungen",
  number_plates: "Kennzeichen",
};

// What keeps the links it was made with, by collection: a record pointing to a site, price, article
// or offer this way holds that record. Each entry: how the refusal names it, and which of the
// collection's rows count (an SQL condition).
const LOCKED_REFERRERS = {
  weighing_records: [{
    label: "abgeschlossene, abgerechnete oder stornierte Wiegungen",
    where: "[[status]] IN ('completed', 'invoiced', 'cancelled')",
  }],
  inventory_transactions: [{ label: "Lagerbewegungen", where: "1 = 1" }],
  offers: [
    { label: "ausgestellte Angebote", where: "([[issued_pdf]] != '' OR [[finalization_state]] != '')" },
    { label: "Wiegescheine", where: "(json_valid([[weighing_checkout]]) AND json_type([[weighing_checkout]]) = 'object')" },
  ],
};
// What the refusal calls a record of the collection that is being deleted.
const DELETED_NAMES = {
  construction_sites: "Die Baustelle",
  bulk_goods_prices: "Der Schüttgutpreis",
  articles: "Der Artikel",
  offers: "Das Angebot",
};

// The roles of the office program; any other text would make a user with no rights at all.
const ROLES = ["admin", "dispatcher", "driver", "worker"];

// The office's clock. Dates of the office's day (which prices apply, the year of a number) are read
// in the server's local time zone, which every starter sets to the office's (TZ, Europe/Berlin), so a
// server machine in UTC keeps the office's day. BRANTEL_TEST_NOW (an ISO-8601 instant) sets the clock
// for tests.
const officeNow = () => {
  const fixed = Date.parse($os.getenv("BRANTEL_TEST_NOW"));
  return Number.isFinite(fixed) ? new Date(fixed) : new Date();
};

const refuse = (field, code, message) => {
  throw new BadRequestError(message, { [field]: new ValidationError(code, message) });
};

const has = (object, key) => object !== null && typeof object === "object" &&
  Object.prototype.hasOwnProperty.call(object, key);

// A json field's stored text ("" or "null" when unset) holds a JSON object.
const holdsObject = (text) => {
  if (text === "" || text === "null") return false;
  try {
    const value = JSON.parse(text);
    return value !== null && typeof value === "object" && !Array.isArray(value);
  } catch (_) {
    return false;
  }
};

// The collections of the office program (every hook-checked write goes to one of them).
const APP_COLLECTIONS = [
  "users", "app_settings", "clients", "construction_sites", "articles", "truck_configurations",
  "location_prices", "bulk_goods_prices", "vehicles", "equipment", "containers", "tours", "tour_steps",
  "offers", "container_bookings", "equipment_rentals", "offer_costings", "offer_blocks", "offer_templates",
  "offer_favourites", "weighing_records", "inventory_transactions", "number_plates", "legacy_transport_orders",
];

// Each relation field of a base collection that points to the collection with this id.
const relationsTo = (dao, collectionId) => {
  const found = [];
  for (const collection of dao.findCollectionsByType("base")) {
    for (const field of collection.schema.fields()) {
      if (field.type === "relation" && field.options.collectionId === collectionId) {
        found.push({ collection: collection.name, field: field.name });
      }
    }
  }
  return found;
};

// A single relation stores the id, a multiple one a JSON array of ids; one condition serves both
// (instr, not LIKE: an id may hold "_" or "%", and LIKE ignores case).
const pointsTo = (field) => `([[${field}]] = {:id} OR instr([[${field}]], {:quoted}) > 0)`;
const isReferenced = (dao, relation, id) => dao.findRecordsByExpr(relation.collection,
  $dbx.exp(pointsTo(relation.field), { id, quoted: `"${id}"` }),
).length > 0;

// Whether a row of the table meets the condition.
const anyRow = (dao, table, where, params) => {
  const found = new DynamicModel({ n: 0 });
  dao.db().newQuery(`SELECT EXISTS (SELECT 1 FROM {{${table}}} WHERE ${where}) AS n`).bind(params).one(found);
  return found.n === 1;
};

// Bytes of a text in UTF-8, counted by the server's runtime (a loop over the text in hook code
// takes seconds for a few megabytes); texts that cannot reach the limit are not converted.
const utf8Exceeds = (text, limit) => {
  if (text.length > limit) return true;
  if (text.length * 3 <= limit) return false;
  return $filesystem.fileFromBytes(text, "size").size > limit;
};

module.exports = {
  APP_COLLECTIONS,
  ROLES,
  officeNow,
  // the office's date as yyyy-MM-dd
  officeToday: () => {
    const now = officeNow();
    return [now.getFullYear(), String(now.getMonth() + 1).padStart(2, "0"), String(now.getDate()).padStart(2, "0")]
      .join("-");
  },
  officeYear: () => officeNow().getFullYear(),
  utf8Exceeds,
  // Whether a text has more than `max` characters (code points). A character is one or two UTF-16
  // units, so only a text between max and 2 * max units is counted, never a long one: spreading a
  // text of megabytes into characters takes minutes and gigabytes.
  longerThan: (text, max) => text.length > max && (text.length > 2 * max || [...text].length > max),
  // the most characters a text field takes
  textMax: (name) => (LONG_TEXTS.includes(name) ? LONG_TEXT_MAX : SHORT_TEXT_MAX),
  BATCH_MAX_REQUESTS: 50,
  OTP_MAX_ATTEMPTS: 5,
  // failed password sign-ins of the server's administrators within the window
  ADMIN_SIGN_IN_MAX_PER_IDENTITY: 10,
  ADMIN_SIGN_IN_MAX_PER_ADDRESS: 20,
  ADMIN_SIGN_IN_WINDOW_MS: 15 * 60 * 1000,

  // The address a request came from: the connection's peer, or behind a proxy on this machine the
  // address the proxy added last to X-Forwarded-For (the earlier entries are the client's own word).
  peerAddress: (c) => {
    const remote = String(c.request().remoteAddr || "");
    const host = remote.replace(/:\d+$/, "").replace(/^\[|\]$/g, "");
    const loopback = host === "::1" || host.startsWith("127.");
    const forwarded = String(c.request().header.get("X-Forwarded-For") || "").split(",")
      .map((s) => s.trim()).filter(Boolean);
    return loopback && forwarded.length > 0 ? forwarded[forwarded.length - 1] : host;
  },

  // lifetime of a sign-in code; test servers shorten it through the environment
  otpTtlMs: () => positiveSetting("OTP_TTL_SECONDS", OTP_DEFAULT_TTL_SECONDS) * 1000,
  // code requests allowed per address within the window
  otpMaxRequests: () => Math.floor(positiveSetting("OTP_MAX_REQUESTS", OTP_DEFAULT_MAX_REQUESTS)),
  otpRequestWindowMs: () => positiveSetting("OTP_REQUEST_WINDOW_SECONDS", OTP_DEFAULT_REQUEST_WINDOW_SECONDS) * 1000,

  // Reads the JSON object a custom route is sent, at most `limit` bytes whatever the framing (see
  // body_budget.readText), its values charged to `held` (a share of the body budget) before it is
  // decoded. The object then stands in $apis.requestInfo(c).data, where the handlers read it; an
  // empty body reads as {}.
  readBody: (c, limit, tooLarge, held) => {
    const budget = require(`${__hooks}/body_budget.js`);
    const text = budget.readText(c, limit, tooLarge);
    budget.chargeValues(held, text);
    $apis.requestInfo(c).data = module.exports.parseObject(text);
  },

  isMultipart: (c) => String(c.request().header.get("Content-Type") || "").toLowerCase()
    .startsWith("multipart/form-data"),

  // The batch's multipart form, read before its route (its byte limit already applies to the
  // request's body): the JSON of "@jsonPayload", its values charged to `held`, goes where the JSON
  // body would stand. Files past 1 MB wait on disk, not in memory.
  readBatchForm: (c, held) => {
    const request = c.request();
    try {
      request.parseMultipartForm(1024 * 1024);
    } catch (e) {
      if (String(e).includes("too large")) throw new ApiError(413, "Die Anfrage ist zu groß.");
      throw new BadRequestError("Die Anfrage konnte nicht gelesen werden.");
    }
    const form = request.multipartForm;
    const payload = form && form.value["@jsonPayload"] ? form.value["@jsonPayload"] : [];
    if (payload.length !== 1) throw new BadRequestError("Der Stapel braucht das Feld „@jsonPayload“.");
    require(`${__hooks}/body_budget.js`).chargeValues(held, payload[0]);
    $apis.requestInfo(c).data = module.exports.parseObject(payload[0]);
    module.exports.batchFiles(c);
  },

  // The file parts "requests.<i>.<field>" of a batch's form, by request and field (null for JSON).
  batchFiles: (c) => {
    const form = c.request().multipartForm;
    if (!form) return null;
    const files = {};
    for (const key of Object.keys(form.file || {})) {
      const m = key.match(/^requests\.(\d+)\.(.+)$/);
      if (!m) throw new BadRequestError(`Unbekannter Teil „${key}“ im Stapel.`);
      files[m[1]] = files[m[1]] || {};
      files[m[1]][m[2]] = form.file[key];
    }
    return files;
  },

  // A JSON text that must hold an object; an empty text reads as {}.
  parseObject: (text) => {
    if (text.trim() === "") return {};
    let data;
    try {
      data = JSON.parse(text);
    } catch (_) {
      throw new BadRequestError("Die Anfrage ist kein gültiges JSON.");
    }
    if (data === null || typeof data !== "object" || Array.isArray(data)) {
      throw new BadRequestError("Die Anfrage muss ein JSON-Objekt sein.");
    }
    return data;
  },

  // the stored form of a date field, for comparisons in SQL ("2024-05-01 10:20:30.123Z")
  storedDate: (ms) => new Date(ms).toISOString().replace("T", " "),

  // keyed hash of a code: the user's token key is a per-user secret that also changes with the password
  hashCode: (code, secret) => $security.hs256(code, secret),

  // A span of time as a mail says it: "5 Minuten", "1 Minute", "30 Sekunden".
  germanDuration: (ms) => {
    const seconds = Math.max(1, Math.round(ms / 1000));
    if (seconds % 60 === 0) return seconds === 60 ? "1 Minute" : `${seconds / 60} Minuten`;
    return seconds === 1 ? "1 Sekunde" : `${seconds} Sekunden`;
  },

  // Whether an offer record is a weighing receipt: only a JSON object in weighing_checkout makes one,
  // as the client reads it.
  isWeighingReceipt: (record) => holdsObject(record.getString("weighing_checkout")),

  // The value rules of a write. `record` holds the values as they will be stored, `original` the
  // stored ones (null for a new record: then every value counts as written), `data` the body as
  // sent through the record API or the batch route (null for saves made by hook code; dates need it,
  // since an unreadable date is stored as "", and so does the weighing lock-down).
  // Only written values are judged, so a record holding an old out-of-range value stays editable.
  // `byAdmin`: the write comes from a PocketBase administrator (who passes every rule).
  checkValues: (record, original, data, byAdmin) => {
    const collection = record.collection();
    const name = collection.name;
    const written = (field) => original === null || record.getString(field) !== original.getString(field);

    for (const field of collection.schema.fields()) {
      const key = field.name;
      if (field.type === "text" && written(key)) {
        const max = LONG_TEXTS.includes(key) ? LONG_TEXT_MAX : SHORT_TEXT_MAX;
        if (module.exports.longerThan(record.getString(key), max)) {
          refuse(key, "validation_text_too_long", `Der Text in „${key}“ ist zu lang (höchstens ${max} Zeichen).`);
        }
      }
      // hook code saves without the record API's field checks, so a json field's size is held here too
      if (field.type === "json" && written(key) && utf8Exceeds(record.getString(key), field.options.maxSize)) {
        const mb = String(Math.round(field.options.maxSize / (1024 * 1024) * 10) / 10).replace(".", ",");
        refuse(key, "validation_json_size_limit", `„${key}“ ist zu groß (höchstens ${mb} MB).`);
      }
      if (field.type === "date" && has(data, key)) {
        const sent = data[key];
        const blank = sent === null || sent === undefined || (typeof sent === "string" && sent.trim() === "");
        if (!blank && record.getDateTime(key).isZero()) {
          refuse(key, "validation_invalid_date", `„${key}“ ist kein lesbares Datum.`);
        }
      }
    }

    if (name === "users" && written("role") && !ROLES.includes(record.getString("role"))) {
      refuse("role", "validation_role",
        "Die Rolle muss „admin“, „dispatcher“, „driver“ oder „worker“ sein.");
    }
    if (POSITIONED.includes(name)) {
      const latitude = record.getFloat("latitude");
      if (written("latitude") && !(latitude >= -90 && latitude <= 90)) {
        refuse("latitude", "validation_latitude", "Der Breitengrad muss zwischen -90 und 90 liegen.");
      }
      const longitude = record.getFloat("longitude");
      if (written("longitude") && !(longitude >= -180 && longitude <= 180)) {
        refuse("longitude", "validation_longitude", "Der Längengrad muss zwischen -180 und 180 liegen.");
      }
    }
    for (const key of NOT_NEGATIVE[name] || []) {
      if (written(key) && record.getFloat(key) < 0) {
        refuse(key, "validation_negative", `„${key}“ darf nicht negativ sein.`);
      }
    }
    for (const key of TAX_RATES[name] || []) {
      const rate = record.getFloat(key);
      if (written(key) && !(rate >= 0 && rate <= 100)) {
        refuse(key, "validation_tax_rate", `„${key}“: Der Steuersatz muss zwischen 0 und 100 % liegen.`);
      }
    }
    // 0 is the unset weight (an open weighing has no second weight yet)
    for (const key of WEIGHTS[name] || []) {
      const weight = record.getFloat(key);
      if (written(key) && (weight < 0 || weight > WEIGHT_MAX_TONNES)) {
        refuse(key, "validation_weight",
          `„${key}“: Ein Gewicht muss größer als 0 und höchstens 1.000.000 t (1.000.000.000 kg) sein.`);
      }
    }
    // record API and batch only (they pass the body); the weighing routes write what these refuse
    if (data !== null) require(`${__hooks}/weighings_rules.js`).checkApiWrite(record, original, data);
    if (data !== null) require(`${__hooks}/offer_builder_lib.js`).checkApiWrite(record, original, data, byAdmin);
    if (name === "offers") require(`${__hooks}/offer_builder_lib.js`).checkTotals(record, original, data);
    if (name === "offers") require(`${__hooks}/offer_builder_lib.js`).checkRowTexts(record, written);
    if (name === "offers" && written("weighing_checkout")) {
      const stored = record.getString("weighing_checkout");
      if (stored !== "" && stored !== "null" && !holdsObject(stored)) {
        refuse("weighing_checkout", "validation_weighing_checkout",
          "Ein Wiegeschein (weighing_checkout) muss ein JSON-Objekt sein.");
      }
    }
  },

  // Refuses a client delete while anything points to the client. Run with the delete's own dao
  // inside its transaction, so that nothing can start pointing to the client in between.
  guardClientDelete: (dao, record) => {
    const labels = [];
    for (const relation of relationsTo(dao, record.collection().id)) {
      const label = CLIENT_REFERRER_LABELS[relation.collection] || relation.collection;
      if (!labels.includes(label) && isReferenced(dao, relation, record.id)) labels.push(label);
    }
    if (labels.length > 0) {
      throw new BadRequestError("Der Kunde kann nicht gelöscht werden, solange noch " +
        labels.join(", ") + " auf ihn verweisen.");
    }
  },

  // Refuses deleting a site, bulk-goods price, article or offer while a record that keeps its links
  // points to it: a completed, invoiced or cancelled weighing, a stock movement, an issued offer or
  // a weighing receipt (the delete would clear their links and so rewrite them). An article is
  // pointed to by the rows of an offer document ("articles:<id>"). Run with the delete's own dao
  // inside its transaction, as the client guard is.
  guardLinkedDelete: (dao, record) => {
    const name = record.collection().name;
    if (!DELETED_NAMES[name]) return;
    const labels = [];
    const note = (label) => {
      if (!labels.includes(label)) labels.push(label);
    };
    for (const relation of relationsTo(dao, record.collection().id)) {
      for (const kind of LOCKED_REFERRERS[relation.collection] || []) {
        if (anyRow(dao, relation.collection, `${pointsTo(relation.field)} AND ${kind.where}`,
          { id: record.id, quoted: `"${record.id}"` })) {
          note(kind.label);
        }
      }
    }
    if (name === "articles") {
      const issued = LOCKED_REFERRERS.offers[0];
      if (anyRow(dao, "offers", `instr([[offer_document]], {:source}) > 0 AND ${issued.where}`,
        { source: `"articles:${record.id}"` })) {
        note(issued.label);
      }
    }
    if (labels.length > 0) {
      const listed = labels.length === 1 ? labels[0]
        : `${labels.slice(0, -1).join(", ")} und ${labels[labels.length - 1]}`;
      throw new BadRequestError(`${DELETED_NAMES[name]} kann nicht gelöscht werden, solange noch ${listed} darauf verweisen.`);
    }
  },

  // Every client a saved record newly points to still exists (checked with the save's dao, right
  // before the write: a client deleted after the form's own check is caught here).
  guardClientLinks: (dao, record, original) => {
    const clients = dao.findCollectionByNameOrId("clients");
    for (const field of record.collection().schema.fields()) {
      if (field.type !== "relation" || field.options.collectionId !== clients.id) continue;
      if (original !== null && record.getString(field.name) === original.getString(field.name)) continue;
      for (const id of record.getStringSlice(field.name).filter((id) => id !== "")) {
        try {
          dao.findRecordById(clients.id, id);
        } catch (_) {
          refuse(field.name, "validation_missing_rel_records", "Der verknüpfte Kunde existiert nicht mehr.");
        }
      }
    }
  },

  // A weighing receipt stays as it was issued, and an issued offer is never deleted (its number
  // and PDF are out in the world). `stored`: the offer as stored.
  guardOfferKept: (stored, method) => {
    if (module.exports.isWeighingReceipt(stored)) {
      throw new BadRequestError(method === "DELETE"
        ? "Ein Angebot aus einer Wiegung kann nicht gelöscht werden."
        : "Ein Angebot aus einer Wiegung kann nicht geändert werden.");
    }
    if (method === "DELETE" && require(`${__hooks}/offer_builder_lib.js`).isFinalized(stored)) {
      throw new BadRequestError("Ein ausgestelltes Angebot kann nicht gelöscht werden.");
    }
  },

  // Write checks shared by the record API's request hooks and the batch route
  // (request hooks do not run for saves made by hook code). Throws an ApiError to refuse.
  guardWrite: (dao, method, record) => {
    const collection = record.collection().name;
    if (collection === "app_settings" && method === "POST") {
      // parallel creates that both pass here are stopped by the unique index of the collection
      if (dao.findRecordsByFilter("app_settings", "id != ''", "", 1, 0).length > 0) {
        throw new BadRequestError("Es gibt bereits einen Einstellungsdatensatz.");
      }
    }
    if (collection === "offers" && (method === "PATCH" || method === "DELETE")) {
      module.exports.guardOfferKept(record.originalCopy(), method);
    }
    if (collection === "clients" && method === "DELETE") {
      module.exports.guardClientDelete(dao, record);
    }
    if (method === "DELETE") module.exports.guardLinkedDelete(dao, record);
  },
};
