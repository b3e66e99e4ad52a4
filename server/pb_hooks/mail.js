/// <reference path="../pb_data/types.d.ts" />
// Mail through the record server's own mailer: the SMTP server of its settings (admin interface,
// Settings → Mail settings), or the system's sendmail when SMTP is off; sender name and address
// come from the same settings. Load with require inside a handler, and send only outside a database
// transaction, so that a slow mail server holds up no other writer.
//
// The mailer waits for the SMTP server without any time limit. So a send first looks, within
// MAIL_TIMEOUT_SECONDS (server setting, 10), whether anything answers on the SMTP server's port:
// an HTTP request there fails at once with a garbled answer when an SMTP server greets, and runs
// into the limit when nothing answers. A server that greets and then stalls is not caught by this;
// for the sign-in codes sendWithin() bounds the whole send.

const DEFAULT_TIMEOUT_SECONDS = 10;

const timeoutSeconds = () => {
  const value = Number($os.getenv("MAIL_TIMEOUT_SECONDS"));
  return Number.isFinite(value) && value > 0 ? Math.ceil(value) : DEFAULT_TIMEOUT_SECONDS;
};

// A failed send. reason: "refused" (502) when the mail server did not take the mail, "unreachable"
// (503) when none answered, "unconfigured" (503) when the settings cannot send it; cause is for the
// server's log.
const failure = (reason, cause) =>
  ({ mailFailure: true, reason, status: reason === "refused" ? 502 : 503, cause: String(cause) });

const isFailure = (e) => !!(e && e.mailFailure);

// What keeps the SMTP server from answering within the limit, or "" when something answered.
const silence = (smtp) => {
  const host = smtp.host.includes(":") ? `[${smtp.host}]` : smtp.host;
  const url = `http://${host}:${smtp.port}/`;
  try {
    $http.send({ url, method: "GET", timeout: timeoutSeconds() });
  } catch (e) {
    // the error names the address first ("Get "<url>": ..."), and a greeting only in quotes after
    // "malformed": what failed is read from the rest
    const text = String(e);
    const rest = text.includes(url) ? text.slice(text.indexOf(url) + url.length) : text;
    if (/malformed HTTP|transport connection broken|EOF|connection reset/i.test(rest)) return "";
    if (/dial tcp|deadline exceeded|timeout/i.test(rest)) return text;
  }
  return "";
};

// One plain address: a dot-atom local part (no quotes, lists, comments or display names) and a
// domain of at least two labels; letters beyond ASCII stand for internationalised addresses.
const ATOM = "[A-Za-z0-9!#$%&'*+/=?^_`{|}~\u00a1-\uffff-]+";
const LABEL = "[A-Za-z0-9\u00a1-\uffff](?:[A-Za-z0-9\u00a1-\uffff-]*[A-Za-z0-9\u00a1-\uffff])?";
const ADDRESS = new RegExp(`^${ATOM}(?:\\.${ATOM})*@${LABEL}(?:\\.${LABEL})+$`);
// controls, blanks and the marks that turn or hide text, which could make an address look like another
// eslint-disable-next-line no-control-regex -- the controls are what it looks for
const INVISIBLE = /[\s\u0000-\u001f\u007f-\u00a0\u00ad\u200b-\u200f\u202a-\u202e\u2060-\u206f\ufeff\ufff0-\uffff]/;
const isAddress = (text) => typeof text === "string" && text.length <= 254 && !INVISIBLE.test(text)
  && ADDRESS.test(text) && text.indexOf("@") <= 64;

// The settings' sender, as the mails carry it.
const sender = () => {
  const meta = $app.settings().meta;
  return { address: meta.senderAddress, name: meta.senderName };
};

const escapeHtml = (text) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

// The text as simple HTML as well: the sendmail path sends the HTML part only.
const htmlOf = (text) => text.split("\n\n")
  .map((paragraph) => `<p>${escapeHtml(paragraph).replace(/\n/g, "<br>")}</p>`).join("\n");

// Sends one mail to one address; attachments: {file name: bytes}. Throws a failure (above).
const send = (to, subject, text, attachments) => {
  const settings = $app.settings();
  const smtp = settings.smtp;
  if (smtp.enabled) {
    const quiet = silence(smtp);
    if (quiet) throw failure("unreachable", `SMTP-Server ${smtp.host}:${smtp.port} antwortet nicht: ${quiet}`);
  } else if (attachments && Object.keys(attachments).length > 0) {
    // the sendmail path of this server drops attachments
    throw failure("unconfigured", "SMTP ist in den Mail-Einstellungen des Servers nicht eingeschaltet");
  }
  const files = {};
  for (const [name, bytes] of Object.entries(attachments || {})) {
    files[name] = $filesystem.fileFromBytes(bytes, name).reader.open();
  }
  const message = new MailerMessage({
    from: sender(), to: [{ address: to }], subject, text, html: htmlOf(text), attachments: files,
  });
  try {
    $app.newMailClient().send(message);
  } catch (e) {
    throw failure(smtp.enabled ? "refused" : "unconfigured", e);
  } finally {
    for (const reader of Object.values(files)) reader.close();
  }
};

