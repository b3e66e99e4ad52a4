// The shapes of the json fields the office program reads, held for every writer (the server's
// administrator included): a written value the program could not read is refused, by the rules of
// the program's own reader, so that one record cannot break a list or a page for everyone. What
// the program reads as none (a field it skips) passes. A collection's entry in the registry
// (rules.js) names its fields under `shapes`, each with its reader below. Load with
// require(`${__hooks}/json_shapes.js`).

const { refuse } = require(`${__hooks}/refusals.js`);

const has = (object, key) => Object.prototype.hasOwnProperty.call(object, key);
const isObject = (v) => v !== null && typeof v === "object" && !Array.isArray(v);
const absent = (object, key) => !has(object, key) || object[key] === null;

// A problem found: thrown by the readers below, turned into the field's refusal by check.
const unreadable = (text) => {
  const problem = new Error(text);
  problem.unreadable = text;
  throw problem;
};

const realDay = (y, m, d) => {
  const date = new Date(Date.UTC(y, m - 1, d));
  return date.getUTCFullYear() === y && date.getUTCMonth() === m - 1 && date.getUTCDate() === d;
};

// A point in time as the program parses it: ISO 8601, a blank allowed in place of the "T".
const ISO = /^(\d{4})-(\d{2})-(\d{2})(?:[Tt ](\d{2}):(\d{2})(?::(\d{2})(?:[.,]\d+)?)?(?:[Zz]|[+-](\d{2})(?::?(\d{2}))?)?)?$/;
const isIsoTime = (text) => {
  const m = ISO.exec(text);
  if (!m || !realDay(Number(m[1]), Number(m[2]), Number(m[3]))) return false;
  const [hour, minute, second, offsetHour, offsetMinute] = [4, 5, 6, 7, 8].map((i) => Number(m[i] || 0));
  return hour < 24 && minute < 60 && second < 60 && offsetHour < 24 && offsetMinute < 60;
};

// A key of an object read as the given kind; `where` names the object ("Position 2: ").
const KINDS = {
  text: { what: "ein Text", fits: (v) => typeof v === "string" },
  number: { what: "eine Zahl", fits: (v) => typeof v === "number" },
  time: { what: "ein Zeitpunkt (ISO 8601)", fits: (v) => typeof v === "string" && isIsoTime(v) },
  list: { what: "eine Liste", fits: (v) => Array.isArray(v) },
};
const need = (object, key, kind, where) => {
  if (!has(object, key)) unreadable(`${where}„${key}“ fehlt.`);
  if (!KINDS[kind].fits(object[key])) unreadable(`${where}„${key}“ muss ${KINDS[kind].what} sein.`);
  return object[key];
};
const mayHave = (object, key, kind, where) => {
  if (!absent(object, key) && !KINDS[kind].fits(object[key])) {
    unreadable(`${where}„${key}“ muss ${KINDS[kind].what} oder null sein.`);
  }
};
// `label` names the object ("Position 2"); none for the field's own value
const objectAt = (value, label) => {
  if (!isObject(value)) unreadable(label ? `${label} ist kein Objekt.` : "Der Wert ist kein Objekt.");
  return value;
};
const whereOf = (label) => (label ? `${label}: ` : "");
// A mode of the receipt (how it was measured, how paid): only a text names one.
const plain = (object, key) => (typeof object[key] === "string" ? object[key] : "");

// One line of a document (offers' lines, a weighing's price), key by key in the reader's order.
const line = (value, label) => {
  const l = objectAt(value, label);
  const where = whereOf(label);
  need(l, "name", "text", where);
  mayHave(l, "description", "text", where);
  need(l, "quantity", "number", where);
  need(l, "unitName", "text", where);
  need(l, "unitPriceNet", "number", where);
  mayHave(l, "taxRate", "number", where);
};
const lines = (list, prefix) => list.forEach((l, i) => line(l, `${prefix}Position ${i + 1}`));

