// The weighing station's rules as the server holds them: the calculation of a weighing and of its
// document line (the program shows the same rules before it sends), the record-API lock-down of
// weighing records and stock movements, and the pieces the weighing routes are built from.
// Load with require(`${__hooks}/weighings_rules.js`) inside each handler.

const MSG = {
  idOfMovement: "Unter dieser Kennung gibt es bereits eine Lagerbewegung.",
  idOfWeighing: "Unter dieser Kennung gibt es bereits eine Wiegung.",
  weight: "Bitte ein gültiges Fahrzeuggewicht größer als 0 eingeben.",
  equal: "Beide Gewichte sind gleich. Es wurde keine Materialbewegung gemessen.",
  flatRate: "Die gewogene Menge überschreitet die Pauschale. Bitte den Tonnenpreis auswählen.",
  priceMismatch: "Der Materialpreis passt nicht zur ermittelten Wiegung.",
  quantity: "Bitte eine gültige Menge und einen gültigen Materialpreis eingeben.",
  priceChanged: "Der Preis wurde inzwischen geändert. Bitte den neuen Preis prüfen und erneut bestätigen.",
  noPrice: "Kein gültiger Gewichtspreis für Material, Kunde und Richtung. Bitte Material erneut auswählen.",
  client: "Bitte einen Kunden aus der Liste auswählen.",
  site: "Bitte eine Baustelle dieses Kunden auswählen.",
  plate: "Bitte ein Kennzeichen eingeben.",
  conflict: "Die Wiegung wurde inzwischen geändert. Bitte neu laden und erneut versuchen.",
  snapshotMissing: "Gespeicherter Preis fehlt. Diese ältere Wiegung muss vor der Abrechnung geprüft werden.",
  openVisit: "Bitte zuerst alle Wiegungen dieser Einfahrt abschließen.",
  sameClient: "Die Wiegungen müssen zum selben Kunden und Fahrzeug gehören.",
  cash: "Der simulierte Barbetrag muss mindestens dem Gesamtbetrag entsprechen.",
};

const STATUSES = ["weighed_in", "completed", "invoiced", "cancelled"];
// unknown texts count as an open weighing, as the program reads them
const readStatus = (text) => (STATUSES.includes(text) ? text : "weighed_in");

const fail = (message) => {
  throw new BadRequestError(message);
};

// Half away from zero; the value is first cut to 15 significant digits so that 24560.4999999999996
// (24.5605 t × 1000 in binary) counts as the half it stands for.
const roundHalfAway = (x) => {
  const cut = Number(Math.abs(x).toPrecision(15));
  return Math.sign(x) * Math.floor(cut + 0.5);
};
const money = (amount) => roundHalfAway(amount * 100) / 100;
const kilograms = (tonnes) => roundHalfAway(tonnes * 1000);
const finite = (v) => typeof v === "number" && Number.isFinite(v);
const same = (a, b) => finite(a) && finite(b) && Math.abs(a - b) <= 1e-9 * Math.max(1, Math.abs(a), Math.abs(b));

const validateWeight = (tonnes) => {
  if (!finite(tonnes) || tonnes > 1000000 || !(tonnes > 0) || kilograms(tonnes) < 1) fail(MSG.weight);
};

// Two weighings: whole kilograms, net weight and direction (lighter on the way out: intake).
const calculate = (first, second) => {
  validateWeight(first);
  validateWeight(second);
  const inKg = kilograms(first);
  const outKg = kilograms(second);
  if (inKg === outKg) fail(MSG.equal);
  return {
    weightIn: inKg / 1000,
    weightOut: outKg / 1000,
    net: Math.abs(inKg - outKg) / 1000,
    direction: outKg < inKg ? "intake" : "sale",
  };
};

const plateKey = (text) => String(text || "").toUpperCase().replace(/[^A-Z0-9ÄÖÜ]/g, "");
const normalizePlate = (text) => String(text || "").trim().toUpperCase().replace(/\s+/g, " ");

