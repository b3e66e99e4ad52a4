// The offer builder's rules as the server holds them: the document format (version 1), its totals
// and its check before issuing, the save, finalize, reconcile and preview steps of the offer routes,
// and the record-API lock-down of the keys only these routes write.
// Load with require(`${__hooks}/offer_builder_lib.js`) inside each handler.

const MSG = {
  forbidden: "Nur das Büro darf Angebote bearbeiten.",
  notFound: "Das Angebot wurde nicht gefunden.",
  conflict: "Das Angebot wurde inzwischen geändert. Bitte neu laden.",
  issued: "Das Angebot ist ausgestellt und kann nicht mehr geändert werden.",
  finalizing: "Das Angebot wird gerade ausgestellt und kann nicht geändert werden.",
  invoiced: "Das Angebot ist an die Rechnungsstellung übergeben und kann nicht mehr geändert werden.",
  notQuotation: "Nur Angebote können im Angebotseditor bearbeitet werden.",
  receipt: "Ein Angebot aus einer Wiegung kann nicht geändert werden.",
  id: "Die Angebotskennung ist ungültig (15 Zeichen a–z, 0–9).",
  revision: "Die erwartete Revision muss eine ganze Zahl ab 0 sein.",
  header: "Der Kopf des Angebots muss ein Objekt mit Texten sein.",
  version: "Unbekannte Angebotsversion",
  document: "Das Angebotsdokument ist nicht lesbar.",
  documentSize: "Das Angebot ist zu groß zum Speichern (höchstens 5 MB).",
  costings: "Die Kalkulation ist nicht lesbar.",
  date: "Das Belegdatum muss ein gültiges Datum (JJJJ-MM-TT) sein.",
  reviewState: "Der Prüfstatus muss „draft“ oder „review“ sein.",
  client: "Bitte einen Kunden auswählen.",
  clientMissing: "Der gewählte Kunde existiert nicht.",
  site: "Die Baustelle gehört nicht zum gewählten Kunden.",
  siteMissing: "Die gewählte Baustelle existiert nicht.",
  assignee: "Der gewählte Benutzer existiert nicht.",
  revisionOf: "Das Ursprungsangebot existiert nicht.",
  noPositions: "Mindestens eine enthaltene Position hinzufügen.",
  failed: "Das Angebot konnte nicht gespeichert werden.",
  lines: "Die Positionen (line_items_json) sind nicht lesbar.",
  lineTaxRate: "Der Steuersatz einer Position muss zwischen 0 und 100 % liegen.",
  checkout: "Ein Wiegeschein (weighing_checkout) wird nur von der Waage ausgestellt.",
};

const OFFICE = ["admin", "dispatcher"];
// Characters of one row's or line's text (a row prints as one block of the PDF).
const ROW_TEXT_MAX = 2000;
const HEADER_KEYS = ["title", "voucher_date", "review_state", "client", "construction_site", "introduction",
  "remark", "notes", "assigned_to", "revision_of"];
// Keys of offers that only the offer routes write.
const SERVER_KEYS = ["edit_revision", "finalization_state", "issued_number", "issued_pdf"];
// What still changes on an issued offer: its status, and the hand-over to invoicing (set once).
const ISSUED_STATUS_KEYS = ["status", "invoice_ninja_id"];
// Kind of the offer numbers in the counters ("AN-2026-0001").
const NUMBER_KIND = "AN";
const ID = /^[a-z0-9]{15}$/;
const UNSETTLED = ["uncertain", "creating"];

const fail = (message) => {
  throw new BadRequestError(message);
};
const conflict = (message) => {
  throw new ApiError(409, message || MSG.conflict);
};
const finite = (v) => typeof v === "number" && Number.isFinite(v);
const isObject = (v) => v !== null && typeof v === "object" && !Array.isArray(v);

// Cents, halves away from zero; the addend lifts an exact half that binary stores just below it.
const money = (amount) => {
  const x = amount * 100 + 0.0000001;
  return Math.sign(x) * Math.round(Math.abs(x)) / 100;
};

// ---- the document, version 1 ----

