/// <reference path="../pb_data/types.d.ts" />
// /api/brantel/ninja: the invoicing service's five routes, for signed-in users. With
// INVOICE_NINJA_URL in the server's environment they go to the firm's invoicing service
// (ninja_forward.js); without it the server plays the service itself (ninja_lib.js).
// Every other path or method below it is not found.

routerAdd("POST", "/api/brantel/ninja/clients", (c) => {
  return require(`${__hooks}/ninja_lib.js`).served(c, (invoicing) => invoicing.saveClient(c));
}, $apis.requireRecordAuth("users"));

routerAdd("POST", "/api/brantel/ninja/quotes", (c) => {
  return require(`${__hooks}/ninja_lib.js`).served(c, (invoicing) => invoicing.createDocument(c, "quotes"));
}, $apis.requireRecordAuth("users"));

routerAdd("POST", "/api/brantel/ninja/invoices", (c) => {
  return require(`${__hooks}/ninja_lib.js`).served(c, (invoicing) => invoicing.createDocument(c, "invoices"));
}, $apis.requireRecordAuth("users"));

routerAdd("GET", "/api/brantel/ninja/quotes/:id/download", (c) => {
  return require(`${__hooks}/ninja_lib.js`).served(c, (invoicing) => invoicing.download(c, "quotes"));
}, $apis.requireRecordAuth("users"));

routerAdd("GET", "/api/brantel/ninja/invoices/:id/download", (c) => {
  return require(`${__hooks}/ninja_lib.js`).served(c, (invoicing) => invoicing.download(c, "invoices"));
}, $apis.requireRecordAuth("users"));

for (const method of ["GET", "POST", "PUT", "PATCH", "DELETE"]) {
  for (const path of ["/api/brantel/ninja", "/api/brantel/ninja/*"]) {
    routerAdd(method, path, (c) => {
      const ninja = require(`${__hooks}/ninja_lib.js`);
      return ninja.answer(c, 404, "Nicht gefunden.");
    });
  }
}

// Which service answers the routes ("stand-in", "forwarding" or "misconfigured") and, when it cannot
// be used, why; for the workstation self-test, which asks before anybody signs in: nothing of the
// settings themselves (no address, never the token).
routerAdd("GET", "/api/brantel/invoicing", (c) => {
  return c.json(200, require(`${__hooks}/ninja_forward.js`).probe());
});

// The server's output says once at start which service is in use.
onAfterBootstrap(() => {
  const service = require(`${__hooks}/ninja_forward.js`);
  const config = service.settings();
  if (config.mode === "stand-in") {
    console.log("Rechnungsdienst: eingebauter Ersatz (INVOICE_NINJA_URL ist nicht gesetzt).");
  } else if (config.mode === "forwarding") {
    console.log(`Rechnungsdienst: Weiterleitung an ${service.shownAddress(config)}.`);
  } else {
    console.log(`Rechnungsdienst: falsch eingerichtet, ${config.problem}. Die Rechnungsrouten antworten mit einem Fehler.`);
  }
});