const unitWords = (unit) => String(unit || "").toLowerCase().trim().replace(/^pro\s+/, "");
const weightUnit = (unit) => {
  const u = unitWords(unit);
  if (["t", "to", "tonne", "tonnen"].includes(u)) return "t";
  if (["kg", "kilogramm"].includes(u)) return "kg";
  return null;
};
const billingUnit = (unit) => {
  const w = weightUnit(unit);
  if (w) return w;
  const u = unitWords(unit);
  if (["cbm", "m3", "m³"].includes(u)) return "m³";
  if (["pauschal", "pauschale"].includes(u)) return "pauschal";
  if (["stück", "st", "stk", "st."].includes(u)) return "Stück";
  return null;
};

// A bulk-goods price record as plain values.
const priceOf = (record) => ({
  id: record.id,
  name: record.getString("name"),
  eak: record.getString("eak_number"),
  direction: record.getString("direction") === "sale" ? "sale" : "intake",
  customerType: record.getString("customer_type") === "private" ? "private" : "business",
  unit: record.getString("unit"),
  price: record.getFloat("price"),
  taxRate: record.getFloat("tax_rate"),
  group: record.getString("flat_rate_group"),
  limitKg: record.getFloat("flat_rate_limit_kg"),
  validFrom: record.getString("valid_from"), // "" counts as valid since ever
});

const customerTypeOf = (client) => {
  const group = client.getString("price_group");
  if (group !== "") return group === "privat" ? "private" : "business";
  return client.getBool("is_company") ? "business" : "private";
};

// yyyy-MM-dd of a stored date text, or "" when unset
const dayOf = (stored) => String(stored || "").slice(0, 10);
// the office's day, whatever the server machine's zone
const today = () => require(`${__hooks}/lib.js`).officeToday();

// The prices that apply to a customer type, a direction and a day; a newer price for the same
// material, waste code and unit replaces an older one from its first day on.
const availablePrices = (prices, customerType, direction, day) => {
  const kept = new Map();
  for (const p of prices) {
    if (p.direction !== direction || p.customerType !== customerType) continue;
    if (p.validFrom !== "" && dayOf(p.validFrom) > day) continue;
    const unit = billingUnit(p.unit);
    if (!unit || !finite(p.price) || p.price < 0) continue;
    const key = `${p.name.trim().toLowerCase()}|${p.eak}|${unit}`;
    const held = kept.get(key);
    const later = !held || p.validFrom > held.validFrom || (p.validFrom === held.validFrom && p.id < held.id);
    if (later) kept.set(key, p);
  }
  return [...kept.values()].sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
};

// The smallest flat-rate tier of the price's group that covers the weight.
const effectivePrice = (price, prices, netTonnes) => {
  if (price.group === "") return price;
  const kg = kilograms(netTonnes);
  let best = null;
  for (const p of prices) {
    if (p.group !== price.group || p.direction !== price.direction || p.customerType !== price.customerType) continue;
    if (!(p.limitKg > 0) || p.limitKg < kg) continue;
    if (!best || p.limitKg < best.limitKg || (p.limitKg === best.limitKg && p.id < best.id)) best = p;
  }
  if (best) return best;
  if (!(price.limitKg > 0)) return price;
  return fail(MSG.flatRate);
};

const checkQuantity = (price, quantity) => {
  const ok = billingUnit(price.unit) && finite(quantity) && quantity > 0 && quantity <= 1000000 &&
    finite(price.price) && price.price >= 0 && finite(price.taxRate) && price.taxRate >= 0 && price.taxRate <= 100;
  if (!ok) fail(MSG.quantity);
};

// The document line of a completed weighing.
const lineItem = (calc, price, plate, quantity) => {
  const unit = billingUnit(price.unit);
  if (!unit || price.direction !== calc.direction || !finite(price.price) || price.price < 0) fail(MSG.priceMismatch);
  const description = `${calc.direction === "intake" ? "Abladung / Annahme" : "Beladung / Verkauf"}; ` +
    `Kennzeichen: ${plate}; Einfahrt: ${calc.weightIn.toFixed(3)} t; Ausfahrt: ${calc.weightOut.toFixed(3)} t; ` +
    `Netto: ${calc.net.toFixed(3)} t`;
  let amount;
  if (unit === "t") amount = calc.net;
  else if (unit === "kg") amount = calc.net * 1000;
  else if (unit === "pauschal") amount = 1;
  else {
    checkQuantity(price, quantity);
    amount = quantity;
  }
  return { name: price.name, description, quantity: amount, unitName: unit, unitPriceNet: price.price, taxRate: price.taxRate };
};

