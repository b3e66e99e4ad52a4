// The weighing station's actions on a weighing (weigh-out, correction, cancel, the next weighing of
// a visit, a quantity without the scale, the receipt), each run by its route in one transaction,
// and the reply of the station's routes. Load with require(`${__hooks}/weighing_actions.js`).

const { MSG, fail, conflict } = require(`${__hooks}/weighing_texts.js`);
const {
  readStatus, money, kilograms, finite, same, validateWeight, calculate, plateKey, normalizePlate, priceOf,
  customerTypeOf, availablePrices, effectivePrice, lineItem, quantityLine, totalsOf, today,
} = require(`${__hooks}/weighing_calc.js`);
const { syncStock, weighingOf, sessionOf, visitOf, shownVisit, receiptMap } = require(`${__hooks}/weighing_store.js`);
const { ID, has, find, objectOf, trimmed: text } = require(`${__hooks}/records.js`);

const instantOf = (stamp) => (typeof stamp === "string" && stamp.trim() !== ""
  ? Date.parse(stamp.trim().replace(" ", "T")) : NaN);
const numberOrNull = (v) => (finite(v) ? v : null);

// A new weighing under the caller's id, which must not be a stock movement's (the registry's rule,
// checked here before anything is written).
const newWeighing = (dao, id) => {
  const record = new Record(dao.findCollectionByNameOrId("weighing_records"));
  record.setId(id);
  require(`${__hooks}/weighing_lockdown.js`).idsApart(dao, record);
  return record;
};

// The action is refused when the record changed since the caller read it: the revision and the
// instant of `updated` must both match (the caller sends ISO-8601 with "T", the server stores a blank).
const checkRevision = (record, body) => {
  const sent = instantOf(body.updated);
  const stored = instantOf(record.getString("updated"));
  if (!Number.isInteger(body.revision) || body.revision !== record.getInt("revision") || !(sent === stored)) conflict();
};

// The client must exist; the site, when one is named, must be one of the client's.
const customerOf = (dao, clientId, siteId) => {
  const client = find(dao, "clients", clientId);
  if (!client) fail(MSG.client);
  if (siteId) {
    const site = find(dao, "construction_sites", siteId);
    if (!site || site.getString("client") !== client.id) fail(MSG.site);
  }
  return client;
};
const pricesOf = (dao) => dao.findRecordsByExpr("bulk_goods_prices").map(priceOf);

// The chosen price among those that apply to the client, the direction and today.
const chosenPrice = (dao, client, materialId, direction) => {
  const available = availablePrices(pricesOf(dao), customerTypeOf(client), direction, today());
  const chosen = available.find((p) => p.id === materialId);
  if (!chosen) fail(MSG.noPrice);
  return { chosen, available };
};
const checkExpected = (body, price) => {
  if (body.expected_price !== undefined && body.expected_price !== null && !same(body.expected_price, price.price)) {
    fail(MSG.priceChanged);
  }
};
const appendNote = (record, label, reason) => {
  if (reason === "") return;
  const notes = record.getString("notes").trim();
  record.set("notes", (notes === "" ? "" : notes + "\n") + `${label}: ${reason}`);
};

// A quantity booked without the scale, written into `record` (new or stored).
const applyQuantity = (dao, record, body) => {
  const plate = normalizePlate(has(body, "number_plate") ? body.number_plate : record.getString("number_plate"));
  if (plateKey(plate) === "") fail(MSG.plate);
  const clientId = has(body, "client") ? body.client : record.getString("client");
  const siteId = has(body, "construction_site") ? text(body.construction_site) : record.getString("construction_site");
  const client = customerOf(dao, clientId, siteId);
  const materialId = has(body, "material") ? body.material : record.getString("material");
  const priceRecord = find(dao, "bulk_goods_prices", materialId);
  if (!priceRecord) fail(MSG.noPrice);
  const { chosen } = chosenPrice(dao, client, priceRecord.id, priceOf(priceRecord).direction);
  const quantity = has(body, "quantity") ? body.quantity : record.getFloat("quantity");
  const line = quantityLine(chosen, quantity);
  checkExpected(body, chosen);
  const now = new Date().toISOString();
  const tonnes = line.unitName === "t" ? line.quantity : line.unitName === "kg" ? line.quantity / 1000 : 0;
  const values = {
    number_plate: plate, plate_key: plateKey(plate), client: client.id, construction_site: siteId,
    material: chosen.id, material_name: chosen.name, weight_in: 0, weight_out: 0, net_weight: tonnes,
    direction: chosen.direction, status: "completed", price_snapshot: line, measurement_mode: "quantity",
    quantity: line.quantity, quantity_unit: line.unitName,
  };
  if (has(body, "construction_site_text") || record.isNew()) values.construction_site_text = text(body.construction_site_text);
  if (record.isNew()) Object.assign(values, { weight_in_time: now, weight_out_time: now, notes: "" });
  for (const [key, value] of Object.entries(values)) record.set(key, value);
};

