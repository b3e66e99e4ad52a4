// The memory the request bodies in flight may take together, and how a body is read within it.
// Bodies are capped one by one (body_limits.pb.js), but many at once add up, and a body costs far
// more once decoded than it weighs: a text several times over, an array of small numbers some fifty
// times, and the record API decodes its body three times over and copies every json field again.
// So:
//   - every request with a body holds a share of one budget while it runs: the bytes that have
//     arrived (and the piece on its way) times what decoding costs on its route, plus a charge for
//     every value it holds; when the budget cannot hold more the answer is 503 and the rest is not
//     read. A body that declares no length (chunked) is charged its route's whole limit at once;
//   - one address holds at most half the budget, so that callers elsewhere always find room; a
//     single body is never charged past that half, so a lone large body still runs;
//   - a body must keep arriving: from its start it has BODY_TIMEOUT_SECONDS (10) plus a second for
//     every BODY_MIN_KB_PER_SECOND (32) KB, else the answer is 408 and the connection closes. The
//     server's own limit for the headers (30 s) and for a whole request (10 minutes) are not ours to
//     change: the proxy in front sets shorter ones (docs/server.md);
//   - a JSON body's values are counted as its pieces arrive, and the body is refused (400) once it
//     holds more than any record or action of the program does, before the rest is read or
//     anything decoded (counted at the end, a flood of such bodies would all be read whole first).
// The budget lives in the server's shared store, which every script runtime sees: it is counted in
// slots, one store entry each, taken with the store's own "set unless full", so parallel requests
// on several runtimes can never take more than the budget holds. An address's slots are the entries
// of its own numbered range; two requests that claim the same number at the same instant both count
// it once, so its half is a cap with that much slack, while the budget as a whole stays exact.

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

// how long a body may take: a grace from its start, then at least a minimum rate (server settings,
// environment)
const setting = (name, fallback) => {
  const value = Number($os.getenv(name));
  return Number.isFinite(value) && value > 0 ? value : fallback;
};
const GRACE_MS = setting("BODY_TIMEOUT_SECONDS", 10) * 1000;
const MIN_BYTES_PER_MS = setting("BODY_MIN_KB_PER_SECOND", 32) * 1024 / 1000;
// what one read takes from the connection at most
const PIECE = 64 * 1024;
// the server's own limit for reading a whole request, which applies again once the body is in
const SERVER_READ_MS = 10 * 60 * 1000;

const BUSY = "Der Server ist ausgelastet. Bitte gleich erneut versuchen.";
const SLOW = "Die Anfrage kam zu langsam beim Server an. Bitte erneut versuchen.";
const TOO_MANY = "Die Anfrage enthält zu viele Werte (höchstens 100.000).";
const UNREADABLE = "Die Anfrage konnte nicht gelesen werden.";
const NO_BODY = "Diese Anfrage darf keinen Inhalt mitschicken.";

const slotsFor = (bytes) => Math.max(1, Math.ceil(bytes / SLOT));

// A share of the budget for a request from `address`: take(bytes) adds to it (false when the budget
// or the address's half cannot hold that much), admit(bytes) the same with a few more tries,
// release() gives all of it back.
const share = (address) => {
  const store = $app.store();
  const owner = $security.randomString(16);
  const range = `body-budget:${address}:`;
  const total = Math.ceil(BUDGET_BYTES / SLOT);
  const half = Math.max(1, Math.ceil(total / 2));
  const limit = total + STORE_HEADROOM;
  const keys = [];
  let charged = 0;
  let hint = Math.floor(Math.random() * half);
  // one more slot of the address's range; false when the range or the budget is full
  const claim = () => {
    for (let tried = 0; tried < half; tried++) {
      const key = range + ((hint + tried) % half);
      if (store.has(key)) continue;
      if (!store.setIfLessThanLimit(key, owner, limit)) return false;
      hint = (hint + tried + 1) % half;
      keys.push(key);
      return true;
    }
    return false;
  };
  const self = {
    take: (bytes) => {
      const target = charged + bytes;
      const wanted = Math.min(slotsFor(target), half);
      while (keys.length < wanted) {
        if (!claim()) return false;
      }
      charged = target;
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
      for (const key of keys) {
        if (store.get(key) === owner) store.remove(key);
      }
      keys.length = 0;
      charged = 0;
    },
  };
  return self;
};

