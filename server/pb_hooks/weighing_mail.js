// The receipt mail of a weighing: its checks, the user's limit of mails per minute, and the
// bookkeeping of each send by request id. Load with require(`${__hooks}/weighing_mail.js`).

const { fail, conflict } = require(`${__hooks}/weighing_texts.js`);
const { weighingOf } = require(`${__hooks}/weighing_store.js`);
const { objectOf, trimmed: text } = require(`${__hooks}/records.js`);

const PDF_MAX_BYTES = 5 * 1024 * 1024;
const PDF_TOO_LARGE = "Der Wiegeschein ist größer als 5 MB.";
const PDF_MAGIC = [0x25, 0x50, 0x44, 0x46, 0x2d]; // "%PDF-"
const BASE64_DIGITS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const BASE64 = /^[A-Za-z0-9+/]*={0,2}$/;

// The first six bytes of a base64 text (fewer when it is shorter), enough to see a PDF's mark.
const base64Head = (encoded) => {
  let bits = 0;
  let count = 0;
  const bytes = [];
  for (const ch of encoded.slice(0, 8)) {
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
  if (size > PDF_MAX_BYTES) throw new ApiError(413, PDF_TOO_LARGE);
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


module.exports = {
  emailClaim, emailOutcome, emailSettled, PDF_TOO_LARGE,
  // the PDF as base64 (four characters per three bytes) plus the other keys
  EMAIL_BODY_MAX: 4 * Math.ceil(PDF_MAX_BYTES / 3) + 64 * 1024,
};