// The document line of a quantity booked without the scale.
const quantityLine = (price, quantity) => {
  checkQuantity(price, quantity);
  const unit = billingUnit(price.unit);
  return {
    name: price.name, description: null, quantity: unit === "pauschal" ? 1 : quantity, unitName: unit,
    unitPriceNet: price.price, taxRate: price.taxRate,
  };
};

const jsonOf = (record, field) => {
  const text = record.getString(field);
  if (text === "" || text === "null") return null;
  try {
    return JSON.parse(text);
  } catch (_) {
    return null;
  }
};
const objectOf = (record, field) => {
  const value = jsonOf(record, field);
  return value !== null && typeof value === "object" && !Array.isArray(value) ? value : null;
};

// The stock movement a weighing stands for (always in tonnes), or null when it moves no stock:
// open and cancelled weighings, and quantities in units that are no weight.
const stockOf = (record) => {
  const status = readStatus(record.getString("status"));
  if (status !== "completed" && status !== "invoiced") return null;
  let tonnes;
  if (record.getString("measurement_mode") === "quantity") {
    const unit = record.getString("quantity_unit");
    if (unit === "t") tonnes = record.getFloat("quantity");
    else if (unit === "kg") tonnes = record.getFloat("quantity") / 1000;
    else return null;
  } else {
    tonnes = record.getFloat("net_weight");
  }
  const sale = record.getString("direction") === "sale";
  return {
    material_name: record.getString("material_name"),
    bulk_goods_price: record.getString("material"),
    quantity_tons: sale ? -tonnes : tonnes,
    quantity: sale ? -tonnes : tonnes,
    quantity_unit: "t",
    transaction_type: sale ? "weighing_sale" : "weighing_intake",
    weighing_record: record.id,
  };
};

// Brings the weighing's own movement (the one whose weighing_record is this weighing) in line with
// the weighing: created, changed in place, or deleted when the weighing no longer moves stock. A new
// movement takes the weighing's id; any other movement is never touched. Run inside the write's
// transaction.
const syncStock = (dao, record) => {
  const wanted = stockOf(record);
  const own = dao.findRecordsByExpr("inventory_transactions", $dbx.hashExp({ weighing_record: record.id }));
  let movement = own.length > 0 ? own[0] : null;
  if (wanted === null) {
    for (const m of own) dao.deleteRecord(m);
    return;
  }
  if (!movement) {
    movement = new Record(dao.findCollectionByNameOrId("inventory_transactions"));
    // an id taken by another movement (kept from before ids were kept apart) leaves the id to the server
    if (find(dao, "inventory_transactions", record.id) === null) movement.setId(record.id);
  }
  for (const [key, value] of Object.entries(wanted)) movement.set(key, value);
  dao.saveRecord(movement);
};

const refuse = (field, message) => {
  throw new BadRequestError(message, { [field]: new ValidationError("validation_weighing", message) });
};

// What only the weighing actions write. A weigh-in is created through the record API with none of
// these but its plate, weight and people; afterwards they change only through an action.
const CLOSED_ON_CREATE = ["weight_out", "weight_out_time", "net_weight", "direction", "material", "material_name",
  "price_snapshot", "quantity", "quantity_unit", "receipt_snapshot", "offer", "completion_key"];
// (a revision sent is overwritten: guards.pb.js counts it)
const CLOSED_ON_UPDATE = [...CLOSED_ON_CREATE, "status", "weight_in", "weight_in_time", "measurement_mode",
  "weighing_session"];
const unset = (record, key) => ["", "0", "null", "[]", "{}"].includes(record.getString(key));

// ---- the weighing routes -------------------------------------------------------------------

const ID = /^[a-z0-9]{15}$/;
const has = (object, key) => object !== null && typeof object === "object" &&
  Object.prototype.hasOwnProperty.call(object, key);