// A receipt as it is printed: its time, its weighings and, paid in cash, what was given.
const printedReceipt = (receipt) => {
  need(receipt, "created_at", "time", "");
  need(receipt, "records", "list", "").forEach((value, i) => {
    const label = `Wiegung ${i + 1} (records)`;
    const r = objectAt(value, label);
    const where = whereOf(label);
    if (plain(r, "measurement_mode") === "quantity") {
      need(r, "quantity", "number", where);
    } else {
      need(r, "weight_in", "number", where);
      need(r, "weight_in_time", "time", where);
      need(r, "weight_out", "number", where);
      need(r, "weight_out_time", "time", where);
      need(r, "net_weight", "number", where);
    }
  });
  if (plain(receipt, "payment_method") === "cash") {
    need(receipt, "cash_received", "number", "");
    need(receipt, "change", "number", "");
  }
};

const offers = () => require(`${__hooks}/offer_builder_lib.js`);
// The offer builder's readers refuse with texts of their own (an ApiError); here they name the field.
const byBuilder = (read) => {
  try {
    read();
  } catch (e) {
    if (!e || typeof e.code !== "number" || typeof e.message !== "string") throw e;
    unreadable(/[.!?]$/.test(e.message) ? e.message : `${e.message}.`);
  }
};

// The readers by name, each given the stored value (null when unset).
const READERS = {
  // an offer's lines: a list, or a text holding one; anything else reads as no lines
  lineItems: (value) => {
    let list = value;
    if (typeof value === "string" && value !== "") {
      try {
        list = JSON.parse(value);
      } catch (_) {
        unreadable("Der Text ist kein gültiges JSON.");
      }
      if (!Array.isArray(list)) unreadable("Der Text enthält keine Liste von Positionen.");
    }
    if (Array.isArray(list)) lines(list, "");
  },
  // a weighing's price line; a snapshot without quantity (older records) is no line
  priceLine: (value) => {
    if (isObject(value) && has(value, "quantity")) line(value, "");
  },
  // the receipt a weighing keeps: the delivery note made from it, and its print
  receipt: (value) => {
    if (!isObject(value)) return;
    mayHave(value, "client_id", "text", "");
    need(value, "created_at", "time", "");
    need(value, "total_net", "number", "");
    need(value, "total_gross", "number", "");
    lines(need(value, "line_items", "list", ""), "line_items, ");
    printedReceipt(value);
  },
  // an offer made from weighings: only an object is one (the registry refuses anything else)
  checkout: (value) => {
    if (isObject(value)) printedReceipt(value);
  },
  // the builder's document of an offer: none when it is no object or an empty one
  offerDocument: (value) => {
    if (isObject(value) && Object.keys(value).length > 0) byBuilder(() => offers().readDocument(value));
  },
  // a template's document is put into offers as it stands: only a readable one can be; an empty
  // one (a template saved before it has content) is none, as for an offer,
  // one, and a later program's document (a higher version) is shown as such by the catalogue
  template: (value) => {
    if (isObject(value) && (Object.keys(value).length === 0 || (typeof value.version === "number" && value.version > 1))) return;
    byBuilder(() => offers().readDocument(value));
  },
  // an offer's costings by row: none when it is no object
  costings: (value) => {
    if (isObject(value)) byBuilder(() => offers().readCostings(value));
  },
};

const storedValue = (record, key) => {
  const text = record.getString(key);
  return text === "" || text === "null" ? null : JSON.parse(text);
};

module.exports = {
  READERS,

  // Refuses a written field of `shapes` ({field: reader name}) that its reader cannot read.
  check: (shapes, record, written) => {
    for (const [key, reader] of Object.entries(shapes || {})) {
      if (!written(key)) continue;
      try {
        READERS[reader](storedValue(record, key));
      } catch (e) {
        if (!e || typeof e.unreadable !== "string") throw e;
        refuse(key, "validation_json_shape", `„${key}“ kann so nicht gelesen werden: ${e.unreadable}`);
      }
    }
  },
};