const readNumber = (row, key, fallback, what) => {
  const v = row[key];
  if (v === undefined || v === null) return fallback;
  if (typeof v !== "number") fail(what);
  return v;
};
const readText = (row, key, fallback, what) => {
  const v = row[key];
  if (v === undefined || v === null) return fallback;
  if (typeof v !== "string") fail(what);
  return v;
};

// The document as rows with defaults filled in; refuses what the program could not read either.
const readDocument = (json) => {
  if (!isObject(json) || json.version !== 1) fail(MSG.version);
  const rows = json.rows === undefined || json.rows === null ? [] : json.rows;
  if (!Array.isArray(rows)) fail(MSG.document);
  return rows.map((row, i) => {
    const where = `Das Angebotsdokument ist in Zeile ${i + 1} nicht lesbar.`;
    if (!isObject(row)) fail(where);
    const measurements = row.measurements === undefined || row.measurements === null ? [] : row.measurements;
    if (!Array.isArray(measurements)) fail(where);
    for (const m of measurements) {
      if (!isObject(m) || typeof m.length !== "number" || typeof m.width !== "number" ||
        (m.depth !== undefined && m.depth !== null && typeof m.depth !== "number")) {
        fail(where);
      }
    }
    return {
      id: readText(row, "id", "", where),
      kind: readText(row, "kind", "position", where),
      text: readText(row, "text", "", where),
      unit: readText(row, "unit", "", where),
      quantity: readNumber(row, "quantity", 1, where),
      price: readNumber(row, "price", null, where),
      taxRate: readNumber(row, "taxRate", 19, where),
      optional: row.optional === true,
      source: readText(row, "source", null, where),
    };
  });
};

// The JSON a field of the record stores, undefined when unset; refuses with `message` what is no JSON.
const storedJson = (record, key, message) => {
  const text = record.getString(key);
  if (text === "" || text === "null") return undefined;
  try {
    return JSON.parse(text);
  } catch (_) {
    return fail(message);
  }
};

// A document stored in a record; none (or an empty object) reads as no rows.
const storedRows = (record) => {
  const json = storedJson(record, "offer_document", MSG.document);
  if (json === undefined || (isObject(json) && Object.keys(json).length === 0)) return [];
  return readDocument(json);
};

const rowNet = (row) => (row.kind === "position" ? money(row.quantity * (row.price === null ? 0 : row.price)) : 0);
const rowTax = (row) => money(rowNet(row) * row.taxRate / 100);
const included = (rows) => rows.filter((r) => r.kind === "position" && !r.optional);

const totals = (rows) => {
  const counted = included(rows);
  const net = money(counted.reduce((sum, r) => sum + rowNet(r), 0));
  const tax = money(counted.reduce((sum, r) => sum + rowTax(r), 0));
  // the VAT by rate, each from the rounded row taxes, in the order the rates first appear
  const byRate = [];
  for (const r of counted) {
    let entry = byRate.find((e) => e.rate === r.taxRate);
    if (!entry) byRate.push((entry = { rate: r.taxRate, sum: 0 }));
    entry.sum += rowTax(r);
  }
  return { net, tax, gross: money(net + tax), byRate: byRate.map((e) => ({ rate: e.rate, tax: money(e.sum) })) };
};

// Subtotal of the section opened by the row at index.
const sectionNet = (rows, index) => {
  let sum = 0;
  for (let i = index + 1; i < rows.length && rows[i].kind !== "section"; i++) {
    if (rows[i].kind === "position" && !rows[i].optional) sum += rowNet(rows[i]);
  }
  return money(sum);
};

// What stands in the way of issuing, in the program's order and words.
const documentErrors = (rows) => {
  const errors = [];
  if (included(rows).length === 0) errors.push(MSG.noPositions);
  rows.forEach((r, i) => {
    const n = i + 1;
    if (r.text.trim() === "") errors.push(`Zeile ${n}: Text fehlt.`);
    if (r.kind !== "position") return;
    if (!(finite(r.quantity) && r.quantity > 0)) errors.push(`Position ${n}: Menge muss größer als 0 sein.`);
    if (r.unit.trim() === "") errors.push(`Position ${n}: Einheit fehlt.`);
    if (r.price === null || !finite(r.price) || r.price < 0) errors.push(`Position ${n}: Preis fehlt oder ist ungültig.`);
    if (!finite(r.taxRate) || r.taxRate < 0 || r.taxRate > 100) errors.push(`Position ${n}: Steuersatz ist ungültig.`);
  });
  return errors;
};

