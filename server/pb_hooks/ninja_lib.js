// The invoicing service as the record server plays it: it keeps the clients and documents it is
// sent (ninja_clients, ninja_documents), numbers documents per kind, answers {data: {id, number,
// ...}} and renders a small PDF of a document. A create with an Idempotency-Key seen before answers
// what that create made and writes nothing. Load with require(`${__hooks}/ninja_lib.js`).

const SAFE_ID = /^[A-Za-z0-9_-]+$/;
const KINDS = { quotes: "quote", invoices: "invoice" };
const PREFIX = { quote: "A", invoice: "R" };
const MSG = {
  id: "Ungültige Beleg-ID.",
  body: "Die Anfrage enthält kein gültiges Objekt.",
  client: "Kunde im Rechnungsdienst nicht gefunden.",
  document: "Beleg im Rechnungsdienst nicht gefunden.",
  key: "Der Idempotenzschlüssel gehört zu einer anderen Anfrage.",
  failed: "Der Rechnungsdienst konnte die Anfrage nicht ausführen.",
};

const answer = (c, status, message) => c.json(status, { code: status, message, data: {} });
const isObject = (v) => v !== null && typeof v === "object" && !Array.isArray(v);
const json = (record) => {
  const text = record.getString("data");
  return text === "" ? {} : JSON.parse(text);
};

const idempotencyKey = (info) => String((info.headers || {}).idempotency_key || "").trim();

// The record an earlier create with this key made, or null; the key of another user refuses.
const earlier = (dao, collection, key, userId) => {
  if (key === "") return null;
  const found = dao.findRecordsByExpr(collection, $dbx.hashExp({ idempotency_key: key }));
  if (found.length === 0) return null;
  if (found[0].getString("owner") !== userId) throw new ApiError(409, MSG.key);
  return found[0];
};

const clientReply = (record) => ({ data: { ...json(record), id: record.id } });
const documentReply = (record) => ({
  data: { ...json(record), id: record.id, number: record.getString("number") },
});

const nextNumber = (dao, kind) => {
  const year = new Date().getFullYear();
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
  if (!isObject(body)) return answer(c, 400, MSG.body);
  const key = idempotencyKey(info);
  let result = null;
  $app.dao().runInTransaction((dao) => {
    const seen = earlier(dao, "ninja_clients", key, user.id);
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
  if (!isObject(body) || !Array.isArray(body.line_items)) return answer(c, 400, MSG.body);
  const kind = KINDS[route];
  const key = idempotencyKey(info);
  let result = null;
  $app.dao().runInTransaction((dao) => {
    const seen = earlier(dao, "ninja_documents", key, user.id);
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

module.exports = { saveClient, createDocument, download, guarded, answer, SAFE_ID };
