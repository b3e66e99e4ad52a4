/// <reference path="../pb_data/types.d.ts" />
// What a request body may weigh, whatever its framing (a chunked body declares no length), how fast
// it must arrive, and what all bodies in flight may take together (body_budget.js: beyond it 503).
// Every body under /api/ is read here, before any handler, as it arrives: past the route's limit
// the answer is 413, too slow 408. The routes of these hooks get their JSON object from it
// (requests.parseObject); a JSON body with more values than the program ever sends is refused before
// it is decoded. The server's own routes get the bytes handed on, and read them as before. A body
// is taken only from a caller who is signed in, except on the sign-in routes and realtime: every
// collection's create and update rule asks for a sign-in, so nobody else's body could be of use.
// GET, HEAD, OPTIONS and DELETE take no body at all. Backups are uploaded through their own route
// and are not bounded here.
// The program sends no body with GET, HEAD, OPTIONS or DELETE, and the server would still decode
// one for its rules: refused before any route runs. Long-lived ones (realtime) pass straight on.
routerPre((next) => (c) => {
  if (!["GET", "HEAD", "OPTIONS", "DELETE"].includes(c.request().method) || c.request().contentLength === 0) {
    return next(c);
  }
  const budget = require(`${__hooks}/body_budget.js`);
  return budget.refuse(c, 400, budget.NO_BODY);
});

routerUse((next) => (c) => {
  const budget = require(`${__hooks}/body_budget.js`);
  if (["GET", "HEAD", "OPTIONS", "DELETE"].includes(c.request().method)) return next(c);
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
    { route: /^\/api\/batch$/, limit: SERVER_DEFAULT, multipart: true },
    { route: /^\/api\/collections\/users\/(request-otp|auth-with-otp)$/, limit: SIGN_IN },
    { route: /^\/api\/brantel\//, limit: HOOK_DEFAULT },
  ];
  // the server's own routes, which read their body themselves
  const serverLimits = [
    { route: /^\/api\/(admins|collections\/[^/]+)\/(auth-with-password|auth-refresh|request-[a-z-]+|confirm-[a-z-]+)$/, limit: 4 * 1024 },
    { route: /^\/api\/realtime$/, limit: 64 * 1024 },
    { route: /^\/api\/files\/token$/, limit: SIGN_IN },
  ];

  // where a caller who is not signed in may send a body
  const anonymous = /^\/api\/((admins|collections\/[^/]+)\/(auth-with-password|auth-with-oauth2|auth-refresh|request-[a-z-]+|confirm-[a-z-]+|auth-with-otp)|realtime)$/;

  const lib = require(`${__hooks}/requests.js`);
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

  // nobody signed in: whatever the route, the body takes nothing of the budget
  // (from the context: the request's info would read the whole body first)
  if (!c.get("authRecord") && !c.get("admin") && !anonymous.test(path)) {
    return budget.refuse(c, 401, "Bitte zuerst anmelden.");
  }
  const held = budget.share(lib.peerAddress(c));
  const multipart = lib.isMultipart(c);
  // A body that declares no length, its whole limit already charged: read through the server's
  // limited reader, which fails one byte past the limit.
  const chunked = (message) => {
    if (own && own.multipart && multipart) {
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
    if (record && !multipart) {
      let text;
      try {
        text = budget.readText(c, limit, message);
        budget.chargeValues(held, text);
      } catch (e) {
        return budget.errorReply(c, e, budget.UNREADABLE);
      }
      if (text !== "") budget.resupply(c, text);
    }
    return $apis.bodyLimit(limit)(next)(c);
  };

  const cost = own ? budget.COST.hook : record ? budget.COST.record : budget.COST.server;
  try {
    const message = (own && own.message) || `Die Anfrage ist größer als ${sizeText(limit)}.`;
    let bytes;
    try {
      bytes = budget.receive(c, limit, message, held, cost, !multipart && Boolean(own || record));
    } catch (e) {
      return budget.errorReply(c, e, budget.UNREADABLE);
    }
    if (bytes === null) return chunked(message);
    try {
      if (own && own.multipart && multipart) {
        budget.resupply(c, bytes);
        lib.readBatchForm(c, held);
      } else if (own) {
        const text = budget.textOf(bytes);
        $apis.requestInfo(c).data = lib.parseObject(text);
      } else if (record && !multipart) {
        // counted before the record API decodes it (more than once)
        const text = budget.textOf(bytes);
        if (text !== "") budget.resupply(c, text); // an empty body stays as empty as it was
      } else if (bytes.byteLength > 0) {
        budget.resupply(c, bytes);
      }
    } catch (e) {
      return budget.errorReply(c, e, budget.UNREADABLE);
    }
    return next(c);
  } finally {
    held.release();
  }
});