// The included positions as the stored lines that the offer lists and older screens read.
const lineItems = (rows) => included(rows).map((r) => ({
  name: r.text, description: null, quantity: r.quantity, unitName: r.unit,
  unitPriceNet: r.price === null ? 0 : r.price, taxRate: r.taxRate,
}));

const readCostings = (json) => {
  if (json === undefined || json === null) return {};
  if (!isObject(json)) fail(MSG.costings);
  for (const cost of Object.values(json)) {
    if (!isObject(cost) || typeof cost.unitCost !== "number" ||
      (cost.markup !== undefined && cost.markup !== null && typeof cost.markup !== "number")) {
      fail(MSG.costings);
    }
  }
  return json;
};

// ---- the offers record ----

const requireOffice = (user) => {
  if (!user || !OFFICE.includes(user.getString("role"))) throw new ForbiddenError(MSG.forbidden);
};

const findOffer = (dao, id) => {
  try {
    return dao.findRecordById("offers", id);
  } catch (_) {
    throw new NotFoundError(MSG.notFound);
  }
};

const exists = (dao, collection, id) => {
  try {
    return dao.findRecordById(collection, id);
  } catch (_) {
    return null;
  }
};

const isIssued = (record) => record.getString("issued_pdf") !== "";
// Issued, or being issued: the offer's content is fixed.
const isFinalized = (record) => isIssued(record) || record.getString("finalization_state") !== "";

// Why the builder may not change this offer any more; null while it is an editable draft.
const lockReason = (record) => {
  if (require(`${__hooks}/records.js`).isWeighingReceipt(record)) return MSG.receipt;
  if (isIssued(record) || record.getString("finalization_state") === "issued") return MSG.issued;
  if (record.getString("finalization_state") !== "") return MSG.finalizing;
  if (record.getString("invoice_ninja_id") !== "") return MSG.invoiced;
  const type = record.getString("document_type");
  if (type !== "" && type !== "quotation") return MSG.notQuotation;
  return null;
};

const expectedRevisionOf = (body) => {
  const v = body.expectedRevision;
  if (!Number.isInteger(v) || v < 0) fail(MSG.revision);
  return v;
};

const realDate = (text) => {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (!m) return false;
  const [y, mo, d] = [Number(m[1]), Number(m[2]), Number(m[3])];
  const date = new Date(Date.UTC(y, mo - 1, d));
  return y >= 1 && date.getUTCFullYear() === y && date.getUTCMonth() === mo - 1 && date.getUTCDate() === d;
};

// Writes the header keys that were sent; the references are checked against the values as stored after.
const applyHeader = (dao, record, header) => {
  if (header === undefined || header === null) header = {};
  if (!isObject(header)) fail(MSG.header);
  for (const key of HEADER_KEYS) {
    if (!Object.prototype.hasOwnProperty.call(header, key)) continue;
    const value = header[key] === null ? "" : header[key];
    if (typeof value !== "string") fail(MSG.header);
    if (key === "voucher_date" && value !== "" && !realDate(value)) fail(MSG.date);
    if (key === "review_state" && value !== "draft" && value !== "review") fail(MSG.reviewState);
    record.set(key, value);
  }
  const client = record.getString("client");
  if (client === "") fail(MSG.client);
  if (!exists(dao, "clients", client)) fail(MSG.clientMissing);
  const siteId = record.getString("construction_site");
  if (siteId !== "") {
    const site = exists(dao, "construction_sites", siteId);
    if (!site) fail(MSG.siteMissing);
    if (site.getString("client") !== client) fail(MSG.site);
  }
  const assignee = record.getString("assigned_to");
  if (assignee !== "" && !exists(dao, "users", assignee)) fail(MSG.assignee);
  const origin = record.getString("revision_of");
  if (origin !== "" && (origin === record.id || !exists(dao, "offers", origin))) fail(MSG.revisionOf);
};