const receiptAction = (dao, record, body) => {
  const stored = objectOf(record, "receipt_snapshot");
  if (stored) return { receipt: stored }; // a repeated checkout shows the receipt issued before
  checkRevision(record, body);
  const method = body.payment_method;
  if (!["cash", "card", "onAccount"].includes(method)) fail("Bitte eine Zahlungsart wählen.");
  const visit = visitOf(dao, record).filter((r) => r.getString("status") !== "cancelled" &&
    objectOf(r, "receipt_snapshot") === null);
  if (visit.length === 0 || visit.some((r) => readStatus(r.getString("status")) !== "completed")) fail(MSG.openVisit);
  const first = visit[0];
  const clientId = first.getString("client");
  const key = plateKey(first.getString("number_plate"));
  if (clientId === "" || visit.some((r) => r.getString("client") !== clientId || plateKey(r.getString("number_plate")) !== key)) {
    fail(MSG.sameClient);
  }
  const client = find(dao, "clients", clientId);
  if (!client) fail(MSG.sameClient);
  const lines = visit.map((r) => {
    const line = objectOf(r, "price_snapshot");
    if (!line || !has(line, "quantity")) fail(MSG.snapshotMissing);
    return line;
  });
  const totals = totalsOf(lines);
  const cash = numberOrNull(body.cash_received);
  if (method === "cash" && (cash === null || money(cash) < totals.gross)) fail(MSG.cash);

  const receipt = receiptMap(dao, client, visit, lines, totals, {
    receipt_number: `WS-${first.id.toUpperCase()}`,
    created_at: new Date().toISOString(),
    number_plate: first.getString("number_plate"),
    order_number: `A-${sessionOf(first).toUpperCase()}`,
    payment_method: method,
    payment_status: method === "onAccount" ? "unbilled" : "billed",
    cash_received: cash,
    change: method === "cash" ? money(cash - totals.gross) : null,
  });
  for (const r of visit) {
    r.set("receipt_snapshot", receipt);
    dao.saveRecord(r);
  }
  return { receipt };
};


const quantityAction = (dao, id, body) => {
  if (!ID.test(id)) fail("Die Kennung der Wiegung ist ungültig.");
  const existing = find(dao, "weighing_records", id);
  if (existing) {
    // a repeat after a lost reply: done when it is this booking
    const sameBooking = existing.getString("measurement_mode") === "quantity" &&
      existing.getString("material") === body.material && existing.getString("client") === body.client &&
      plateKey(existing.getString("number_plate")) === plateKey(body.number_plate) &&
      (existing.getString("quantity_unit") === "pauschal" || same(existing.getFloat("quantity"), body.quantity));
    if (!sameBooking) conflict(MSG.otherWeighing);
    return {};
  }
  const record = newWeighing(dao, id);
  applyQuantity(dao, record, body);
  record.set("weighing_session", id);
  dao.saveRecord(record);
  syncStock(dao, record);
  return {};
};