// The connection's read deadline at `at` (ms since the epoch). A response writer that cannot set
// one leaves the server's own limits.
const readDeadline = (c, at) => {
  try {
    c.response().writer.setReadDeadline(new DateTime().time().add(Math.max(0, Math.round(at - Date.now())) * 1e6));
  } catch (_) {
    // not a connection of this server's own (a test recorder): nothing to bound
  }
};

const slowReply = (e) => /i\/o timeout|deadline exceeded/i.test(String(e && e.message ? e.message : e));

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

// The text of a body's bytes (UTF-8).
const textOfBytes = (bytes) => (bytes.byteLength === 0 ? ""
  : readerToString($filesystem.fileFromBytes(bytes, "body").reader.open(), bytes.byteLength + 1));

// A refusal while the body may not be all in. The connection closes after it: the server would
// otherwise read what is left of a body up to 256 KB before it answers, as slowly as it comes.
const refuse = (c, status, message) => {
  c.response().header().set("Connection", "close");
  return c.json(status, { code: status, message, data: {} });
};

const errorReply = (c, e, fallback) => {
  const status = e && typeof e.code === "number" ? e.code : 400;
  return refuse(c, status, (e && e.message) || fallback);
};

module.exports = {
  COST,
  BUSY,
  SLOW,
  NO_BODY,
  TOO_MANY,
  UNREADABLE,
  MAX_VALUES,
  share,
  valuesIn,
  refuse,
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
      if (slowReply(e)) throw new ApiError(408, SLOW);
      throw new BadRequestError(UNREADABLE);
    }
    return text;
  },

  // A body of a declared length, read as it arrives: its bytes (an ArrayBuffer), each piece charged
  // to `held` at `cost` times its size before it is read, within the time the body may take (408
  // past it). With `json` its values are counted and charged piece by piece too (see above). null for a body that declares no length: that one is charged the whole `limit` at
  // once and read by the caller within the time the limit may take.
  receive: (c, limit, tooLarge, held, cost, json) => {
    const declared = c.request().contentLength;
    const started = Date.now();
    if (declared > limit) throw new ApiError(413, tooLarge);
    if (declared < 0) {
      if (!held.admit(cost * limit)) throw new ApiError(503, BUSY);
      readDeadline(c, started + GRACE_MS + limit / MIN_BYTES_PER_MS);
      return null;
    }
    const body = c.request().body;
    const pieces = [];
    let got = 0;
    let charged = 0; // bytes charged so far: what arrived and the piece on its way
    let values = 0;
    while (got < declared) {
      const size = Math.min(PIECE, declared - got);
      if (got + size > charged) {
        if (!held.admit(cost * (got + size - charged))) throw new ApiError(503, BUSY);
        charged = got + size;
      }
      readDeadline(c, started + GRACE_MS + got / MIN_BYTES_PER_MS);
      const piece = new ArrayBuffer(size);
      let n = 0;
      try {
        n = body.read(piece);
      } catch (e) {
        // the body's last read ends it: it filled exactly what was left
        if (/^(GoError: )?EOF$/.test(String(e && e.message ? e.message : e)) && size === declared - got) n = size;
        else if (slowReply(e)) throw new ApiError(408, SLOW);
        else throw new BadRequestError(UNREADABLE);
      }
      if (n > 0) {
        const kept = n === size ? piece : piece.slice(0, n);
        pieces.push(kept);
        if (json) {
          // counted as it arrives: a body of too many values ends here, before the rest is read
          const more = valuesIn(textOfBytes(kept));
          values += more;
          if (values > MAX_VALUES) throw new BadRequestError(TOO_MANY);
          if (!held.take(more * VALUE_COST)) throw new ApiError(503, BUSY);
        }
      }
      got += n;
    }
    readDeadline(c, Date.now() + SERVER_READ_MS);
    if (pieces.length === 1) return pieces[0];
    const all = new Uint8Array(got);
    let at = 0;
    for (const piece of pieces) {
      all.set(new Uint8Array(piece), at);
      at += piece.byteLength;
    }
    return all.buffer;
  },

  textOf: textOfBytes,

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

  // Replaces the request's body by `text` (or bytes), for the server's own handler to read after us.
  resupply: (c, text) => {
    c.request().body = $filesystem.fileFromBytes(text, "body").reader.open();
  },
};