// The save of the builder: header, document, derived totals and lines, costings; one revision up.
const save = (dao, body) => {
  const id = body.id;
  if (typeof id !== "string" || !ID.test(id)) fail(MSG.id);
  const expected = expectedRevisionOf(body);
  const rows = readDocument(body.document);
  const costings = readCostings(body.costings);
  const rules = require(`${__hooks}/rules.js`);

  let record = exists(dao, "offers", id);
  let original = null;
  if (record === null) {
    // a draft that was saved before and has gone meanwhile is a conflict, not a new offer
    if (expected !== 0) conflict();
    record = new Record(dao.findCollectionByNameOrId("offers"));
    record.setId(id);
    record.set("document_type", "quotation");
    record.set("source_type", "manual");
    record.set("status", "draft");
    record.set("review_state", "draft");
  } else {
    original = record.originalCopy();
    const reason = lockReason(record);
    if (reason) conflict(reason);
    if (record.getInt("edit_revision") !== expected) conflict();
  }
  applyHeader(dao, record, body.header);
  const sum = totals(rows);
  record.set("offer_document", body.document);
  // the lines are made from the document: its size is named before theirs
  const documentMax = record.collection().schema.getFieldByName("offer_document").options.maxSize;
  if (require(`${__hooks}/texts.js`).utf8Exceeds(record.getString("offer_document"), documentMax)) fail(MSG.documentSize);
  record.set("total_net", sum.net);
  record.set("total_gross", sum.gross);
  record.set("line_items_json", lineItems(rows));
  record.set("edit_revision", expected + 1);
  // the value rules with their own messages (the model hooks would lose them)
  rules.checkValues(record, original, null);
  dao.saveRecord(record);

  const found = dao.findRecordsByExpr("offer_costings", $dbx.hashExp({ offer: id }));
  const costing = found.length > 0 ? found[0] : new Record(dao.findCollectionByNameOrId("offer_costings"));
  costing.set("offer", id);
  costing.set("data", costings);
  rules.checkValues(costing, found.length > 0 ? costing.originalCopy() : null, null);
  dao.saveRecord(costing);
  return record;
};

// The next number of the year ("AN-2026-0001") from the counter of the kind and year, written in
// the issuing transaction (which the server runs one at a time). The counter only goes up, so a
// number given once never comes back, also when its draft is deleted; it starts above the highest
// number stored, and the unique index of issued_number holds as well.
const nextNumber = (dao) => {
  const year = require(`${__hooks}/office_clock.js`).officeYear();
  const prefix = `${NUMBER_KIND}-${year}-`;
  const highest = new DynamicModel({ n: 0 });
  dao.db().newQuery(
    "SELECT COALESCE(MAX(CAST(SUBSTR(issued_number, {:from}) AS INTEGER)), 0) AS n FROM offers " +
    "WHERE issued_number LIKE {:pattern}",
  ).bind({ from: prefix.length + 1, pattern: `${prefix}%` }).one(highest);
  const found = dao.findRecordsByExpr("number_counters", $dbx.hashExp({ kind: NUMBER_KIND, year }));
  const counter = found.length > 0 ? found[0] : new Record(dao.findCollectionByNameOrId("number_counters"));
  const next = Math.max(counter.getInt("last"), highest.n) + 1;
  counter.set("kind", NUMBER_KIND);
  counter.set("year", year);
  counter.set("last", next);
  dao.saveRecord(counter);
  return prefix + String(next).padStart(4, "0");
};

// The stored lines of an offer as the program reads them (a missing tax rate is 19 %); refuses
// what it could not read.
const storedLines = (record) => {
  const lines = storedJson(record, "line_items_json", MSG.lines);
  if (lines === undefined) return [];
  if (!Array.isArray(lines)) fail(MSG.lines);
  return lines.map((line) => {
    if (!isObject(line) || !finite(line.quantity) || !finite(line.unitPriceNet)) fail(MSG.lines);
    const rate = line.taxRate === undefined || line.taxRate === null ? 19 : line.taxRate;
    if (!finite(rate)) fail(MSG.lines);
    return { quantity: line.quantity, price: line.unitPriceNet, taxRate: rate };
  });
};

const refuseField = (field, code, message) => {
  throw new BadRequestError(message, { [field]: new ValidationError(code, message) });
};

