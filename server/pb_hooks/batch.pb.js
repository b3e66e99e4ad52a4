/// <reference path="../pb_data/types.d.ts" />
// POST /api/batch {"requests":[{"method","url","body"}]} -> 200 [{"status","body"}]
// The body is JSON, or multipart/form-data with that JSON in the field "@jsonPayload" and the files
// of request i's field f as parts "requests.i.f" (as the server's own JavaScript client sends it).
// All writes run in one transaction with the caller's collection rules and the record API's guards
// and value rules; any failure answers 400 and leaves nothing written. More than 50 requests, or a
// body that is not an object, is refused before any request runs.
routerAdd("POST", "/api/batch", (c) => {
  const lib = require(`${__hooks}/requests.js`);
  const rules = require(`${__hooks}/rules.js`);
  const info = $apis.requestInfo(c);
  const files = lib.batchFiles(c); // request index -> field -> file headers; the form was read before
  const requests = info.data.requests;
  if (!Array.isArray(requests) || requests.length === 0) {
    return c.json(400, { code: 400, message: "Der Stapel braucht mindestens eine Anfrage.", data: {} });
  }
  if (requests.length > lib.BATCH_MAX_REQUESTS) {
    return c.json(400, {
      code: 400, message: `Ein Stapel darf höchstens ${lib.BATCH_MAX_REQUESTS} Anfragen enthalten.`, data: {},
    });
  }
  // a body must be an object, as the record API requires; absent means empty
  const bodyOf = (r) => (r && r.body !== undefined && r.body !== null ? r.body : {});
  const badBody = requests.findIndex((r) => {
    const body = bodyOf(r);
    return typeof body !== "object" || Array.isArray(body);
  });
  if (badBody >= 0) {
    return c.json(400, {
      code: 400, message: "Failed to load the submitted data due to invalid formatting.",
      data: { requests: { [String(badBody)]: { code: "batch_request_failed", message: "Batch request failed." } } },
    });
  }

  const results = [];
  let failure = null; // set before throwing, read after the rollback
  const fail = (index, status, message, data) => {
    failure = { index, status, message, data: data || {} };
    throw new Error(message); // any throw inside runInTransaction rolls back
  };
  // ApiErrors (also from hooks) keep .code/.message/.data; form validation errors carry field errors in .value
  const failFrom = (index, e, fallback) => {
    if (e && typeof e.code === "number") fail(index, e.code, e.message, e.data);
    const refusal = require(`${__hooks}/refusals.js`).refusalOf(e && e.value); // model hooks, triggers
    if (refusal) fail(index, 400, refusal.message, refusal.data);
    fail(index, 400, fallback, new BadRequestError(fallback, e && e.value).data);
  };
  // the record API's value and record rules run on the filled record right before it is saved, as its
  // request hooks do
  const submit = (index, dao, form, original, body, fallback) => {
    try {
      form.submit((next) => (filled) => {
        try {
          rules.checkWrite(dao, filled, original, body, !!info.admin);
        } catch (e) { failFrom(index, e, fallback); }
        return next(filled);
      });
    } catch (e) {
      if (failure) throw e;
      failFrom(index, e, fallback);
    }
  };
  const addFiles = (index, form) => {
    const fields = files && files[index];
    if (!fields) return;
    for (const [field, headers] of Object.entries(fields)) {
      try {
        form.addFiles(field, ...headers.map((h) => $filesystem.fileFromMultipart(h)));
      } catch (e) {
        failFrom(index, e, "Die Datei konnte nicht gelesen werden.");
      }
    }
  };
  const decode = (index, s) => {
    try { return decodeURIComponent(s); } catch (_) { return fail(index, 400, "Unsupported batch url."); }
  };

  try {
    $app.dao().runInTransaction((txDao) => { // txDao only: a write through $app.dao() in here hangs every write
      requests.forEach((r, i) => {
        const method = String((r && r.method) || "").toUpperCase();
        const m = String((r && r.url) || "").match(/^\/api\/collections\/([^/?]+)\/records(?:\/([^/?]+))?\/?(?:\?(.*))?$/);
        if (!m) fail(i, 400, "Unsupported batch url.");
        const query = {};
        for (const kv of (m[3] || "").split("&").filter(Boolean)) {
          const [k, v = ""] = kv.split("=");
          query[decode(i, k)] = decode(i, v.replace(/\+/g, " "));
        }
        const expands = (query.expand || "").split(",").map((s) => s.trim()).filter(Boolean);

        let col;
        try { col = txDao.findCollectionByNameOrId(decode(i, m[1])); }
        catch (_) { fail(i, 404, "Missing collection context."); }
        // the answer's expand reads as the record API's does
        try { require(`${__hooks}/query_rules.js`).check(info, col.name, { expand: query.expand }); }
        catch (e) { failFrom(i, e, "Request refused."); }

        const body = bodyOf(r);
        const ruleInfo = new RequestInfo({ // what @request.* sees in the rules
          context: "default", method, query, data: body, headers: info.headers,
          authRecord: info.authRecord, admin: info.admin,
        });
        const manageRule = col.isAuth() ? col.authOptions().manageRule : null;

        let record;
        if (method === "POST" && !m[2]) {
          record = new Record(col);
          try { rules.guardRequest(txDao, method, record); } catch (e) { failFrom(i, e, "Request refused."); }
          const form = new RecordUpsertForm($app, record);
          form.setDao(txDao);
          // auth records: decided against the manage rule once the row exists, as the record API does
          if (col.isAuth()) form.setFullManageAccess(true);
          form.loadData(body); // a client-chosen "id" is taken over
          addFiles(i, form);
          submit(i, txDao, form, null, body, "Failed to create record.");
          // like the record API: the create rule is checked against the inserted row, inside the transaction
          if (!txDao.canAccessRecord(record, ruleInfo, col.createRule)) fail(i, 400, "Failed to create record.");
          if (col.isAuth() && record.verified() && !txDao.canAccessRecord(record, ruleInfo, manageRule)) {
            record.setVerified(false); // only managers may mark an account verified
            txDao.saveRecord(record);
          }
        } else if ((method === "PATCH" || method === "DELETE") && m[2]) {
          try { record = txDao.findRecordById(col.id, decode(i, m[2])); }
          catch (_) { fail(i, 404, "The requested resource wasn't found."); }
          if (!txDao.canAccessRecord(record, ruleInfo, method === "PATCH" ? col.updateRule : col.deleteRule)) {
            fail(i, 404, "The requested resource wasn't found.");
          }
          try { rules.guardRequest(txDao, method, record); } catch (e) { failFrom(i, e, "Request refused."); }
          if (method === "DELETE") {
            try { txDao.deleteRecord(record); } catch (e) { failFrom(i, e, "Failed to delete record."); }
            results.push({ status: 204, body: null });
            return;
          }
          const form = new RecordUpsertForm($app, record);
          form.setDao(txDao);
          if (col.isAuth()) form.setFullManageAccess(txDao.canAccessRecord(record, ruleInfo, manageRule));
          form.loadData(body);
          addFiles(i, form);
          submit(i, txDao, form, record.originalCopy(), body, "Failed to update record.");
        } else {
          fail(i, 400, "Unsupported batch request.");
        }
        $apis.enrichRecord(c, txDao, record, ...expands); // expand with the related collections' view rules
        results.push({ status: 200, body: record });
      });
    });
  } catch (e) {
    if (!failure) console.log("batch failed:", String(e));
    const f = failure || { index: -1, status: 400, message: "Batch transaction failed.", data: {} };
    // the failing request's own message goes on top: it is what the client shows
    return c.json(400, {
      code: 400, message: f.message,
      data: {
        requests: {
          [String(f.index)]: {
            code: "batch_request_failed", message: "Batch request failed.",
            response: { code: f.status, message: f.message, data: f.data },
          },
        },
      },
    });
  }
  return c.json(200, results);
}, $apis.requireRecordAuth("users"));
