/// <reference path="../pb_data/types.d.ts" />
// /api/brantel/ninja: the invoicing service's five routes, for signed-in users (ninja_lib.js).
// Every other path or method below it is not found.

routerAdd("POST", "/api/brantel/ninja/clients", (c) => {
  const ninja = require(`${__hooks}/ninja_lib.js`);
  return ninja.guarded(c, () => ninja.saveClient(c));
}, $apis.requireRecordAuth("users"));

routerAdd("POST", "/api/brantel/ninja/quotes", (c) => {
  const ninja = require(`${__hooks}/ninja_lib.js`);
  return ninja.guarded(c, () => ninja.createDocument(c, "quotes"));
}, $apis.requireRecordAuth("users"));

routerAdd("POST", "/api/brantel/ninja/invoices", (c) => {
  const ninja = require(`${__hooks}/ninja_lib.js`);
  return ninja.guarded(c, () => ninja.createDocument(c, "invoices"));
}, $apis.requireRecordAuth("users"));

routerAdd("GET", "/api/brantel/ninja/quotes/:id/download", (c) => {
  const ninja = require(`${__hooks}/ninja_lib.js`);
  return ninja.guarded(c, () => ninja.download(c, "quotes"));
}, $apis.requireRecordAuth("users"));

routerAdd("GET", "/api/brantel/ninja/invoices/:id/download", (c) => {
  const ninja = require(`${__hooks}/ninja_lib.js`);
  return ninja.guarded(c, () => ninja.download(c, "invoices"));
}, $apis.requireRecordAuth("users"));

for (const method of ["GET", "POST", "PUT", "PATCH", "DELETE"]) {
  for (const path of ["/api/brantel/ninja", "/api/brantel/ninja/*"]) {
    routerAdd(method, path, (c) => {
      const ninja = require(`${__hooks}/ninja_lib.js`);
      return ninja.answer(c, 404, "Nicht gefunden.");
    });
  }
}
