// The invoicing service as the record server plays it: it keeps the clients and documents it is
// sent (ninja_clients, ninja_documents), numbers documents per kind, answers {data: {id, number,
// ...}} and renders a small PDF of a document. Bodies hold the fields the program sends, of their
// types and lengths. An Idempotency-Key belongs to the route and the body of the create that first
// carried it: the same again answers what that create made and writes nothing; the key with another
// body, on another route or of another user is refused (409).
// Load with require(`${__hooks}/ninja_lib.js`).

const SAFE_ID = /^[A-Za-z0-9_-]+$/;
const KINDS = { quotes: "quote", invoices: "invoice" };
const PREFIX = { quote: "A", invoice: "R" };
const MSG = {
  id: "Ungültige Beleg-ID.",
  body: "Die Anfrage enthält kein gültiges Objekt.",
  client: "Kunde im Rechnungsdienst nicht gefunden.",
  document: "Beleg im Rechnungsdienst nicht gefunden.",
  key: "Der Idempotenzschlüssel gehört zu einer anderen Anfrage.",
  keyForm: "Der Idempotenzschlüssel muss aus 1 bis 200 sichtbaren ASCII-Zeichen bestehen.",
  failed: "Der Rechnungsdienst konnte die Anfrage nicht ausführen.",
};

const answer = (c, status, message) => c.json(status, { code: status, message, data: {} });
const isObject = (v) => v !== null && typeof v === "object" && !Array.isArray(v);
const json = (record) => {
  const text = record.getString("data");
  return text === "" ? {} : JSON.parse(text);
};

const KEY_MAX = 200;
const KEY = /^[\x21-\x7e]+$/;

// The key a create was sent with ("" for none); a key of another form refuses.
const idempotencyKey = (info) => {
  const key = String((info.headers || {}).idempotency_key || "").trim();
  if (key !== "" && (key.length > KEY_MAX || !KEY.test(key))) throw new ApiError(400, MSG.keyForm);
  return key;
};

// The body as one text whatever the order of its keys.
const canonical = (v) => {
  if (Array.isArray(v)) return `[${v.map(canonical).join(",")}]`;
  if (isObject(v)) return `{${Object.keys(v).sort().map((k) => `${JSON.stringify(k)}:${canonical(v[k])}`).join(",")}}`;
  return JSON.stringify(v);
};
const requestHash = (route, body) => $security.sha256(`${route}\n${canonical(body)}`);

// The record an earlier create with this key made, or null. The key of another user, of another
// route or with another body refuses; keys are looked up in both stores, so that a key is one
// route's only.
const earlier = (dao, collection, key, userId, hash) => {
  if (key === "") return null;
  let seen = null;
  for (const store of ["ninja_clients", "ninja_documents"]) {
    const found = dao.findRecordsByExpr(store, $dbx.hashExp({ idempotency_key: key }));
    if (found.length === 0) continue;
    if (store !== collection) throw new ApiError(409, MSG.key);
    seen = found[0];
  }
  if (seen === null) return null;
  if (seen.getString("owner") !== userId || seen.getString("request_hash") !== hash) throw new ApiError(409, MSG.key);
  return seen;
};

// ---- the bodies the program sends ----

const TEXT_MAX = 500;
const NOTES_MAX = 20000;
const LINE_TEXT_MAX = 2000;

