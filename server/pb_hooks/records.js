// Small readers of records and request values shared by the rules and routes. Load with
// require(`${__hooks}/records.js`).

const ID = /^[a-z0-9]{15}$/;

// A json field's value, or null when unset or unreadable.
const jsonOf = (record, field) => {
  const text = record.getString(field);
  if (text === "" || text === "null") return null;
  try {
    return JSON.parse(text);
  } catch (_) {
    return null;
  }
};

// A json field's value when it is an object, else null.
const objectOf = (record, field) => {
  const value = jsonOf(record, field);
  return value !== null && typeof value === "object" && !Array.isArray(value) ? value : null;
};

module.exports = {
  ID,
  jsonOf,
  objectOf,

  // a sent text without the blanks around it; anything else is ""
  trimmed: (v) => (typeof v === "string" ? v.trim() : ""),

  has: (object, key) => object !== null && typeof object === "object" &&
    Object.prototype.hasOwnProperty.call(object, key),

  // The record of the collection with this id, or null (also for a text that is no record id).
  find: (dao, collection, id) => {
    if (typeof id !== "string" || !ID.test(id)) return null;
    try {
      return dao.findRecordById(collection, id);
    } catch (_) {
      return null;
    }
  },

  // Whether an offer record is a weighing receipt: only a JSON object in weighing_checkout makes one,
  // as the client reads it.
  isWeighingReceipt: (record) => objectOf(record, "weighing_checkout") !== null,
};