// Issues the saved draft: number, PDF file and state "issued" in one transaction, so that no other
// request ever sees it half done. An issued offer is answered unchanged.
const finalize = (dao, id, body) => {
  const record = findOffer(dao, id);
  if (isIssued(record)) return record;
  const reason = lockReason(record);
  // a state left by an interrupted issue does not block issuing again
  if (reason && reason !== MSG.issued && reason !== MSG.finalizing) conflict(reason);
  if (record.getInt("edit_revision") !== expectedRevisionOf(body)) conflict();
  const rows = storedRows(record);
  const errors = documentErrors(rows);
  const client = record.getString("client");
  if (client === "" || !exists(dao, "clients", client)) errors.unshift(MSG.client);
  if (errors.length > 0) fail(errors.join("\n"));

  // a number given by an earlier, unfinished attempt is kept
  const number = record.getString("issued_number") || nextNumber(dao);
  record.set("finalization_state", "creating");
  record.set("issued_number", number);
  const pdf = require(`${__hooks}/offer_pdf.js`).offerPdf(dao, record, number);
  const form = new RecordUpsertForm($app, record);
  form.setDao(dao);
  form.loadData({ finalization_state: "issued", issued_number: number });
  form.addFiles("issued_pdf", $filesystem.fileFromBytes(pdf, `Angebot-${number}.pdf`));
  form.submit();
  return record;
};

// Settles an issue that may not have ended: with a stored PDF the offer is issued, without one it
// is an editable draft again (its number, if any, is kept for the next attempt).
const reconcile = (dao, id) => {
  const record = findOffer(dao, id);
  if (!UNSETTLED.includes(record.getString("finalization_state"))) return record;
  record.set("finalization_state", isIssued(record) ? "issued" : "");
  dao.saveRecord(record);
  return record;
};

// The PDF of the offer as stored: the draft, or with its number once issued.
const preview = (dao, id) => {
  const record = findOffer(dao, id);
  const number = isIssued(record) ? record.getString("issued_number") : "";
  return require(`${__hooks}/offer_pdf.js`).offerPdf(dao, record, number);
};

// An error of a route as the reply: ApiErrors keep status and message word for word.
const reply = (c, e) => {
  if (e && typeof e.code === "number" && e.code >= 400 && e.code < 600) {
    return c.json(e.code, { code: e.code, message: e.message, data: {} });
  }
  console.log("offer route failed:", String(e));
  return c.json(400, { code: 400, message: MSG.failed, data: {} });
};

// An office user's write of one offer in one transaction, answered with the stored record as the
// record API shows it to that user.
const answerRecord = (c, step) => {
  const info = $apis.requestInfo(c);
  let id = "";
  try {
    requireOffice(info.authRecord);
    $app.dao().runInTransaction((txDao) => {
      id = step(txDao, info.data || {}).id;
    });
  } catch (e) {
    return reply(c, e);
  }
  const stored = $app.dao().findRecordById("offers", id);
  $apis.enrichRecord(c, $app.dao(), stored);
  return c.json(200, stored);
};

// A text longer than the row limit refuses the write, with the row it is in.
const checkRowText = (value, field, where) => {
  if (typeof value === "string" && require(`${__hooks}/texts.js`).longerThan(value, ROW_TEXT_MAX)) {
    const message = `${where}: Der Text ist zu lang (höchstens 2.000 Zeichen).`;
    throw new BadRequestError(message, { [field]: new ValidationError("validation_row_text_too_long", message) });
  }
};

const parsedJson = (record, key) => {
  try {
    return JSON.parse(record.getString(key) || "null");
  } catch (_) {
    return null;
  }
};

