// The memory the request bodies in flight may take together, and how a body is read within it.
// Bodies are capped one by one (body_limits.pb.js), but many at once add up, and a body costs far
// more once decoded than it weighs: a text several times over, an array of small numbers some fifty
// times, and the record API decodes its body three times over and copies every json field again.
// So:
//   - every request with a body holds a share of one budget while it runs: its declared length (the
//     route's whole limit when it declares none) times what decoding costs on its route, plus a
//     charge for every value it holds; when the budget cannot hold it the answer is 503 and nothing
//     of it is read. A share is never more than the whole budget, so a lone large body still runs;
//   - a JSON body is read as text first and refused (400) before it is decoded when it holds more
//     values than any record or action of the program does.
// The budget lives in the server's shared store, which every script runtime sees: it is counted in
// slots, one store entry each, taken with the store's own "set unless full", so parallel requests
// on several runtimes can never take more than the budget holds.

const MB = 1024 * 1024;
const SLOT = 64 * 1024;
// a server setting (environment): BODY_BUDGET_MB, 256 unless set
const BUDGET_BYTES = (() => {
  const mb = Number($os.getenv("BODY_BUDGET_MB"));
  return (Number.isFinite(mb) && mb > 0 ? mb : 256) * MB;
})();
// entries the server itself keeps in the store beside the slots (it keeps two at start)
const STORE_HEADROOM = 32;
// what decoding a body's bytes costs, by who reads it (measured: a 16 MB text took the record API
// some 300 MB, a hook route some 90 MB)
const COST = { hook: 6, record: 16, server: 4 };
// what a decoded value costs beyond its text, charged to the budget per value
const VALUE_COST = 256;
// the most values (array entries, object members) a body may hold: an offer of several thousand rows
// and its costings hold a tenth of it
const MAX_VALUES = 100000;

const BUSY = "Der Server ist ausgelastet. Bitte gleich erneut versuchen.";
const TOO_MANY = "Die Anfrage enthält zu viele Werte (höchstens 100.000).";
const UNREADABLE = "Die Anfrage konnte nicht gelesen werden.";

const slotsFor = (bytes) => Math.max(1, Math.ceil(bytes / SLOT));

// A share of the budget: take(bytes) adds to it (false when the budget cannot hold that much),
// admit(bytes) the same with a few more tries, release() gives all of it back.
const share = () => {
  const store = $app.store();
  const prefix = `body-budget:${$security.randomString(16)}:`;
  let held = 0;
  const limit = Math.ceil(BUDGET_BYTES / SLOT) + STORE_HEADROOM;
  const self = {
    take: (bytes) => {
      const wanted = Math.min(slotsFor(bytes), Math.ceil(BUDGET_BYTES / SLOT) - held);
      if (wanted <= 0) return true;
      for (let i = 0; i < wanted; i++) {
        if (!store.setIfLessThanLimit(prefix + (held + i), true, limit)) {
          for (let j = 0; j < i; j++) store.remove(prefix + (held + j));
          return false;
        }
      }
      held += wanted;
      return true;
    },
    // take(), tried again a few times after a short random pause: large requests that arrive together
    // each take part of what is free, and would otherwise all give up
    admit: (bytes) => {
      for (let attempt = 0; attempt < 5; attempt++) {
        if (attempt > 0) sleep(10 + Math.floor(Math.random() * 50));
        if (self.take(bytes)) return true;
      }
      return false;
    },
    release: () => {
      for (let i = 0; i < held; i++) store.remove(prefix + i);
      held = 0;
    },
  };
  return self;
};

// Values in a JSON text, counted from above without decoding it: every "," "[" "{" (inside texts
// too, which only counts more). Stops once past the maximum.
const valuesIn = (text) => {
  let n = 0;
  for (const mark of [",", "[", "{"]) {
    for (let at = text.indexOf(mark); at >= 0 && n <= MAX_VALUES; at = text.indexOf(mark, at + 1)) n++;
    if (n > MAX_VALUES) break;
  }
  return n;
};

const errorReply = (c, e, fallback) => {
  const status = e && typeof e.code === "number" ? e.code : 400;
  return c.json(status, { code: status, message: (e && e.message) || fallback, data: {} });
};

module.exports = {
  COST,
  BUSY,
  TOO_MANY,
  UNREADABLE,
  MAX_VALUES,
  share,
  valuesIn,
  errorReply,

  // Charges the values of a text to the share and refuses a text that holds too many.
  chargeValues: (held, text) => {
    const values = valuesIn(text);
    if (values > MAX_VALUES) throw new BadRequestError(TOO_MANY);
    if (!held.take(values * VALUE_COST)) throw new ApiError(503, BUSY);
  },

  // The body as text, at most `limit` bytes whatever the framing (a chunked body declares no
  // length): the server's own limited reader counts the bytes and fails one byte past the limit,
  // which answers 413 with `tooLarge`.
  readText: (c, limit, tooLarge) => {
    let text = "";
    try {
      $apis.bodyLimit(limit)((limited) => {
        text = readerToString(limited.request().body, limit + 1);
      })(c);
    } catch (e) {
      if (e && e.value && e.value.code === 413) throw new ApiError(413, tooLarge);
      throw new BadRequestError(UNREADABLE);
    }
    return text;
  },

  // What the record API may be sent for a record of the collection: what its fields can hold as
  // JSON (a text's characters escaped at worst, a json field its size, files their sizes when sent
  // as a form), never more than `cap`.
  recordLimit: (collection, multipart, cap) => {
    const texts = require(`${__hooks}/texts.js`);
    let bytes = 64 * 1024;
    for (const field of collection.schema.fields()) {
      const o = field.options || {};
      if (field.type === "text") bytes += 12 * texts.textMax(field.name) + 64;
      else if (field.type === "json") bytes += Math.ceil(o.maxSize * 1.1) + 64;
      else if (field.type === "file") bytes += multipart ? (o.maxSize || 5 * MB) * Math.max(1, o.maxSelect || 1) : 1024;
      else if (field.type === "relation" && o.maxSelect !== 1) bytes += 64 * 1024;
      else bytes += 1024;
    }
    return Math.min(bytes, cap);
  },

  // Replaces the request's body by `text`, for the server's own handler to read after us.
  resupply: (c, text) => {
    c.request().body = $filesystem.fileFromBytes(text, "body").reader.open();
  },
};