const conflict = (message) => {
  throw new ApiError(409, message || MSG.conflict);
};
const find = (dao, collection, id) => {
  if (typeof id !== "string" || !ID.test(id)) return null;
  try {
    return dao.findRecordById(collection, id);
  } catch (_) {
    return null;
  }
};
const weighingOf = (dao, id) => {
  const record = find(dao, "weighing_records", id);
  if (!record) throw new NotFoundError("Die Wiegung wurde nicht gefunden.");
  return record;
};
const isoOf = (stored) => (stored ? String(stored).replace(" ", "T") : null);
const instantOf = (text) => (typeof text === "string" && text.trim() !== ""
  ? Date.parse(text.trim().replace(" ", "T")) : NaN);
const text = (v) => (typeof v === "string" ? v.trim() : "");
const numberOrNull = (v) => (finite(v) ? v : null);

// The action is refused when the record changed since the caller read it: the revision and the
// instant of `updated` must both match (the caller sends ISO-8601 with "T", the server stores a blank).
const checkRevision = (record, body) => {
  const sent = instantOf(body.updated);
  const stored = instantOf(record.getString("updated"));
  if (!Number.isInteger(body.revision) || body.revision !== record.getInt("revision") || !(sent === stored)) conflict();
};

const sessionOf = (record) => record.getString("weighing_session") || record.id;
const visitOf = (dao, record) => {
  const session = record.getString("weighing_session");
  const list = session === "" ? [record]
    : dao.findRecordsByExpr("weighing_records", $dbx.hashExp({ weighing_session: session }));
  return list.sort((a, b) => {
    const ca = a.getString("created");
    const cb = b.getString("created");
    return ca < cb ? -1 : ca > cb ? 1 : a.id < b.id ? -1 : a.id > b.id ? 1 : 0;
  });
};

const clientName = (client) => (client.getBool("is_company") && client.getString("company_name") !== ""
  ? client.getString("company_name") : client.getString("name"));
const addressOf = (r) => {
  const street = [r.getString("street"), r.getString("house_number")].filter((s) => s !== "").join(" ");
  const place = [r.getString("postal_code"), r.getString("ortsteil"), r.getString("city")].filter((s) => s !== "").join(" ");
  return [street, place].filter((s) => s !== "").join(", ");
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

// Each line is rounded before it is summed; its tax comes from the rounded net.
const totalsOf = (lines) => {
  let net = 0;
  let tax = 0;
  for (const line of lines) {
    const lineNet = money(line.quantity * line.unitPriceNet);
    net += lineNet;
    tax += money(lineNet * (finite(line.taxRate) ? line.taxRate : 19) / 100);
  }
  net = money(net);
  tax = money(tax);
  return { net, tax, gross: money(net + tax) };
};

// The receipt map of weighings (the program reads the same map from a receipt and a collective bill).
const receiptMap = (dao, client, weighings, lines, totals, own) => Object.assign({
  client_id: client.id,
  client_name: clientName(client),
  client_address: addressOf(client),
  client_email: client.getString("email") || null,
  total_net: totals.net,
  total_tax: totals.tax,
  total_gross: totals.gross,
  line_items: lines,
  records: weighings.map((r) => receiptRecord(dao, r)),
  record_ids: weighings.map((r) => r.id),
}, own);

const receiptRecord = (dao, r) => {
  const price = find(dao, "bulk_goods_prices", r.getString("material"));
  const site = find(dao, "construction_sites", r.getString("construction_site"));
  const siteText = r.getString("construction_site_text") || (site ? site.getString("nickname") || addressOf(site) : "");
  const entry = {
    material_name: r.getString("material_name"),
    direction: r.getString("direction") === "sale" ? "sale" : "intake",
    measurement_mode: r.getString("measurement_mode") || "weight",
    quantity: r.getFloat("quantity"),
    quantity_unit: r.getString("quantity_unit"),
    weight_in: r.getFloat("weight_in"),
    weight_in_time: isoOf(r.getString("weight_in_time")),
    weight_out: r.getFloat("weight_out"),
    weight_out_time: isoOf(r.getString("weight_out_time")),
    net_weight: r.getFloat("net_weight"),
  };
  if (price && price.getString("eak_number") !== "") entry.eak_number = price.getString("eak_number");
  if (siteText !== "") entry.construction_site = siteText;
  if (r.getString("notes").trim() !== "") entry.notes = r.getString("notes").trim();
  return entry;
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
    if (!sameBooking) conflict("Unter dieser Kennung gibt es bereits eine andere Wiegung.");
    return {};
  }
  if (find(dao, "inventory_transactions", id)) fail(MSG.idOfMovement);
  const record = new Record(dao.findCollectionByNameOrId("weighing_records"));
  record.setId(id);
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

// The records of the visit as the station shows them: oldest first, without cancelled ones.
const shownVisit = (dao, record) => visitOf(dao, record).filter((r) => r.getString("status") !== "cancelled");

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
    if (next.getString("weighing_session") !== session) conflict("Unter dieser Kennung gibt es bereits eine andere Wiegung.");
    return { id: nextId };
  }
  if (find(dao, "inventory_transactions", nextId)) fail(MSG.idOfMovement);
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
  const created = new Record(dao.findCollectionByNameOrId("weighing_records"));
  created.setId(nextId);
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
  if (clientId === "" || records.some((r) => r.getString("client") !== clientId)) {
    fail("Die Wiegescheine müssen zum selben Kunden gehören.");
  }
  const client = find(dao, "clients", clientId);
  if (!client) fail("Die Wiegescheine müssen zum selben Kunden gehören.");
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

