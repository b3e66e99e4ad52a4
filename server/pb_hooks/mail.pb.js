/// <reference path="../pb_data/types.d.ts" />
// Staff sign in by code only, so the server's built-in verification, password-reset and e-mail
// change mails (English, with the server's default wording) are none of this program's: their
// routes refuse for every auth collection. The administrators' own password reset and the admin
// interface's "Send test email" stay.

routerUse((next) => (c) => {
  const builtIn = /^\/api\/collections\/:collection\/(request|confirm)-(verification|password-reset|email-change)$/;
  if (!builtIn.test(c.path())) return next(c);
  return c.json(403, {
    code: 403,
    message: "Diese Funktion gibt es hier nicht: Die Anmeldung geht nur mit einem Code per E-Mail.",
    data: {},
  });
});

// The code mails' send with a time limit (mail.sendWithin): the key of its route, new at every start.
$app.onBeforeServe().add(() => {
  const mail = require(`${__hooks}/mail.js`);
  $app.store().set(mail.RELAY_KEY, $security.randomString(48));
});

routerAdd("POST", require(`${__hooks}/mail.js`).RELAY_PATH, (c) => require(`${__hooks}/mail.js`).relay(c));
