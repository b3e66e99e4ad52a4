/// <reference path="../pb_data/types.d.ts" />
// What a request body may weigh, whatever its framing (a chunked body declares no length), and what
// all bodies in flight may take together (body_budget.js: beyond it 503). The routes of these hooks
// get their body read here, before any handler, through requests.readBody: past the route's limit reading
// stops and the answer is 413; a JSON body with more values than the program ever sends is refused
// before it is decoded. The record API's JSON bodies are read and checked here the same way and
// handed on to its handler; the server's other routes read their body themselves, bounded by the
// server's limited reader, so that a read past the limit fails (400, or 413 when the length was
// declared). Backups are uploaded through their own route and are not bounded here.
routerUse((next) => (c) => {
  // no route reads the body of these; long-lived ones (realtime) pass straight on
  if (["GET", "HEAD", "OPTIONS"].includes(c.request().method)) return next(c);
  const path = c.request().url.path;
  if (!path.startsWith("/api/") || path.startsWith("/api/backups")) return next(c);
  const MB = 1024 * 1024;
  const HOOK_DEFAULT = 1 * MB;
  const SERVER_DEFAULT = 16 * MB;
  const SIGN_IN = 1024;

  // the routes of these hooks, which read their JSON body here
  const limits = [
    // the document and the costings, each up to their field's 5 MB, plus the header
    { route: /^\/api\/brantel\/offers\/save$/, limit: 10 * MB + 64 * 1024 },
    {
      route: /^\/api\/brantel\/weighings\/[^/]+\/email$/,
      limit: require(`${__hooks}/weighing_mail.js`).EMAIL_BODY_MAX,
      message: require(`${__hooks}/weighing_mail.js`).PDF_TOO_LARGE,
    },
    // up to 50 record writes; the protocol's multipart form is read here too
    { route: /^\/api\/batch$/, limit: SERVER_DEFAULT, multipart: true, signedIn: true },
    { route: /^\/api\/collections\/users\/(request-otp|auth-with-otp)$/, limit: SIGN_IN },
    { route: /^\/api\/brantel\//, limit: HOOK_DEFAULT, signedIn: true },
  ];
  // the server's own routes, which read their body themselves
  const serverLimits = [
    { route: /^\/api\/(admins|collections\/[^/]+)\/(auth-with-password|auth-refresh|request-[a-z-]+|confirm-[a-z-]+)$/, limit: 4 * 1024 },
    { route: /^\/api\/realtime$/, limit: 64 * 1024 },
    { route: /^\/api\/files\/token$/, limit: SIGN_IN },
  ];

  const lib = require(`${__hooks}/requests.js`);
  const budget = require(`${__hooks}/body_budget.js`);
  const sizeText = (limit) => (limit >= MB
    ? `${String(Math.round(limit / MB * 10) / 10).replace(".", ",")} MB`
    : `${Math.round(limit / 1024)} KB`);
  const own = limits.find((entry) => entry.route.test(path));
  const record = own ? null : path.match(/^\/api\/collections\/([^/]+)\/records(\/[^/]+)?$/);
  let limit = SERVER_DEFAULT;
  if (own) {
    limit = own.limit;
  } else if (record) {
    let collection = null;
    try {
      collection = $app.dao().findCollectionByNameOrId(record[1]);
    } catch (_) {
      collection = null;
    }
    limit = collection ? budget.recordLimit(collection, lib.isMultipart(c), SERVER_DEFAULT) : 64 * 1024;
  } else {
    const server = serverLimits.find((entry) => entry.route.test(path));
    if (server) limit = server.limit;
  }

  // nobody signed in: the route refuses anyway, so its body takes nothing of the budget
  if (own && own.signedIn) {
    // (from the context: the request's info would read the whole body first)
    if (!c.get("authRecord") && !c.get("admin")) {
      return c.json(401, { code: 401, message: "Bitte zuerst anmelden.", data: {} });
    }
  }
  const declared = c.request().contentLength;
  const held = budget.share();
  const cost = own ? budget.COST.hook : record ? budget.COST.record : budget.COST.server;
  if (!held.admit(cost * (declared >= 0 ? Math.min(declared, limit + 1) : limit))) {
    return c.json(503, { code: 503, message: budget.BUSY, data: {} });
  }
  try {
    const message = (own && own.message) || `Die Anfrage ist größer als ${sizeText(limit)}.`;
    if (own && own.multipart && lib.isMultipart(c)) {
      return $apis.bodyLimit(limit)((limited) => {
        try {
          lib.readBatchForm(limited, held);
        } catch (e) {
          return budget.errorReply(limited, e, budget.UNREADABLE);
        }
        return next(limited);
      })(c);
    }
    if (own) {
      try {
        lib.readBody(c, limit, message, held);
      } catch (e) {
        return budget.errorReply(c, e, budget.UNREADABLE);
      }
      return next(c);
    }
    if (record && !lib.isMultipart(c)) {
      // read and counted before the record API decodes it (more than once)
      let text;
      try {
        text = budget.readText(c, limit, message);
        budget.chargeValues(held, text);
      } catch (e) {
        return budget.errorReply(c, e, budget.UNREADABLE);
      }
      if (text !== "") budget.resupply(c, text); // an empty body stays as empty as it was
    }
    return $apis.bodyLimit(limit)(next)(c);
  } finally {
    held.release();
  }
});