const PDF_MAX_BYTES = 5 * 1024 * 1024;
const PDF_MAGIC = [0x25, 0x50, 0x44, 0x46, 0x2d]; // "%PDF-"
const BASE64_DIGITS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const BASE64 = /^[A-Za-z0-9+/]*={0,2}$/;

// The first six bytes of a base64 text (fewer when it is shorter), enough to see a PDF's mark.
const base64Head = (text) => {
  let bits = 0;
  let count = 0;
  const bytes = [];
  for (const ch of text.slice(0, 8)) {
    const digit = BASE64_DIGITS.indexOf(ch);
    if (digit < 0) break;
    bits = (bits << 6) | digit;
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes.push((bits >> count) & 0xff);
    }
  }
  return bytes;
};

const RECEIPT_MAILS_PER_MINUTE = 20;
// a send that has not recorded its outcome after this long was cut off (the server stopped meanwhile)
const EMAIL_CLAIM_STALE_MS = 10 * 60 * 1000;

// The receipt mail's first step, in one transaction: checks the request and takes its request id
// for this send, under the user's limit of mails per minute (so that a stolen sign-in cannot make
// the server a mail relay). Gives {done} when the mail of this request id went out already, {busy}
// while another request sends it, otherwise {send: {to, receiptNumber, pdf}}; `claim` names this
// request until it records the outcome (emailOutcome).
const emailClaim = (dao, user, id, body, claim, now) => {
  const mail = require(`${__hooks}/mail.js`);
  const record = weighingOf(dao, id);
  const requestId = body.request_id;
  if (typeof requestId !== "string" || !/^[a-z0-9]{24}$/.test(requestId)) fail("Die Anfragekennung ist ungültig.");
  const earlier = dao.findRecordsByExpr("weighing_emails", $dbx.hashExp({ request_id: requestId }))[0] || null;
  if (earlier) {
    if (earlier.getString("weighing_record") !== record.id) conflict("Diese Anfragekennung gehört zu einer anderen Wiegung.");
    if (earlier.getString("status") === "sent") return { done: true };
    if (earlier.getString("status") === "sending" && now - earlier.getInt("attempted_at") < EMAIL_CLAIM_STALE_MS) {
      return { busy: true };
    }
  }
  const receipt = objectOf(record, "receipt_snapshot");
  if (!receipt) fail("Für diese Wiegung gibt es noch keinen Wiegeschein.");
  if (body.receipt_number !== receipt.receipt_number) fail("Die Belegnummer passt nicht zum gespeicherten Wiegeschein.");
  const to = text(body.to);
  if (!mail.isAddress(to)) fail("Bitte genau eine gültige E-Mail-Adresse angeben.");
  const pdf = body.pdf;
  if (typeof pdf !== "string" || pdf.length % 4 !== 0 || !BASE64.test(pdf)) {
    fail("Der Anhang muss ein PDF als Base64-Text sein.");
  }
  const size = pdf.length / 4 * 3 - (pdf.endsWith("==") ? 2 : pdf.endsWith("=") ? 1 : 0);
  if (size > PDF_MAX_BYTES) throw new ApiError(413, "Der Wiegeschein ist größer als 5 MB.");
  const head = base64Head(pdf);
  if (head.length < PDF_MAGIC.length || PDF_MAGIC.some((b, i) => head[i] !== b)) fail("Der Anhang ist kein PDF.");

  dao.db().newQuery("DELETE FROM weighing_email_sends WHERE sent_at <= {:since}").bind({ since: now - 60 * 1000 }).execute();
  if (dao.findRecordsByExpr("weighing_email_sends", $dbx.hashExp({ user: user.id })).length >= RECEIPT_MAILS_PER_MINUTE) {
    throw new ApiError(429, `Höchstens ${RECEIPT_MAILS_PER_MINUTE} Wiegeschein-E-Mails pro Minute. Bitte gleich erneut versuchen.`);
  }
  dao.saveRecord(new Record(dao.findCollectionByNameOrId("weighing_email_sends"), { user: user.id, sent_at: now }));

  const row = earlier || new Record(dao.findCollectionByNameOrId("weighing_emails"));
  const values = {
    request_id: requestId, weighing_record: record.id, to, receipt_number: receipt.receipt_number,
    receipt_created_at: text(body.receipt_created_at), pdf_size: size, sent_by: user.id,
    status: "sending", claim, attempted_at: now, sent_at: 0, failure_status: 0, failure: "",
  };
  for (const [k, v] of Object.entries(values)) row.set(k, v);
  dao.saveRecord(row);
  return { send: { to, receiptNumber: receipt.receipt_number, pdf } };
};