// The whole send of a code mail takes at most twice MAIL_TIMEOUT_SECONDS: the mailer cannot be
// stopped once it waits, so the send runs in a request of the server to itself (the route of
// mail.pb.js), and the code request stops waiting when the time is up. A send the mail server never
// finishes goes on in its own request, holding one of RELAYS_MAX places; with all of them held a
// code mail fails at once until the mail server lets go. The route answers only to the key the
// server makes at its start, which never leaves it.
const RELAY_PATH = "/brantel-intern/mail";
const RELAY_KEY = "mail-relay-key";
const RELAY_HEADER = "X-Brantel-Relay";
const RELAYS_MAX = 8;

// The server's own address, from its --http argument (BRANTEL_HTTP), for a call to itself.
const ownAddress = () => {
  const args = Array.from($os.args || [], String);
  let http = "127.0.0.1:8090";
  for (let i = 0; i < args.length; i++) {
    if ((args[i] === "--http" || args[i] === "-http") && i + 1 < args.length) http = args[i + 1];
    else if (/^--?http=/.test(args[i])) http = args[i].slice(args[i].indexOf("=") + 1);
  }
  const at = http.lastIndexOf(":");
  const host = http.slice(0, at);
  const local = host === "" || host === "0.0.0.0" ? "127.0.0.1" : host === "[::]" ? "[::1]" : host;
  return `http://${local}:${http.slice(at + 1)}`;
};

const sendWithin = (to, subject, text) => {
  const seconds = 2 * timeoutSeconds();
  let res;
  try {
    res = $http.send({
      url: ownAddress() + RELAY_PATH,
      method: "POST",
      body: JSON.stringify({ to, subject, text }),
      headers: { "Content-Type": "application/json", [RELAY_HEADER]: String($app.store().get(RELAY_KEY) || "") },
      timeout: seconds,
    });
  } catch (e) {
    throw failure("unreachable", `Der Mailserver hat die Mail nicht innerhalb von ${seconds} s angenommen (${e})`);
  }
  if (res.statusCode === 200) return;
  let answer = {};
  try {
    answer = JSON.parse(res.raw) || {};
  } catch (_) {
    answer = {};
  }
  throw failure(["refused", "unconfigured"].includes(answer.reason) ? answer.reason : "unreachable",
    answer.cause || `Versand über den Server selbst: HTTP ${res.statusCode}`);
};

// The route of the call to itself (mail.pb.js): sends {to, subject, text} and answers 200, or the
// failure's status with {reason, cause}.
const relay = (c) => {
  const store = $app.store();
  const key = String(store.get(RELAY_KEY) || "");
  if (key === "" || !$security.equal(String(c.request().header.get(RELAY_HEADER) || ""), key)) {
    return c.json(404, { code: 404, message: "Nicht gefunden.", data: {} });
  }
  let place = "";
  for (let i = 0; i < RELAYS_MAX && place === ""; i++) {
    if (!store.has(`mail-relay:${i}`)) {
      place = `mail-relay:${i}`;
      store.set(place, true);
    }
  }
  if (place === "") {
    return c.json(503, { reason: "unreachable", cause: `${RELAYS_MAX} Mails warten noch auf den Mailserver` });
  }
  try {
    const mail = JSON.parse(readerToString(c.request().body, 64 * 1024));
    send(String(mail.to), String(mail.subject), String(mail.text));
    return c.json(200, {});
  } catch (e) {
    if (isFailure(e)) return c.json(e.status, { reason: e.reason, cause: e.cause });
    return c.json(503, { reason: "unreachable", cause: String(e) });
  } finally {
    store.remove(place);
  }
};

// The bytes of a base64 text (checked by the caller), decoded by the system's base64 program: a
// loop in hook code takes seconds for a megabyte.
const bytesOfBase64 = (text) => {
  const decode = $os.cmd("base64", "-d");
  decode.stdin = $filesystem.fileFromBytes(text, "base64").reader.open();
  return decode.output();
};

module.exports = {
  send, sendWithin, relay, RELAY_PATH, RELAY_KEY, isFailure, isAddress, sender, timeoutSeconds, bytesOfBase64,
};
