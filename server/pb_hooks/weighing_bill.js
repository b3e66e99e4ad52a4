// The collective billing of weighing receipts taken on account. Load with
// require(`${__hooks}/weighing_bill.js`).

const { MSG, fail, conflict } = require(`${__hooks}/weighing_texts.js`);
const { readStatus, totalsOf } = require(`${__hooks}/weighing_calc.js`);
const { weighingOf, clientName, receiptMap } = require(`${__hooks}/weighing_store.js`);
const { ID, has, find, jsonOf, objectOf } = require(`${__hooks}/records.js`);

// One offer draft per billing key: a collective invoice of a client's receipts taken on account.
const bill = (dao, user, body) => {
  const key = body.id;
  if (typeof key !== "string" || !ID.test(key)) fail("Der Abrechnungsschlüssel ist ungültig.");
  const ids = body.record_ids;
  if (!Array.isArray(ids) || ids.length === 0 || ids.length > 500 || ids.some((id) => typeof id !== "string" || !ID.test(id)) ||
      new Set(ids).size !== ids.length) {
    fail("Bitte mindestens einen Wiegeschein auswählen.");
  }
  const sorted = [...ids].sort();
  const before = dao.findRecordsByExpr("weighing_bills", $dbx.hashExp({ key }));
  if (before.length > 0) {
    const stored = jsonOf(before[0], "record_ids");
    if (JSON.stringify(stored) !== JSON.stringify(sorted)) conflict("Dieser Abrechnungsschlüssel gehört zu einer anderen Auswahl.");
    return { offer_id: before[0].getString("offer") };
  }
  const records = sorted.map((id) => weighingOf(dao, id)).sort((a, b) => {
    const ca = a.getString("created");
    const cb = b.getString("created");
    return ca < cb ? -1 : ca > cb ? 1 : a.id < b.id ? -1 : 1;
  });
  for (const r of records) {
    const status = readStatus(r.getString("status"));
    if (status === "invoiced") fail("Eine ausgewählte Wiegung wurde bereits abgerechnet.");
    const receipt = objectOf(r, "receipt_snapshot");
    if (status !== "completed" || !receipt || receipt.payment_status !== "unbilled") {
      fail("Nur abgeschlossene Wiegungen mit Wiegeschein „Auf Rechnung“ können gesammelt abgerechnet werden.");
    }
  }
  const clientId = records[0].getString("client");
  const client = find(dao, "clients", clientId);
  if (clientId === "" || records.some((r) => r.getString("client") !== clientId) || !client) {
    fail("Die Wiegescheine müssen zum selben Kunden gehören.");
  }
  const lines = records.map((r) => {
    const line = objectOf(r, "price_snapshot");
    if (!line || !has(line, "quantity")) fail(MSG.snapshotMissing);
    return line;
  });
  const totals = totalsOf(lines);
  const receipts = [];
  for (const r of records) {
    const number = objectOf(r, "receipt_snapshot").receipt_number;
    if (typeof number === "string" && !receipts.includes(number)) receipts.push(number);
  }
  const now = new Date().toISOString();
  const plates = [...new Set(records.map((r) => r.getString("number_plate")))];
  const checkout = receiptMap(dao, client, records, lines, totals, {
    receipt_number: `SR-${key.toUpperCase()}`,
    created_at: now,
    number_plate: plates.join(", "),
    payment_method: "onAccount",
    payment_status: "billed",
    cash_received: null,
    change: null,
    receipt_numbers: receipts,
  });
  const offer = new Record(dao.findCollectionByNameOrId("offers"));
  const values = {
    document_type: "invoice", source_type: "weighing", source_id: records[0].id, client: client.id,
    title: `Sammelrechnung Wiegungen ${clientName(client)}`.trim(),
    introduction: `Wiegescheine: ${receipts.join(", ")}`, status: "draft", voucher_date: now,
    total_net: totals.net, total_gross: totals.gross, line_items_json: lines, weighing_checkout: checkout,
  };
  for (const [k, v] of Object.entries(values)) offer.set(k, v);
  dao.saveRecord(offer);
  for (const r of records) {
    r.set("status", "invoiced");
    r.set("offer", offer.id);
    dao.saveRecord(r);
  }
  const row = new Record(dao.findCollectionByNameOrId("weighing_bills"));
  row.set("key", key);
  row.set("offer", offer.id);
  row.set("record_ids", sorted);
  row.set("billed_by", user.id);
  dao.saveRecord(row);
  return { offer_id: offer.id };
};

module.exports = { bill };
