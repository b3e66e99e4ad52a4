/// <reference path="../pb_data/types.d.ts" />
// Sign-in by one-time code, sent by mail through the server's own mailer (mail.js).
// Server settings (environment): OTP_TTL_SECONDS (300) is a code's lifetime; OTP_MAX_REQUESTS (5)
// code requests per address within OTP_REQUEST_WINDOW_SECONDS (900), then 429.

routerAdd("POST", "/api/collections/users/request-otp", (c) => {
  const lib = require(`${__hooks}/sign_in.js`);
  const mail = require(`${__hooks}/mail.js`);
  const email = String($apis.requestInfo(c).data.email || "").trim();
  let user = null;
  if (email !== "") {
    try {
      user = $app.dao().findAuthRecordByEmail("users", email);
    } catch (_) {
      user = null;
    }
  }
  if (!user) {
    return c.json(404, { code: 404, message: "Kein Benutzer mit dieser E-Mail-Adresse.", data: {} });
  }

  const address = user.email();
  const now = Date.now();
  const code = $security.randomStringWithAlphabet(6, "0123456789");
  let requestId = "";
  let limited = false;
  // The request takes its place under the limit before the mail goes out, so that parallel requests
  // cannot send more mails than the limit allows; the mail itself goes out after this transaction.
  $app.dao().runInTransaction((tx) => {
    // Expired codes and requests older than the window are kept for nobody. A code stays one more
    // lifetime after it expired, so that its owner still hears "expired" rather than "unknown".
    tx.db().newQuery("DELETE FROM otp_codes WHERE expires < {:before}")
      .bind({ before: lib.storedDate(now - lib.otpTtlMs()) }).execute();
    tx.db().newQuery("DELETE FROM otp_requests WHERE requested_at <= {:since}")
      .bind({ since: now - lib.otpRequestWindowMs() }).execute();

    const recent = tx.findRecordsByExpr("otp_requests", $dbx.hashExp({ user: user.id }));
    if (recent.length >= lib.otpMaxRequests()) {
      limited = true;
      return;
    }
    const request = new Record(tx.findCollectionByNameOrId("otp_requests"), { user: user.id, requested_at: now });
    tx.saveRecord(request);
    requestId = request.id;
  });
  if (limited) {
    return c.json(429, { code: 429, message: "Zu viele Anfragen. Bitte später erneut versuchen.", data: {} });
  }

  const appName = $app.settings().meta.appName;
  const lines = [
    `Ihr Anmeldecode für ${appName}: ${code}`,
    `Der Code gilt ${lib.germanDuration(lib.otpTtlMs())} und nur für eine Anmeldung.`,
    "Falls Sie keinen Code angefordert haben, ignorieren Sie diese E-Mail.",
  ];
  try {
    mail.sendWithin(address, `Ihr Anmeldecode für ${appName}`, lines.join("\n\n"));
  } catch (e) {
    // a code nobody received does not count, and the earlier code stays the one that signs in
    $app.dao().runInTransaction((tx) => {
      tx.db().newQuery("DELETE FROM otp_requests WHERE id = {:id}").bind({ id: requestId }).execute();
    });
    const status = mail.isFailure(e) ? e.status : 503;
    console.log(`Anmeldecode für ${address} nicht zustellbar: ${mail.isFailure(e) ? e.cause : e}`);
    return c.json(status, { code: status, message: "Der Anmeldecode konnte nicht zugestellt werden.", data: {} });
  }

  let otpId = "";
  $app.dao().runInTransaction((tx) => {
    // only the newest code of an address signs in
    for (const earlier of tx.findRecordsByExpr("otp_codes", $dbx.hashExp({ user: user.id }))) {
      tx.deleteRecord(earlier);
    }
    const otp = new Record(tx.findCollectionByNameOrId("otp_codes"), {
      user: user.id,
      code_hash: lib.hashCode(code, user.tokenKey()),
      expires: new Date(now + lib.otpTtlMs()).toISOString(),
      attempts: 0,
    });
    tx.saveRecord(otp);
    otpId = otp.id;
  });
  return c.json(200, { otpId });
});

routerAdd("POST", "/api/collections/users/auth-with-otp", (c) => {
  const lib = require(`${__hooks}/sign_in.js`);
  const data = $apis.requestInfo(c).data;
  const otpId = String(data.otpId || "");
  const given = String(data.password || "");

  // check and count in one transaction, so that parallel guesses cannot outrun the attempt limit
  let refusal = null;
  let userId = "";
  $app.dao().runInTransaction((tx) => {
    let otp;
    try {
      otp = tx.findRecordById("otp_codes", otpId);
    } catch (_) {
      refusal = [400, "Ungültiger oder abgelaufener Code."];
      return;
    }
    if (otp.getDateTime("expires").time().unixMilli() < Date.now()) {
      tx.deleteRecord(otp);
      refusal = [401, "Der Code ist abgelaufen."];
      return;
    }
    if (otp.getInt("attempts") >= lib.OTP_MAX_ATTEMPTS) {
      refusal = [403, "Zu viele Versuche."];
      return;
    }
    const user = tx.findRecordById("users", otp.getString("user"));
    if (!$security.equal(lib.hashCode(given, user.tokenKey()), otp.getString("code_hash"))) {
      otp.set("attempts", otp.getInt("attempts") + 1);
      tx.saveRecord(otp);
      refusal = [400, "Falscher Code."];
      return;
    }
    tx.deleteRecord(otp); // a code signs in once
    userId = user.id;
  });
  if (refusal) {
    return c.json(refusal[0], { code: refusal[0], message: refusal[1], data: {} });
  }
  const user = $app.dao().findRecordById("users", userId);
  return $apis.recordAuthResponse($app, c, user);
});