// The receipt mail's last step: what became of the send of `claim` (refusal: {status, message}, or
// null when the mail server took the mail). A send whose request id was taken over meanwhile
// records nothing.
const emailOutcome = (dao, requestId, claim, refusal) => {
  const row = dao.findRecordsByExpr("weighing_emails", $dbx.hashExp({ request_id: requestId }))[0];
  if (!row || row.getString("claim") !== claim) return;
  row.set("status", refusal ? "failed" : "sent");
  row.set("sent_at", refusal ? 0 : Date.now());
  row.set("failure_status", refusal ? refusal.status : 0);
  row.set("failure", refusal ? refusal.message : "");
  dao.saveRecord(row);
};

// How a request that found the request id in another's hands answers: as that send ended (null
// for success), or, while it still runs, a refusal to try again shortly.
const emailSettled = (dao, requestId) => {
  const row = dao.findRecordsByExpr("weighing_emails", $dbx.hashExp({ request_id: requestId }))[0];
  const status = row ? row.getString("status") : "";
  if (status === "sent") return { settled: true, refusal: null };
  if (status === "failed") {
    return { settled: true, refusal: { status: row.getInt("failure_status"), message: row.getString("failure") } };
  }
  return { settled: false, refusal: { status: 503, message: "Der Wiegeschein wird gerade versendet. Bitte gleich erneut versuchen." } };
};

// An error of a route as the reply: ApiErrors keep status and message word for word.
const reply = (c, e) => {
  if (e && typeof e.code === "number" && e.code >= 400 && e.code < 600) {
    return c.json(e.code, { code: e.code, message: e.message, data: {} });
  }
  // a trigger's refusal (a weighing written meanwhile answers 409, as the revision check does)
  const rules = require(`${__hooks}/record_rules.js`);
  const refusal = rules.refusalOf(e && e.value) || rules.refusalOf(e);
  if (refusal) return c.json(refusal.status, { code: refusal.status, message: refusal.message, data: refusal.data });
  console.log("weighing route failed:", String(e));
  return c.json(400, { code: 400, message: "Die Wiegung konnte nicht gespeichert werden.", data: {} });
};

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
  MSG, readStatus, money, kilograms, finite, same, validateWeight, calculate, plateKey, normalizePlate,
  billingUnit, priceOf, customerTypeOf, availablePrices, effectivePrice, lineItem, quantityLine, jsonOf,
  objectOf, stockOf, syncStock, today, runAction, bill, emailClaim, emailOutcome, emailSettled, reply,
  // the PDF as base64 (four characters per three bytes) plus the other keys
  EMAIL_BODY_MAX: 4 * Math.ceil(PDF_MAX_BYTES / 3) + 64 * 1024,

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
};
