/// <reference path="../pb_data/types.d.ts" />
// The weighing station's routes. The weigh-out and everything that changes a weighing after it,
// every quantity booking and every stock movement of a weighing, the receipt and the collective
// billing run here, each in one transaction, and so does the bookkeeping of the receipt mail; the
// record API only creates open weighings and changes their plate, people and notes
// (weighing_lockdown.js).

// POST {action, revision, updated, ...} -> receipt: {receipt}; continue: {id}; complete: {records}
// (the visit, expanded as the station reads it); others: {}
routerAdd("POST", "/api/brantel/weighings/:id/action", (c) => {
  const rules = require(`${__hooks}/weighing_actions.js`);
  const body = $apis.requestInfo(c).data || {};
  let answer = {};
  try {
    $app.dao().runInTransaction((txDao) => {
      answer = rules.runAction(txDao, c.pathParam("id"), body);
    });
  } catch (e) {
    return rules.reply(c, e);
  }
  if (answer.records) {
    $apis.enrichRecords(c, $app.dao(), answer.records, "client", "construction_site", "material", "offer");
  }
  return c.json(200, answer);
}, $apis.requireRecordAuth("users"));

// POST {id: key, record_ids} -> {offer_id}; the office's right, as for offers themselves
routerAdd("POST", "/api/brantel/weighings/bill", (c) => {
  const billing = require(`${__hooks}/weighing_bill.js`);
  const info = $apis.requestInfo(c);
  const user = info.authRecord;
  if (!["admin", "dispatcher"].includes(user.getString("role"))) {
    return c.json(403, { code: 403, message: "Nur das Büro darf Wiegescheine abrechnen.", data: {} });
  }
  let answer = {};
  try {
    $app.dao().runInTransaction((txDao) => {
      answer = billing.bill(txDao, user, info.data || {});
    });
  } catch (e) {
    return require(`${__hooks}/weighing_actions.js`).reply(c, e);
  }
  return c.json(200, answer);
}, $apis.requireRecordAuth("users"));

// POST {to, pdf (base64), request_id, receipt_number, receipt_created_at} -> {}; sends the receipt
// once per request id: a repeat after a success sends nothing and answers 200 again, a repeat after
// a failure sends. The mail goes out between two transactions, never while one is held.
routerAdd("POST", "/api/brantel/weighings/:id/email", (c) => {
  const rules = require(`${__hooks}/weighing_mail.js`);
  const mail = require(`${__hooks}/mail.js`);
  // the body was read within rules.EMAIL_BODY_MAX before this handler (body_limits.pb.js)
  const info = $apis.requestInfo(c);
  const body = info.data || {};
  const claim = $security.randomString(20);
  let step = {};
  try {
    $app.dao().runInTransaction((txDao) => {
      step = rules.emailClaim(txDao, info.authRecord, c.pathParam("id"), body, claim, Date.now());
    });
  } catch (e) {
    return require(`${__hooks}/weighing_actions.js`).reply(c, e);
  }
  const answer = (refusal) => (refusal
    ? c.json(refusal.status, { code: refusal.status, message: refusal.message, data: {} })
    : c.json(200, {}));
  if (step.done) return answer(null);
  if (step.busy) {
    // another request sends this mail now: answer as it ends, within the time a send may wait
    const until = Date.now() + (mail.timeoutSeconds() + 5) * 1000;
    let settled = rules.emailSettled($app.dao(), body.request_id);
    while (!settled.settled && Date.now() < until) {
      sleep(100);
      settled = rules.emailSettled($app.dao(), body.request_id);
    }
    return answer(settled.refusal);
  }

  const number = step.send.receiptNumber;
  const senderName = mail.sender().name;
  let refusal = null;
  try {
    const pdf = mail.bytesOfBase64(step.send.pdf);
    const text = [
      "Guten Tag,",
      `anbei erhalten Sie den Wiegeschein ${number} als PDF-Datei.`,
      senderName ? `Mit freundlichen Grüßen\n${senderName}` : "Mit freundlichen Grüßen",
    ].join("\n\n");
    const file = `Wiegeschein-${String(number).replace(/[^A-Za-z0-9._-]/g, "_")}.pdf`;
    mail.send(step.send.to, `Wiegeschein ${number}`, text, { [file]: pdf });
  } catch (e) {
    const messages = {
      refused: "Der Mailserver hat den Wiegeschein nicht angenommen.",
      unreachable: "Der Mailserver ist nicht erreichbar. Der Wiegeschein wurde nicht versendet.",
      unconfigured: "Auf dem Server ist kein SMTP-Mailserver eingerichtet. Der Wiegeschein wurde nicht versendet.",
    };
    refusal = mail.isFailure(e)
      ? { status: e.status, message: messages[e.reason] }
      : { status: 500, message: "Der Wiegeschein konnte nicht versendet werden." };
    console.log(`Wiegeschein ${number} an ${step.send.to} nicht versendet: ${mail.isFailure(e) ? e.cause : e}`);
  }
  try {
    $app.dao().runInTransaction((txDao) => {
      rules.emailOutcome(txDao, body.request_id, claim, refusal);
    });
  } catch (e) {
    // sent, but not recorded: a repeat would send again, which is better than a receipt never sent
    console.log(`Versand des Wiegescheins ${number} nicht vermerkt: ${e}`);
  }
  return answer(refusal);
}, $apis.requireRecordAuth("users"));

// The revision is the server's alone: a created weighing starts at 0 whatever was sent (updates
// are counted in rules.pb.js).
onModelBeforeCreate((e) => {
  e.model.set("revision", 0);
}, "weighing_records");
