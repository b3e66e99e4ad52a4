// Reading what a request sends: the JSON body of a custom route, the batch's multipart form, and the
// address it came from. Load with require(`${__hooks}/requests.js`).

// A JSON text that must hold an object; an empty text reads as {}.
const parseObject = (text) => {
  if (text.trim() === "") return {};
  let data;
  try {
    data = JSON.parse(text);
  } catch (_) {
    throw new BadRequestError("Die Anfrage ist kein gültiges JSON.");
  }
  if (data === null || typeof data !== "object" || Array.isArray(data)) {
    throw new BadRequestError("Die Anfrage muss ein JSON-Objekt sein.");
  }
  return data;
};

// The file parts "requests.<i>.<field>" of a batch's form, by request and field (null for JSON).
const batchFiles = (c) => {
  const form = c.request().multipartForm;
  if (!form) return null;
  const files = {};
  for (const key of Object.keys(form.file || {})) {
    const m = key.match(/^requests\.(\d+)\.(.+)$/);
    if (!m) throw new BadRequestError(`Unbekannter Teil „${key}“ im Stapel.`);
    files[m[1]] = files[m[1]] || {};
    files[m[1]][m[2]] = form.file[key];
  }
  return files;
};

module.exports = {
  parseObject,
  batchFiles,
  BATCH_MAX_REQUESTS: 50,

  // The address a request came from: the connection's peer, or behind a proxy on this machine the
  // address the proxy added last to X-Forwarded-For (the earlier entries are the client's own word).
  // Every line of the header counts, in order: a proxy may add a line of its own after the client's.
  peerAddress: (c) => {
    const remote = String(c.request().remoteAddr || "");
    const host = remote.replace(/:\d+$/, "").replace(/^\[|\]$/g, "");
    const loopback = host === "::1" || host.startsWith("127.");
    const lines = c.request().header.values("X-Forwarded-For") || [];
    const forwarded = Array.from(lines, String).join(",").split(",")
      .map((s) => s.trim()).filter(Boolean);
    return loopback && forwarded.length > 0 ? forwarded[forwarded.length - 1] : host;
  },

  // Reads the JSON object a custom route is sent, at most `limit` bytes whatever the framing (see
  // body_budget.readText), its values charged to `held` (a share of the body budget) before it is
  // decoded. The object then stands in $apis.requestInfo(c).data, where the handlers read it; an
  // empty body reads as {}.
  readBody: (c, limit, tooLarge, held) => {
    const budget = require(`${__hooks}/body_budget.js`);
    const text = budget.readText(c, limit, tooLarge);
    budget.chargeValues(held, text);
    $apis.requestInfo(c).data = parseObject(text);
  },

  isMultipart: (c) => String(c.request().header.get("Content-Type") || "").toLowerCase()
    .startsWith("multipart/form-data"),

  // The batch's multipart form, read before its route (its byte limit already applies to the
  // request's body): the JSON of "@jsonPayload", its values charged to `held`, goes where the JSON
  // body would stand. Files past 1 MB wait on disk, not in memory.
  readBatchForm: (c, held) => {
    const request = c.request();
    try {
      request.parseMultipartForm(1024 * 1024);
    } catch (e) {
      if (String(e).includes("too large")) throw new ApiError(413, "Die Anfrage ist zu groß.");
      throw new BadRequestError(require(`${__hooks}/body_budget.js`).UNREADABLE);
    }
    const form = request.multipartForm;
    const payload = form && form.value["@jsonPayload"] ? form.value["@jsonPayload"] : [];
    if (payload.length !== 1) throw new BadRequestError("Der Stapel braucht das Feld „@jsonPayload“.");
    require(`${__hooks}/body_budget.js`).chargeValues(held, payload[0]);
    $apis.requestInfo(c).data = parseObject(payload[0]);
    batchFiles(c);
  },
};
