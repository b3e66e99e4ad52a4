// The calculation of a weighing and of its document line, as the server holds it (the program shows
// the same rules before it sends): weights, plates, units, the prices that apply, lines and totals.
// Load with require(`${__hooks}/weighing_calc.js`).

const { MSG, fail } = require(`${__hooks}/weighing_texts.js`);

const STATUSES = ["weighed_in", "completed", "invoiced", "cancelled"];
// unknown texts count as an open weighing, as the program reads them
const readStatus = (text) => (STATUSES.includes(text) ? text : "weighed_in");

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


module.exports = {
  readStatus, money, kilograms, finite, same, validateWeight, calculate, plateKey, normalizePlate,
  billingUnit, priceOf, customerTypeOf, availablePrices, effectivePrice, lineItem, quantityLine, totalsOf,
  // the office's day, whatever the server machine's zone
  today: () => require(`${__hooks}/office_clock.js`).officeToday(),
};
