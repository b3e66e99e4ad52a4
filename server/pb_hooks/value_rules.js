// The value rules of the office forms, held by the server as well: what every field of a kind may
// hold, and the field lists of a collection's entry in the registry (rules.js). Only written values
// are judged, so a record holding an old out-of-range value stays editable. Load with
// require(`${__hooks}/value_rules.js`).

const { refuse } = require(`${__hooks}/refusals.js`);

const WEIGHT_MAX_TONNES = 1000000; // 1,000,000,000 kg; weights are stored in tonnes

// A sent date that is not blank (an unreadable one is stored as "").
const sentDate = (data, key) => {
  if (data === null || typeof data !== "object" || !Object.prototype.hasOwnProperty.call(data, key)) return false;
  const sent = data[key];
  return !(sent === null || sent === undefined || (typeof sent === "string" && sent.trim() === ""));
};

// Every field by its type: texts by their length, json fields by their size (hook code saves
// without the record API's field checks), dates sent that could not be read.
const checkFieldTypes = (record, written, data) => {
  const texts = require(`${__hooks}/texts.js`);
  for (const field of record.collection().schema.fields()) {
    const key = field.name;
    if (field.type === "text" && written(key)) {
      const max = texts.textMax(key);
      if (texts.longerThan(record.getString(key), max)) {
        refuse(key, "validation_text_too_long", `Der Text in „${key}“ ist zu lang (höchstens ${max} Zeichen).`);
      }
    }
    if (field.type === "json" && written(key) && texts.utf8Exceeds(record.getString(key), field.options.maxSize)) {
      const mb = String(Math.round(field.options.maxSize / (1024 * 1024) * 10) / 10).replace(".", ",");
      refuse(key, "validation_json_size_limit", `„${key}“ ist zu groß (höchstens ${mb} MB).`);
    }
    if (field.type === "date" && sentDate(data, key) && record.getDateTime(key).isZero()) {
      refuse(key, "validation_invalid_date", `„${key}“ ist kein lesbares Datum.`);
    }
  }
};

// The field lists of the collection's entry: one of the given texts, a position on the globe,
// amounts that are not negative, VAT rates in percent, weights in tonnes (0 is the unset weight: an
// open weighing has no second weight yet).
const checkFieldLists = (entry, record, written) => {
  for (const [key, rule] of Object.entries(entry.oneOf || {})) {
    if (written(key) && !rule.values.includes(record.getString(key))) refuse(key, rule.code, rule.message);
  }
  if (entry.positioned) {
    const latitude = record.getFloat("latitude");
    if (written("latitude") && !(latitude >= -90 && latitude <= 90)) {
      refuse("latitude", "validation_latitude", "Der Breitengrad muss zwischen -90 und 90 liegen.");
    }
    const longitude = record.getFloat("longitude");
    if (written("longitude") && !(longitude >= -180 && longitude <= 180)) {
      refuse("longitude", "validation_longitude", "Der Längengrad muss zwischen -180 und 180 liegen.");
    }
  }
  for (const key of entry.notNegative || []) {
    if (written(key) && record.getFloat(key) < 0) {
      refuse(key, "validation_negative", `„${key}“ darf nicht negativ sein.`);
    }
  }
  for (const key of entry.taxRates || []) {
    const rate = record.getFloat(key);
    if (written(key) && !(rate >= 0 && rate <= 100)) {
      refuse(key, "validation_tax_rate", `„${key}“: Der Steuersatz muss zwischen 0 und 100 % liegen.`);
    }
  }
  for (const key of entry.weights || []) {
    const weight = record.getFloat(key);
    if (written(key) && (weight < 0 || weight > WEIGHT_MAX_TONNES)) {
      refuse(key, "validation_weight",
        `„${key}“: Ein Gewicht muss größer als 0 und höchstens 1.000.000 t (1.000.000.000 kg) sein.`);
    }
  }
};

module.exports = {
  // record: the values as they will be stored; written(key): whether the write changes the field;
  // data: the body as sent (null for saves made by hook code)
  check: (entry, record, written, data) => {
    checkFieldTypes(record, written, data);
    checkFieldLists(entry, record, written);
    require(`${__hooks}/json_shapes.js`).check(entry.shapes, record, written);
  },
};
