/// <reference path="../pb_data/types.d.ts" />
// Administrators of the record server bypass every collection rule, so none is ever made over HTTP:
// without this, an empty server lets anyone who reaches it create the first one. They are made on
// the server's own machine: at the first start (below) or with `brantel-server-admin create` while the
// service is stopped (never beside it: a second process on the data folder deletes its write-ahead log).

onAdminBeforeCreateRequest(() => {
  throw new ForbiddenError(
    "Administratoren werden nur auf dem Server selbst angelegt (brantel-server-admin create, bei angehaltenem Dienst).");
});

// The first start of an empty data folder makes one administrator with a random password and keeps
// the sign-in beside the data folder, readable by its owner only: never inside it, where every backup
// would carry it. Runs after the migrations and before the server listens, so there is no moment
// without one.
$app.onBeforeServe().add(() => {
  if ($app.dao().totalAdmins() > 0) return;
  const email = "admin@brantel.invalid";
  const password = $security.randomString(32);
  const dir = $app.dataDir().startsWith("/") ? $app.dataDir() : `${$os.getwd()}/${$app.dataDir()}`;
  const path = `${$filepath.dir($filepath.clean(dir))}/admin-password`;
  try {
    $os.remove(path); // the mode below applies to a new file only
  } catch (_) {
    // there was none
  }
  $os.writeFile(path, `E-Mail: ${email}\nPasswort: ${password}\n`, 0o600);
  // written before the account exists: a failed write leaves no administrator nobody can sign in as
  const admin = new Admin();
  admin.email = email;
  admin.setPassword(password);
  $app.dao().saveAdmin(admin);
  console.log(`Administrator angelegt; Anmeldung in ${path} (nur für den Eigentümer lesbar)`);
});

// The firm's name and the server's address, for the mails and the admin interface: taken from the
// environment (BRANTEL_APP_NAME, BRANTEL_APP_URL) while the settings still hold the record server's
// own defaults, so what the administrator sets in the admin interface later stays.
$app.onBeforeServe().add(() => {
  const settings = $app.settings();
  const name = $os.getenv("BRANTEL_APP_NAME").trim();
  const url = $os.getenv("BRANTEL_APP_URL").trim();
  let changed = false;
  if (name !== "" && settings.meta.appName === "Acme") {
    settings.meta.appName = name;
    changed = true;
  }
  if (url !== "" && settings.meta.appUrl === "http://localhost:8090") {
    settings.meta.appUrl = url;
    changed = true;
  }
  if (changed) $app.dao().saveSettings(settings);
});

// The administrators' password sign-in counts its failures per identity and per address within a
// window, as the code sign-in counts its attempts; past either limit it answers 429 without
// checking the password. The identity is the one the server itself took from the body (its decoder
// matches keys of any case and keeps the later of two), so a decoy key beside it changes nothing.
// Each attempt is counted before the password is checked (and uncounted when it succeeds), so
// parallel guesses cannot outrun the limit.
onAdminBeforeAuthWithPasswordRequest((e) => {
  const lib = require(`${__hooks}/sign_in.js`);
  const identity = String(e.identity || "").trim().toLowerCase();
  const address = require(`${__hooks}/requests.js`).peerAddress(e.httpContext);
  const now = Date.now();
  let refused = false;
  const attempt = new DynamicModel({ id: "" });
  $app.dao().runInTransaction((tx) => {
    const since = now - lib.ADMIN_SIGN_IN_WINDOW_MS;
    tx.db().newQuery("DELETE FROM admin_sign_in_failures WHERE at <= {:since}").bind({ since }).execute();
    const counted = (field, value) => {
      const found = new DynamicModel({ n: 0 });
      tx.db().newQuery(`SELECT COUNT(*) AS n FROM admin_sign_in_failures WHERE [[${field}]] = {:value}`)
        .bind({ value }).one(found);
      return found.n;
    };
    if (counted("identity", identity) >= lib.ADMIN_SIGN_IN_MAX_PER_IDENTITY ||
      counted("address", address) >= lib.ADMIN_SIGN_IN_MAX_PER_ADDRESS) {
      refused = true;
      return;
    }
    const row = new Record(tx.findCollectionByNameOrId("admin_sign_in_failures"), { identity, address, at: now });
    tx.saveRecord(row);
    attempt.id = row.id;
  });
  if (refused) throw new ApiError(429, "Zu viele fehlgeschlagene Anmeldungen. Bitte später erneut versuchen.");
  e.httpContext.set("brantelAdminSignInAttempt", attempt.id); // a failed sign-in stays counted
});

onAdminAfterAuthWithPasswordRequest((e) => {
  const id = e.httpContext.get("brantelAdminSignInAttempt");
  if (!id) return;
  // through a transaction: the server's writes take turns there, a write beside them breaks theirs
  $app.dao().runInTransaction((tx) => {
    tx.db().newQuery("DELETE FROM admin_sign_in_failures WHERE id = {:id}").bind({ id }).execute();
  });
});