const refuseBody = (message) => {
  throw new ApiError(400, message);
};
const textOf = (max) => (value, name) => {
  if (typeof value !== "string") refuseBody(`„${name}“ muss ein Text sein.`);
  if (value.length > max && [...value].length > max) refuseBody(`„${name}“ ist zu lang (höchstens ${max} Zeichen).`);
};
const finiteNumber = (value, name) => {
  if (typeof value !== "number" || !Number.isFinite(value)) refuseBody(`„${name}“ muss eine Zahl sein.`);
};
const objectOf = (fields) => (value, name) => {
  if (!isObject(value)) refuseBody(name === "" ? MSG.body : `„${name}“ muss ein Objekt sein.`);
  for (const key of Object.keys(value)) {
    const path = name === "" ? key : `${name}.${key}`;
    if (!Object.prototype.hasOwnProperty.call(fields, key)) refuseBody(`Unbekanntes Feld „${path}“.`);
    fields[key](value[key], path);
  }
};
const listOf = (item, max) => (value, name) => {
  if (!Array.isArray(value)) refuseBody(`„${name}“ muss eine Liste sein.`);
  if (value.length > max) refuseBody(`„${name}“ hat mehr als ${max} Einträge.`);
  value.forEach((entry, i) => item(entry, `${name}.${i}`));
};
const required = (body, keys) => {
  for (const key of keys) {
    if (body[key] === undefined) refuseBody(`„${key}“ fehlt.`);
  }
};

const shortText = textOf(TEXT_MAX);
const CLIENT = objectOf({
  id: shortText, name: shortText, address1: shortText, city: shortText, postal_code: shortText,
  country_id: shortText, vat_number: shortText,
  contacts: listOf(objectOf({ first_name: shortText, last_name: shortText, email: shortText, phone: shortText }), 10),
});
const DOCUMENT = objectOf({
  client_id: shortText,
  date: (value, name) => {
    if (typeof value !== "string" || !/^\d{4}-\d{2}-\d{2}$/.test(value)) refuseBody(`„${name}“ muss ein Datum (JJJJ-MM-TT) sein.`);
  },
  line_items: listOf(objectOf({
    product_key: textOf(LINE_TEXT_MAX), notes: textOf(LINE_TEXT_MAX), quantity: finiteNumber, cost: finiteNumber,
    tax_name1: shortText, tax_rate1: finiteNumber, type_id: shortText,
  }), 1000),
  custom_value1: shortText, public_notes: textOf(NOTES_MAX), private_notes: textOf(NOTES_MAX),
});

// The bodies of both ways of serving the routes: refused with 400 unless of the program's form.
const checkClientBody = (body) => {
  CLIENT(body, "");
  required(body, ["name"]);
  if (body.name.trim() === "") refuseBody("„name“ darf nicht leer sein.");
};
const checkDocumentBody = (body) => {
  DOCUMENT(body, "");
  required(body, ["client_id", "date", "line_items"]);
  if (!SAFE_ID.test(body.client_id)) throw new ApiError(400, MSG.id);
};

const clientReply = (record) => ({ data: { ...json(record), id: record.id } });
const documentReply = (record) => ({
  data: { ...json(record), id: record.id, number: record.getString("number") },
});

const nextNumber = (dao, kind) => {
  const year = require(`${__hooks}/office_clock.js`).officeYear();
  const prefix = `${PREFIX[kind]}-${year}-`;
  const rows = dao.findRecordsByExpr("ninja_documents", $dbx.hashExp({ kind }), $dbx.like("number", prefix).match(false, true));
  let highest = 0;
  for (const r of rows) highest = Math.max(highest, parseInt(r.getString("number").slice(prefix.length), 10) || 0);
  return `${prefix}${String(highest + 1).padStart(4, "0")}`;
};

// POST /clients: a new client; a body with the id of a stored client updates that client.
const saveClient = (c) => {
  const info = $apis.requestInfo(c);
  const user = info.authRecord;
  const body = info.data;
  checkClientBody(body);
  const key = idempotencyKey(info);
  const hash = requestHash("clients", body);
  let result = null;
  $app.dao().runInTransaction((dao) => {
    const seen = earlier(dao, "ninja_clients", key, user.id, hash);
    if (seen) {
      result = seen;
      return;
    }
    const { id, ...data } = body;
    let record;
    if (id !== undefined && id !== null && id !== "") {
      if (typeof id !== "string" || !SAFE_ID.test(id)) throw new ApiError(400, MSG.id);
      try {
        record = dao.findRecordById("ninja_clients", id);
      } catch (_) {
        throw new ApiError(404, MSG.client);
      }
    } else {
      record = new Record(dao.findCollectionByNameOrId("ninja_clients"));
      record.set("owner", user.id);
      record.set("idempotency_key", key);
      record.set("request_hash", key === "" ? "" : hash);
    }
    record.set("data", data);
    dao.saveRecord(record);
    result = record;
  });
  return c.json(200, clientReply(result));
};

