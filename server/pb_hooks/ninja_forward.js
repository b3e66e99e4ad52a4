// The invoicing routes forwarded to the firm's own invoicing service (Invoice Ninja, API v5),
// named by INVOICE_NINJA_URL and INVOICE_NINJA_TOKEN in the server's environment. Bodies are
// checked as the stand-in checks them (ninja_lib.js), then sent with the firm's token; the token
// stays on this server: it is never logged, answered or put into an error text.
//
// The service knows no idempotency keys. A create with a key is written down in ninja_ledger
// before it goes out (state "sending"), and the service's document after it came back ("done"):
// the same create again answers that document. A create whose answer never came ("unknown") may
// have been made all the same; it carries a mark of its key in custom_value4, so the next attempt
// first asks the service for a document with that mark and only creates one when there is none.
// Each ledger write is a short transaction of its own; none is open while the service is asked.
// Load with require(`${__hooks}/ninja_forward.js`).

const ninja = require(`${__hooks}/ninja_lib.js`);

// The program waits 30 s for an answer (and 10 s to connect, which this server always does at
// once). $http.send has one limit in whole seconds for connecting and answering together, so all
// calls of one request share 27 s: the program always hears from us before it gives up.
const LIMIT_SECONDS = 27;
// A "sending" entry older than this belongs to an attempt that ended without writing its outcome
// (the server stopped); its request has long been over.
const STALE_MS = 3 * LIMIT_SECONDS * 1000;
const MESSAGE_MAX = 400;

const MSG = {
  misconfigured: "Der Rechnungsdienst ist auf dem Server falsch eingerichtet. Bitte die Einstellungen INVOICE_NINJA_URL und INVOICE_NINJA_TOKEN prüfen.",
  token: "Der Rechnungsdienst hat den Zugangsschlüssel des Servers abgelehnt (HTTP %s). Bitte den API-Token in INVOICE_NINJA_TOKEN prüfen.",
  invalid: "Der Rechnungsdienst hat die Angaben abgelehnt",
  timeout: "Der Rechnungsdienst hat nicht innerhalb von %s Sekunden geantwortet. Bitte später erneut versuchen.",
  unreachable: "Der Rechnungsdienst ist nicht erreichbar. Bitte später erneut versuchen.",
  cut: "Die Verbindung zum Rechnungsdienst ist abgebrochen. Bitte erneut versuchen.",
  redirect: "Der Rechnungsdienst leitet auf eine andere Adresse weiter (%s). INVOICE_NINJA_URL muss die endgültige Adresse des Dienstes sein; an die andere Adresse wurde nichts gesendet.",
  busy: "Der Rechnungsdienst nimmt gerade keine Anfragen an (zu viele Anfragen). Bitte später erneut versuchen.",
  failed: "Der Rechnungsdienst hat die Anfrage nicht ausgeführt (HTTP %s)",
  reply: "Die Antwort des Rechnungsdienstes ist unlesbar.",
  replyId: "Die Antwort des Rechnungsdienstes enthält keine ID.",
  pdf: "Der Rechnungsdienst hat kein PDF geliefert.",
  inFlight: "Dieser Beleg wird gerade an den Rechnungsdienst übertragen. Bitte gleich noch einmal versuchen.",
};

// A failure toward the service. certain: the service surely made nothing (it refused).
class ServiceFailure {
  constructor(code, message, certain) {
    this.code = code;
    this.message = message;
    this.certain = certain;
  }
}