module.exports = {
  MSG, money, readDocument, readCostings, storedRows, rowNet, totals, sectionNet, documentErrors, requireOffice, save, finalize, reconcile,
  preview, reply, answerRecord, isFinalized,

  // An offer's totals agree with its lines, for every writer. The program sums the lines unrounded
  // (net: quantity × price; gross: that × (1 + rate / 100)), the offer builder and the weighing
  // routes round each line to cents first: a difference of about two cents a line (and one for the
  // sum) is rounding. A record API or batch write that changes the lines without sending a total
  // gets that total from the lines. record: the values as they will be stored; original: the stored
  // ones (null for a create); data: the body sent (null for saves made by hook code).
  checkTotals: (record, original, data) => {
    const written = (key) => original === null || record.getString(key) !== original.getString(key);
    const linesWritten = written("line_items_json");
    if (!linesWritten && !written("total_net") && !written("total_gross")) return;
    const lines = storedLines(record);
    // a builder draft may hold any rate until it is issued (its check names the position)
    if (data !== null && linesWritten && lines.some((l) => !(l.taxRate >= 0 && l.taxRate <= 100))) {
      refuseField("line_items_json", "validation_tax_rate", MSG.lineTaxRate);
    }
    const net = lines.reduce((sum, l) => sum + l.quantity * l.price, 0);
    const gross = lines.reduce((sum, l) => sum + l.quantity * l.price * (l.taxRate / 100 + 1), 0);
    // half a cent of the line net, carried by the rate, and half a cent of its tax, with room to spare
    const tolerance = lines.reduce((sum, l) => sum + 0.01 * (2 + Math.abs(l.taxRate) / 100), 0.01);
    for (const [key, expected] of [["total_net", net], ["total_gross", gross]]) {
      const sent = data !== null && Object.prototype.hasOwnProperty.call(data, key);
      if (linesWritten && data !== null && !sent) {
        record.set(key, money(expected));
      } else if (!(Math.abs(record.getFloat(key) - expected) <= tolerance)) {
        refuseField(key, "validation_total",
          `„${key}“ passt nicht zu den Positionen (erwartet ${money(expected).toFixed(2)}).`);
      }
    }
  },

  // The row texts of an offer's document and the texts of its stored lines, for every writer;
  // `written(key)` tells whether the write changes the field.
  checkRowTexts: (record, written) => {
    if (written("offer_document")) {
      const document = parsedJson(record, "offer_document");
      const rows = isObject(document) && Array.isArray(document.rows) ? document.rows : [];
      rows.forEach((row, i) => {
        if (isObject(row)) checkRowText(row.text, "offer_document", `Zeile ${i + 1}`);
      });
    }
    if (written("line_items_json")) {
      const lines = parsedJson(record, "line_items_json");
      (Array.isArray(lines) ? lines : []).forEach((line, i) => {
        if (!isObject(line)) return;
        checkRowText(line.name, "line_items_json", `Position ${i + 1}`);
        checkRowText(line.description, "line_items_json", `Position ${i + 1}`);
      });
    }
  },

  // The record API's writes of offers (also inside the batch route): the keys of the offer routes
  // stay theirs, a weighing receipt comes from the weighing routes alone (a PocketBase administrator,
  // who passes every rule, may restore one), and an issued offer changes only in its status keys.
  // record: the values as they will be stored; original: the stored ones (null for a create).
  checkApiWrite: (record, original, data, byAdmin) => {
    if (record.collection().name !== "offers") return;
    const checkout = record.getString("weighing_checkout");
    const checkoutWritten = original === null ? checkout !== "" && checkout !== "null"
      : checkout !== original.getString("weighing_checkout");
    if (checkoutWritten && !byAdmin) refuseField("weighing_checkout", "validation_server_key", MSG.checkout);
    for (const key of SERVER_KEYS) {
      const value = record.getString(key);
      const written = original === null ? value !== "" && value !== "0" : value !== original.getString(key);
      if (written) {
        throw new BadRequestError(`„${key}“ wird nur beim Speichern oder Ausstellen im Angebotseditor gesetzt.`,
          { [key]: new ValidationError("validation_server_key", `„${key}“ wird nur vom Angebotseditor gesetzt.`) });
      }
    }
    if (original !== null && isFinalized(original)) {
      for (const field of record.collection().schema.fields()) {
        const key = field.name;
        if (record.getString(key) === original.getString(key)) continue;
        const once = key === "invoice_ninja_id" && original.getString(key) === "";
        if (!ISSUED_STATUS_KEYS.includes(key) || (key === "invoice_ninja_id" && !once)) {
          refuseField(key, "validation_issued", MSG.issued);
        }
      }
    }
  },
};