// POST /quotes, /invoices: a new document with the next number of its kind.
const createDocument = (c, route) => {
  const info = $apis.requestInfo(c);
  const user = info.authRecord;
  const body = info.data;
  checkDocumentBody(body);
  const kind = KINDS[route];
  const key = idempotencyKey(info);
  const hash = requestHash(route, body);
  let result = null;
  $app.dao().runInTransaction((dao) => {
    const seen = earlier(dao, "ninja_documents", key, user.id, hash);
    if (seen) {
      result = seen;
      return;
    }
    const record = new Record(dao.findCollectionByNameOrId("ninja_documents"));
    record.set("owner", user.id);
    record.set("kind", kind);
    record.set("number", nextNumber(dao, kind));
    record.set("data", body);
    record.set("idempotency_key", key);
    record.set("request_hash", key === "" ? "" : hash);
    dao.saveRecord(record);
    result = record;
  });
  return c.json(200, documentReply(result));
};

const text = (v) => (typeof v === "string" ? v : "");
const num = (v) => (typeof v === "number" && Number.isFinite(v) ? v : 0);

// GET /quotes/<id>/download, /invoices/<id>/download
const download = (c, route) => {
  const id = c.pathParam("id");
  if (!SAFE_ID.test(id)) return answer(c, 400, MSG.id);
  let record;
  try {
    record = $app.dao().findRecordById("ninja_documents", id);
  } catch (_) {
    return answer(c, 404, MSG.document);
  }
  if (record.getString("kind") !== KINDS[route]) return answer(c, 404, MSG.document);
  const doc = json(record);
  const clientLines = [];
  try {
    const client = json($app.dao().findRecordById("ninja_clients", text(doc.client_id)));
    for (const line of [text(client.name), text(client.address1), `${text(client.postal_code)} ${text(client.city)}`.trim()]) {
      if (line !== "") clientLines.push(line);
    }
  } catch (_) {
    // a document of an unknown client prints without address
  }
  const rows = (Array.isArray(doc.line_items) ? doc.line_items : []).map((line) => ({
    kind: "position", optional: false,
    text: text(line.notes) === "" ? text(line.product_key) : `${text(line.product_key)}\n${text(line.notes)}`,
    quantity: num(line.quantity), unit: "", price: num(line.cost), taxRate: num(line.tax_rate1),
  }));
  const [year, month, day] = text(doc.date).split("-");
  const pdf = require(`${__hooks}/offer_pdf.js`);
  const bytes = pdf.render({
    heading: record.getString("kind") === "quote" ? "Angebot" : "Rechnung",
    draft: false, number: record.getString("number"), date: day ? `${day}.${month}.${year}` : "",
    title: text(doc.custom_value1), client: clientLines, site: "",
    introduction: text(doc.public_notes), remark: text(doc.private_notes), rows,
  });
  return c.blob(200, "application/pdf", bytes);
};

// Any failure as one answer; ApiErrors keep their status and text.
const guarded = (c, step) => {
  try {
    return step();
  } catch (e) {
    if (e && typeof e.code === "number" && e.code >= 400 && e.code < 600) return answer(c, e.code, e.message);
    console.log("invoicing route failed:", String(e));
    return answer(c, 400, MSG.failed);
  }
};

module.exports = {
  saveClient, createDocument, download, guarded, answer, SAFE_ID, MSG, isObject,
  checkClientBody, checkDocumentBody, idempotencyKey, requestHash,

  // A route's step, run as one answer by the firm's service when it is set up (ninja_forward.js),
  // else by the stand-in here.
  served: (c, step) => {
    const service = require(`${__hooks}/ninja_forward.js`);
    const invoicing = service.settings().mode !== "stand-in" ? service : module.exports;
    return guarded(c, () => step(invoicing));
  },
};
