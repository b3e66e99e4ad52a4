/// <reference path="../pb_data/types.d.ts" />
// What a request body may weigh, whatever its framing (a chunked body declares no length). The
// routes of these hooks get their body read here, before any handler, through lib.readBody: past
// the route's limit reading stops and the answer is 413. The server's own routes (record API,
// realtime, admin) read their body themselves; the server's limited reader bounds them, so that a
// read past the limit fails (400, or 413 when the length was declared). Backups are uploaded
// through their own route and are not bounded here.
routerUse((next) => (c) => {
  // no route reads the body of these; long-lived ones (realtime) pass straight on
  if (["GET", "HEAD", "OPTIONS"].includes(c.request().method)) return next(c);
  const MB = 1024 * 1024;
  const HOOK_DEFAULT = 1 * MB;
  const SERVER_DEFAULT = 16 * MB;
  const path = c.request().url.path;

  const limits = [
    // the document and the costings, each up to their field's 5 MB, plus the header
    { route: /^\/api\/brantel\/offers\/save$/, limit: 10 * MB + 64 * 1024 },
    {
      route: /^\/api\/brantel\/weighings\/[^/]+\/email$/,
      limit: require(`${__hooks}/weighings_rules.js`).EMAIL_BODY_MAX,
      message: "Der Wiegeschein ist größer als 5 MB.",
    },
    // up to 50 record writes
    { route: /^\/api\/batch$/, limit: SERVER_DEFAULT, multipart: true },
    { route: /^\/api\/collections\/users\/(request-otp|auth-with-otp)$/, limit: 64 * 1024 },
    { route: /^\/api\/brantel\//, limit: HOOK_DEFAULT },
  ];
  const own = limits.find((entry) => entry.route.test(path));
  if (!own) {
    if (!path.startsWith("/api/") || path.startsWith("/api/backups")) return next(c);
    return $apis.bodyLimit(SERVER_DEFAULT)(next)(c);
  }
  const lib = require(`${__hooks}/lib.js`);
  // a multipart batch is read by its route, within the same limit
  if (own.multipart && lib.isMultipart(c)) return $apis.bodyLimit(own.limit)(next)(c);
  const size = own.limit >= MB ? `${String(Math.round(own.limit / MB * 10) / 10).replace(".", ",")} MB`
    : `${Math.round(own.limit / 1024)} KB`;
  const message = own.message || `Die Anfrage ist größer als ${size}.`;
  try {
    lib.readBody(c, own.limit, message);
  } catch (e) {
    const status = e && typeof e.code === "number" ? e.code : 400;
    return c.json(status, { code: status, message: e.message || "Die Anfrage konnte nicht gelesen werden.", data: {} });
  }
  return next(c);
});