const amendAction = (dao, record, body) => {
  checkRevision(record, body);
  const status = readStatus(record.getString("status"));
  if (status === "invoiced") fail("Eine abgerechnete Wiegung kann nicht mehr korrigiert werden.");
  if (status === "cancelled") fail("Eine stornierte Wiegung kann nicht korrigiert werden.");
  if (objectOf(record, "receipt_snapshot")) {
    fail("Für diese Wiegung wurde bereits ein Wiegeschein erstellt; sie kann nicht mehr korrigiert werden.");
  }
  const reason = text(body.reason);
  if (status === "weighed_in") {
    const values = {};
    if (has(body, "number_plate")) {
      const plate = normalizePlate(body.number_plate);
      if (plateKey(plate) === "") fail(MSG.plate);
      Object.assign(values, { number_plate: plate, plate_key: plateKey(plate) });
    }
    if (has(body, "weight_in")) {
      validateWeight(body.weight_in);
      values.weight_in = kilograms(body.weight_in) / 1000;
    }
    const clientId = has(body, "client") ? body.client : record.getString("client");
    const siteId = has(body, "construction_site") ? text(body.construction_site) : record.getString("construction_site");
    if (clientId) customerOf(dao, clientId, siteId);
    else if (siteId) fail(MSG.site);
    Object.assign(values, { client: clientId || "", construction_site: siteId });
    if (has(body, "construction_site_text")) values.construction_site_text = text(body.construction_site_text);
    if (has(body, "notes")) values.notes = text(body.notes);
    if (has(body, "weight_simulated")) values.weight_simulated = body.weight_simulated === true;
    for (const [key, value] of Object.entries(values)) record.set(key, value);
  } else if (record.getString("measurement_mode") === "quantity") {
    applyQuantity(dao, record, body);
  } else {
    const calc = calculate(record.getFloat("weight_in"),
      has(body, "weight_out") ? body.weight_out : record.getFloat("weight_out"));
    const clientId = has(body, "client") ? body.client : record.getString("client");
    const siteId = has(body, "construction_site") ? text(body.construction_site) : record.getString("construction_site");
    const client = customerOf(dao, clientId, siteId);
    const { chosen, available } = chosenPrice(dao, client,
      has(body, "material") ? body.material : record.getString("material"), calc.direction);
    const price = effectivePrice(chosen, available, calc.net);
    checkExpected(body, price);
    const line = lineItem(calc, price, record.getString("number_plate"),
      has(body, "quantity") ? body.quantity : record.getFloat("quantity"));
    const values = {
      client: client.id, construction_site: siteId, material: price.id, material_name: price.name,
      weight_out: calc.weightOut, net_weight: calc.net, direction: calc.direction, price_snapshot: line,
      quantity: line.quantity, quantity_unit: line.unitName,
    };
    if (has(body, "construction_site_text")) values.construction_site_text = text(body.construction_site_text);
    if (has(body, "weight_simulated")) values.weight_simulated = body.weight_simulated === true;
    for (const [key, value] of Object.entries(values)) record.set(key, value);
  }
  // a repeat of the weigh-out from before the correction is no longer the stored one
  if (status !== "weighed_in") record.set("completion_key", "");
  appendNote(record, "Korrektur", reason);
  dao.saveRecord(record);
  syncStock(dao, record);
  return {};
};

// What a weigh-out was asked for, as a digest: the same weigh-out asked again (its reply lost, or
// pressed again on a screen that shows it done) finds it stored. The revision is left out: the
// repeat may come from a screen that read the completed record.
const completionKey = (body) => $security.sha256(JSON.stringify([
  finite(body.weight_out) ? kilograms(body.weight_out) : null,
  text(body.client), text(body.construction_site), text(body.construction_site_text), text(body.material),
  text(body.tier), numberOrNull(body.quantity), numberOrNull(body.expected_price),
]));


// The weigh-out: the price is chosen as a correction chooses it (client's customer type, direction,
// today, newest valid, flat-rate tier); the line, the record and its stock movement are written here.
// The caller names the price it chose (`material`), optionally the tier it showed (`tier`) and the
// unit price it showed (`expected_price`); a repeat of the same request answers what it stored.
const completeAction = (dao, record, body) => {
  const status = readStatus(record.getString("status"));
  const key = completionKey(body);
  if (status !== "weighed_in") {
    if ((status === "completed" || status === "invoiced") && record.getString("completion_key") === key) {
      return { records: shownVisit(dao, record) }; // a repeat after a lost reply
    }
    if (status === "cancelled") fail("Eine stornierte Wiegung kann nicht abgeschlossen werden.");
    conflict("Diese Wiegung wurde bereits mit anderen Angaben abgeschlossen. Bitte neu öffnen.");
  }
  checkRevision(record, body);
  const calc = calculate(record.getFloat("weight_in"), body.weight_out);
  const siteId = text(body.construction_site);
  const client = customerOf(dao, body.client, siteId);
  const { chosen, available } = chosenPrice(dao, client, body.material, calc.direction);
  const price = effectivePrice(chosen, available, calc.net);
  if (body.tier !== undefined && body.tier !== null && body.tier !== price.id) fail(MSG.priceChanged);
  checkExpected(body, price);
  const line = lineItem(calc, price, record.getString("number_plate"), body.quantity);
  const values = {
    client: client.id, construction_site: siteId, construction_site_text: text(body.construction_site_text),
    material: price.id, material_name: price.name, weight_out: calc.weightOut, net_weight: calc.net,
    weight_out_time: new Date().toISOString(), direction: calc.direction, status: "completed",
    price_snapshot: line, quantity: line.quantity, quantity_unit: line.unitName, measurement_mode: "weight",
    notes: record.getString("notes").trim(), completion_key: key,
  };
  for (const [k, v] of Object.entries(values)) record.set(k, v);
  dao.saveRecord(record);
  syncStock(dao, record);
  return { records: shownVisit(dao, record) };
};