const LOOPBACK = /^(localhost|127(\.\d{1,3}){3}|\[::1\])$/i;
const URL_FORM = /^(https?):\/\/([^/?#@\s]+)(\/[^?#\s]*)?$/i;
const TOKEN_FORM = /^[\x21-\x7e]+$/;

// Which service answers the routes: {mode: "stand-in"} without INVOICE_NINJA_URL, {mode:
// "forwarding", base, token, limit} when both settings are sound, else {mode: "misconfigured",
// problem}. Plain http only ever to a service on this machine.
const settings = () => {
  const url = String($os.getenv("INVOICE_NINJA_URL") || "").trim();
  if (url === "") return { mode: "stand-in" };
  const token = String($os.getenv("INVOICE_NINJA_TOKEN") || "").trim();
  const form = URL_FORM.exec(url);
  if (!form) return { mode: "misconfigured", problem: "INVOICE_NINJA_URL ist keine Adresse der Form https://host[:port][/pfad]" };
  const host = form[2].replace(/:\d+$/, "");
  if (form[1].toLowerCase() !== "https" && !LOOPBACK.test(host)) {
    return { mode: "misconfigured", problem: "INVOICE_NINJA_URL muss mit https:// beginnen" };
  }
  if (token === "") return { mode: "misconfigured", problem: "INVOICE_NINJA_TOKEN fehlt" };
  if (!TOKEN_FORM.test(token)) return { mode: "misconfigured", problem: "INVOICE_NINJA_TOKEN enthält unzulässige Zeichen" };
  // a shorter limit for tests; never a longer one
  const asked = parseInt(String($os.getenv("INVOICE_NINJA_TIMEOUT_SECONDS") || ""), 10);
  const limit = asked >= 1 && asked < LIMIT_SECONDS ? asked : LIMIT_SECONDS;
  return { mode: "forwarding", base: `${form[1].toLowerCase()}://${form[2]}${(form[3] || "").replace(/\/+$/, "")}`, token, limit };
};

// The address for the server's own output: scheme, host and port only.
const shownAddress = (config) => (config.base || "").replace(/^(https?:\/\/[^/]+).*$/, "$1");

const forwarding = () => {
  const config = settings();
  if (config.mode !== "forwarding") throw new ServiceFailure(503, MSG.misconfigured, true);
  return config;
};

// A text of the service or of the network, safe to show: the token never, no control characters.
const clean = (config, text) => {
  let out = String(text === undefined || text === null ? "" : text);
  if (config.token) out = out.split(config.token).join("***");
  // eslint-disable-next-line no-control-regex -- the controls are what it removes
  out = out.replace(/[\x00-\x1f\x7f]+/g, " ").trim();
  return out.length > MESSAGE_MAX ? `${out.slice(0, MESSAGE_MAX)} …` : out;
};

const parsed = (res) => {
  try {
    return JSON.parse(res.raw);
  } catch (_) {
    return undefined;
  }
};

// What the service said about a refusal: its message and the field messages of a validation.
const said = (config, res) => {
  const body = parsed(res);
  if (!ninja.isObject(body)) return "";
  const parts = [];
  if (typeof body.message === "string" && body.message.trim() !== "") parts.push(body.message.trim());
  if (ninja.isObject(body.errors)) {
    const fields = Object.keys(body.errors).map((field) => {
      const list = Array.isArray(body.errors[field]) ? body.errors[field] : [body.errors[field]];
      return `${field}: ${list.filter((m) => typeof m === "string").join(" ")}`;
    });
    if (fields.length > 0) parts.push(`(${fields.join("; ")})`);
  }
  return clean(config, parts.join(" "));
};

// The failure for an answer outside 200-299. notFound: the text for a 404.
const refusal = (config, res, notFound) => {
  const status = res.statusCode;
  const text = said(config, res);
  if (status === 401 || status === 403) return new ServiceFailure(502, MSG.token.replace("%s", String(status)), true);
  if (status === 422) return new ServiceFailure(422, text === "" ? `${MSG.invalid}.` : `${MSG.invalid}: ${text}`, true);
  if (status === 404 && notFound) return new ServiceFailure(404, notFound, true);
  if (status === 429) return new ServiceFailure(502, MSG.busy, true);
  const message = `${MSG.failed.replace("%s", String(status))}${text === "" ? "." : `: ${text}`}`;
  // a refusal of the request made nothing; a failure of the service itself may have
  return new ServiceFailure(502, message, status >= 400 && status < 500);
};

// One call to the service within the request's deadline, made by curl: the server's own HTTP
// client follows every redirect and takes X-API-TOKEN along to wherever it points, curl follows
// none. The token goes to curl in a file readable by this server's account only (the service's
// private temporary folder), never on its command line. Throws a ServiceFailure when the service
// does not answer or points elsewhere; any other answer is returned as {statusCode, headers, raw,
// bytes()}.
const call = (config, deadline, method, path, body, accept) => {
  const seconds = Math.floor((deadline - Date.now()) / 1000);
  const late = () => new ServiceFailure(504, MSG.timeout.replace("%s", String(config.limit)), false);
  if (seconds < 1) throw late();
  const base = `${$os.tempDir()}/brantel-ninja-${$security.randomString(20)}`;
  const files = { head: `${base}.head`, body: `${base}.body`, out: `${base}.out` };
  try {
    const head = [`X-API-TOKEN: ${config.token}`, "X-Requested-With: XMLHttpRequest", "Content-Type: application/json",
      `Accept: ${accept || "application/json"}`, "Expect:"];
    $os.writeFile(files.head, `${head.join("\n")}\n`, 0o600);
    const args = ["--disable", "--silent", "--globoff", "--proto", "=http,https", "--max-redirs", "0",
      "--max-time", String(seconds), "--request", method, "--header", `@${files.head}`, "--output", files.out,
      "--write-out", "%{http_code}\\n%{content_type}\\n%{redirect_url}"];
    if (body !== undefined) {
      $os.writeFile(files.body, JSON.stringify(body), 0o600);
      args.push("--data-binary", `@${files.body}`);
    }
    args.push("--url", config.base + path);
    let written;
    try {
      written = String.fromCharCode(...$os.cmd("curl", ...args).output());
    } catch (e) {
      const exit = Number((/exit status (\d+)/.exec(String(e)) || [])[1] || -1);
      console.log(`invoicing service: ${method} ${path} failed: curl ${exit} ${clean(config, e && e.message ? e.message : e)}`);
      if (exit === 28) throw late();
      // refused at once: nothing got through; cut off: whether a create got through is not known
      if (exit === 6 || exit === 7) throw new ServiceFailure(502, MSG.unreachable, true);
      throw new ServiceFailure(502, MSG.cut, false);
    }
    const [code, type, location] = written.split("\n");
    const statusCode = Number(code);
    if (statusCode >= 300 && statusCode <= 399) {
      console.log(`invoicing service: ${method} ${path} answered ${statusCode} to ${clean(config, location)}`);
      // the token went to the configured address only; nothing was made there
      throw new ServiceFailure(502, MSG.redirect.replace("%s", clean(config, location || "?")), true);
    }
    const reader = $filesystem.fileFromPath(files.out).reader.open();
    let raw;
    try {
      raw = readerToString(reader, 64 * 1024 * 1024);
    } finally {
      reader.close();
    }
    const bytes = $os.readFile(files.out);
    return { statusCode, headers: { "Content-Type": [type || ""] }, raw, bytes: () => bytes };
  } finally {
    for (const file of Object.values(files)) {
      try {
        $os.remove(file);
      } catch (_) {
        // never written
      }
    }
  }
};

// The object an answer is about: its `data` object, or (as the service's published description
// has it for some routes) the answer itself; it must carry a text id.
const documentOf = (res) => {
  const body = parsed(res);
  if (!ninja.isObject(body)) throw new ServiceFailure(502, MSG.reply, false);
  const doc = ninja.isObject(body.data) ? body.data : body;
  if (typeof doc.id !== "string" || doc.id === "") throw new ServiceFailure(502, MSG.replyId, false);
  return doc;
};

// The program's bodies with their keys in its own order.
const ORDER = {
  client: ["name", "address1", "city", "postal_code", "country_id", "vat_number", "contacts"],
  contact: ["first_name", "last_name", "email", "phone"],
  document: ["client_id", "date", "line_items", "custom_value1", "public_notes", "private_notes"],
  line: ["product_key", "notes", "quantity", "cost", "tax_name1", "tax_rate1", "type_id"],
};
const ordered = (value, keys) => {
  const out = {};
  for (const key of keys) if (value[key] !== undefined) out[key] = value[key];
  return out;
};
const outgoing = (route, body) => {
  if (route === "clients") {
    const client = ordered(body, ORDER.client);
    if (client.contacts !== undefined) client.contacts = client.contacts.map((c) => ordered(c, ORDER.contact));
    return client;
  }
  const doc = ordered(body, ORDER.document);
  doc.line_items = doc.line_items.map((line) => ordered(line, ORDER.line));
  return doc;
};

const create = (config, deadline, route, body) => {
  const res = call(config, deadline, "POST", `/api/v1/${route}`, body);
  if (res.statusCode < 200 || res.statusCode > 299) throw refusal(config, res, null);
  return documentOf(res);
};

// The document of the service that carries the mark, or null.
const findMarked = (config, deadline, route, mark) => {
  const res = call(config, deadline, "GET", `/api/v1/${route}?filter=${encodeURIComponent(mark)}`);
  if (res.statusCode < 200 || res.statusCode > 299) {
    const failure = refusal(config, res, null);
    failure.certain = false; // a failed search says nothing about the create before it
    throw failure;
  }
  const body = parsed(res);
  const list = ninja.isObject(body) && Array.isArray(body.data) ? body.data : null;
  if (list === null) throw new ServiceFailure(502, MSG.reply, false);
  return list.find((doc) => ninja.isObject(doc) && doc.custom_value4 === mark && typeof doc.id === "string" && doc.id !== "") || null;
};

// ---- the ledger ----

// Claims the key for this attempt. Answers {data} for a create already done, {busy} while another
// attempt is with the service, {refused} for a key of another request, else {id, at, search}.
const claim = (key, route, hash, userId) => {
  try {
    return claimOnce(key, route, hash, userId);
  } catch (e) {
    // another attempt wrote the key first (the unique index): what it wrote is read now
    console.log("invoicing ledger: claim retried:", String(e));
    return claimOnce(key, route, hash, userId);
  }
};
const claimOnce = (key, route, hash, userId) => {
  let outcome = null;
  $app.dao().runInTransaction((dao) => {
    const now = Date.now();
    const rows = dao.findRecordsByExpr("ninja_ledger", $dbx.hashExp({ key }));
    if (rows.length === 0) {
      const row = new Record(dao.findCollectionByNameOrId("ninja_ledger"));
      row.set("key", key);
      row.set("route", route);
      row.set("request_hash", hash);
      row.set("owner", userId);
      row.set("state", "sending");
      row.set("attempt_at", now);
      dao.saveRecord(row);
      outcome = { id: row.id, at: now, search: false };
      return;
    }
    const row = rows[0];
    if (row.getString("owner") !== userId || row.getString("route") !== route || row.getString("request_hash") !== hash) {
      outcome = { refused: true };
      return;
    }
    const state = row.getString("state");
    if (state === "done") {
      outcome = { data: JSON.parse(row.getString("data")) };
      return;
    }
    if (state === "sending" && now - row.getFloat("attempt_at") < STALE_MS) {
      outcome = { busy: true };
      return;
    }
    row.set("state", "sending");
    row.set("attempt_at", now);
    dao.saveRecord(row);
    outcome = { id: row.id, at: now, search: true };
  });
  return outcome;
};

// Writes how the attempt ended: done with the document, unknown, or (nothing was made) forgotten.
const settle = (attempt, state, doc) => {
  try {
    $app.dao().runInTransaction((dao) => {
      let row;
      try {
        row = dao.findRecordById("ninja_ledger", attempt.id);
      } catch (_) {
        return;
      }
      if (row.getFloat("attempt_at") !== attempt.at) return; // a later attempt took over
      if (state === "forget") {
        dao.deleteRecord(row);
        return;
      }
      row.set("state", state);
      if (doc) {
        row.set("service_id", doc.id);
        row.set("data", doc);
      }
      dao.saveRecord(row);
    });
  } catch (e) {
    // the entry stays "sending" and is taken over once stale: the mark finds the document then
    console.log("invoicing ledger not written:", String(e));
  }
};

// A create with the program's key: at most one document per key.
const createOnce = (config, deadline, route, body, key, userId) => {
  const sent = outgoing(route, body);
  if (key === "") return create(config, deadline, route, sent);
  const attempt = claim(key, route, ninja.requestHash(route, body), userId);
  if (attempt.refused) throw new ServiceFailure(409, ninja.MSG.key, true);
  if (attempt.busy) throw new ServiceFailure(409, MSG.inFlight, true);
  if (attempt.data) return attempt.data;
  const mark = `brantel-${$security.sha256(`${route}\n${key}`).slice(0, 40)}`;
  let doc = null;
  try {
    if (attempt.search) doc = findMarked(config, deadline, route, mark);
    if (doc === null) doc = create(config, deadline, route, { ...sent, custom_value4: mark });
  } catch (e) {
    settle(attempt, e instanceof ServiceFailure && e.certain ? "forget" : "unknown", null);
    throw e;
  }
  settle(attempt, "done", doc);
  return doc;
};

// ---- the routes ----

// POST /clients: a new client; a body with the service's id of a client updates that client.
const saveClient = (c) => {
  const config = forwarding();
  const deadline = Date.now() + config.limit * 1000;
  const info = $apis.requestInfo(c);
  const body = info.data;
  ninja.checkClientBody(body);
  const key = ninja.idempotencyKey(info);
  if (body.id !== undefined && body.id !== null && body.id !== "") {
    // the service makes a new client of every POST: a known one changes through its own address
    if (typeof body.id !== "string" || !ninja.SAFE_ID.test(body.id)) throw new ApiError(400, ninja.MSG.id);
    const res = call(config, deadline, "PUT", `/api/v1/clients/${body.id}`, outgoing("clients", body));
    if (res.statusCode < 200 || res.statusCode > 299) throw refusal(config, res, ninja.MSG.client);
    return c.json(200, { data: documentOf(res) });
  }
  const doc = createOnce(config, deadline, "clients", body, key, info.authRecord.id);
  return c.json(200, { data: doc });
};

// POST /quotes, /invoices
const createDocument = (c, route) => {
  const config = forwarding();
  const deadline = Date.now() + config.limit * 1000;
  const info = $apis.requestInfo(c);
  ninja.checkDocumentBody(info.data);
  const key = ninja.idempotencyKey(info);
  const doc = createOnce(config, deadline, route, info.data, key, info.authRecord.id);
  return c.json(200, { data: doc });
};

// GET /quotes/<id>/download, /invoices/<id>/download: the service's PDF as it sent it.
const download = (c, route) => {
  const config = forwarding();
  const deadline = Date.now() + config.limit * 1000;
  const id = c.pathParam("id");
  if (!ninja.SAFE_ID.test(id)) return ninja.answer(c, 400, ninja.MSG.id);
  const res = call(config, deadline, "GET", `/api/v1/${route}/${id}/download`, undefined, "application/pdf");
  if (res.statusCode < 200 || res.statusCode > 299) throw refusal(config, res, ninja.MSG.document);
  const type = String(((res.headers || {})["Content-Type"] || [""])[0] || "");
  if (!/^application\/pdf\b/i.test(type) || res.raw.length === 0) throw new ServiceFailure(502, MSG.pdf, true);
  // the bytes as curl wrote them
  return c.blob(200, type, res.bytes());
};

// Whether the service can be used, for the workstation self-test: {service, problem} with problem
// the German reason when it cannot (misconfigured, not reached, the token refused). The route asking
// is open before sign-in, so one answer of the service serves everybody for PROBE_REUSE_MS: no
// caller makes the server knock at the service more often than that.
const PROBE_REUSE_MS = 30 * 1000;
const PROBE_SECONDS = 10;
const probe = () => {
  const config = settings();
  if (config.mode === "stand-in") return { service: "stand-in" };
  if (config.mode !== "forwarding") {
    return { service: "misconfigured", problem: `Der Rechnungsdienst ist auf dem Server falsch eingerichtet: ${config.problem}.` };
  }
  const store = $app.store();
  const key = `invoicing-probe:${config.base}`;
  const kept = store.get(key);
  if (kept && Date.now() - kept.at < PROBE_REUSE_MS) return kept.answer;
  let problem = "";
  const limited = Object.assign({}, config, { limit: Math.min(config.limit, PROBE_SECONDS) });
  try {
    // the service's own check of a token: answers 200 for a valid one and changes nothing
    const res = call(limited, Date.now() + limited.limit * 1000 + 999, "GET", "/api/v1/ping");
    if (res.statusCode < 200 || res.statusCode > 299) problem = refusal(limited, res, null).message;
  } catch (e) {
    problem = e instanceof ServiceFailure ? e.message : MSG.unreachable;
  }
  const answer = problem === "" ? { service: "forwarding" } : { service: "forwarding", problem };
  store.set(key, { at: Date.now(), answer });
  return answer;
};

module.exports = { settings, shownAddress, saveClient, createDocument, download, probe };
