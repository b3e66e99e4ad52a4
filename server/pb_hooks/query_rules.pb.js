/// <reference path="../pb_data/types.d.ts" />
// The filter, sort and expand of every read (query_rules.js): the record API and what answers with
// records (the sign-in and the record routes of these hooks), before the server runs them.
routerUse((next) => (c) => {
  const query = c.request().url.query();
  const params = { filter: query.get("filter"), sort: query.get("sort"), expand: query.get("expand") };
  if (!params.filter && !params.sort && !params.expand) return next(c);
  const path = c.request().url.path;
  const bases = [
    [/^\/api\/collections\/([^/]+)\//, null],
    [/^\/api\/brantel\/weighings\//, "weighing_records"],
    [/^\/api\/brantel\/offers\//, "offers"],
  ];
  let collection = null;
  for (const [route, name] of bases) {
    const m = path.match(route);
    if (m) {
      collection = name || m[1];
      break;
    }
  }
  if (collection === null) return next(c);
  try {
    // the caller from the context: the request's info would read the body, which is not ours to read
    const caller = new RequestInfo({
      context: "default", method: c.request().method, authRecord: c.get("authRecord"), admin: c.get("admin"),
    });
    require(`${__hooks}/query_rules.js`).check(caller, collection, params);
  } catch (e) {
    const status = e && typeof e.code === "number" ? e.code : 400;
    return c.json(status, { code: status, message: e.message || require(`${__hooks}/query_rules.js`).MALFORMED, data: {} });
  }
  return next(c);
});

// A subscription's options carry a filter and an expand that run for every change it is told of.
onRealtimeBeforeSubscribeRequest((e) => {
  const rules = require(`${__hooks}/query_rules.js`);
  const info = $apis.requestInfo(e.httpContext);
  for (const subscription of e.subscriptions) {
    // read as the server reads it: the topic is a URL whose query may hold "options" (JSON)
    const at = subscription.indexOf("?");
    if (at < 0) continue;
    const collection = subscription.slice(0, at).split("/")[0];
    for (const pair of subscription.slice(at + 1).split("&")) {
      const eq = pair.indexOf("=");
      const key = eq < 0 ? pair : pair.slice(0, eq);
      const value = eq < 0 ? "" : pair.slice(eq + 1);
      let text;
      try {
        if (decodeURIComponent(key.replace(/\+/g, " ")) !== "options") continue;
        text = decodeURIComponent(value.replace(/\+/g, " "));
      } catch (_) {
        throw new BadRequestError(rules.MALFORMED);
      }
      const query = rules.subscriptionOptions(text).query || {};
      rules.check(info, collection, { filter: query.filter, sort: query.sort, expand: query.expand });
    }
  }
});