const cancelAction = (dao, record, body) => {
  const status = readStatus(record.getString("status"));
  if (status === "cancelled") return {}; // a repeat after a lost reply
  checkRevision(record, body);
  if (status === "invoiced") fail("Eine abgerechnete Wiegung kann nicht storniert werden.");
  const reason = text(body.reason);
  if ([...reason].length < 3) fail("Bitte einen Grund mit mindestens 3 Zeichen angeben.");
  record.set("status", "cancelled");
  appendNote(record, "Storniert", reason);
  dao.saveRecord(record);
  syncStock(dao, record); // the movement goes with the weighing
  return {};
};

const continueAction = (dao, record, body) => {
  const nextId = body.next_id;
  if (typeof nextId !== "string" || !ID.test(nextId)) fail("Die Kennung der nächsten Wiegung ist ungültig.");
  const session = sessionOf(record);
  const next = find(dao, "weighing_records", nextId);
  if (next) {
    // a repeat after a lost reply
    if (next.getString("weighing_session") !== session) conflict(MSG.otherWeighing);
    return { id: nextId };
  }
  const created = newWeighing(dao, nextId);
  checkRevision(record, body);
  const open = visitOf(dao, record).find((r) => readStatus(r.getString("status")) === "weighed_in");
  if (open) return { id: open.id };
  if (readStatus(record.getString("status")) !== "completed" || record.getString("measurement_mode") === "quantity") {
    fail("Nur eine abgeschlossene Wiegung kann mit weiterem Material fortgesetzt werden.");
  }
  if (record.getString("weighing_session") === "") {
    record.set("weighing_session", session);
    dao.saveRecord(record);
  }
  // the vehicle comes back in as heavy as it went out
  const plate = record.getString("number_plate");
  const values = {
    number_plate: plate, plate_key: plateKey(plate), client: record.getString("client"),
    construction_site: record.getString("construction_site"),
    construction_site_text: record.getString("construction_site_text"),
    weight_in: record.getFloat("weight_out"), weight_in_time: new Date().toISOString(),
    weight_simulated: record.getBool("weight_simulated"), status: "weighed_in", weighing_session: session, notes: "",
  };
  for (const [key, value] of Object.entries(values)) created.set(key, value);
  dao.saveRecord(created);
  return { id: nextId };
};

const runAction = (dao, id, body) => {
  const action = body.action;
  if (action === "quantity") return quantityAction(dao, id, body);
  const handlers = {
    complete: completeAction, receipt: receiptAction, amend: amendAction, cancel: cancelAction,
    continue: continueAction,
  };
  if (!has(handlers, action)) fail("Unbekannte Aktion.");
  return handlers[action](dao, weighingOf(dao, id), body);
};

// An error of a route as the reply: ApiErrors keep status and message word for word.
const reply = (c, e) => {
  if (e && typeof e.code === "number" && e.code >= 400 && e.code < 600) {
    return c.json(e.code, { code: e.code, message: e.message, data: {} });
  }
  // a trigger's refusal (a weighing written meanwhile answers 409, as the revision check does)
  const rules = require(`${__hooks}/refusals.js`);
  const refusal = rules.refusalOf(e && e.value) || rules.refusalOf(e);
  if (refusal) return c.json(refusal.status, { code: refusal.status, message: refusal.message, data: refusal.data });
  console.log("weighing route failed:", String(e));
  return c.json(400, { code: 400, message: "Die Wiegung konnte nicht gespeichert werden.", data: {} });
};

module.exports = { runAction, reply };
