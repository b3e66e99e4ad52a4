// Shared helpers of the hooks. Load with require(`${__hooks}/lib.js`) inside each handler:
// the top-level names of a *.pb.js file are not visible inside its own handlers.

const OTP_DEFAULT_TTL_SECONDS = 5 * 60;

module.exports = {
  OTP_MAX_ATTEMPTS: 5,

  // lifetime of a sign-in code; test servers shorten it through the environment
  otpTtlMs: () => {
    const seconds = Number($os.getenv("OTP_TTL_SECONDS"));
    return (Number.isFinite(seconds) && seconds > 0 ? seconds : OTP_DEFAULT_TTL_SECONDS) * 1000;
  },

  // keyed hash of a code: the user's token key is a per-user secret that also changes with the password
  hashCode: (code, secret) => $security.hs256(code, secret),

  // File name of the code for an address: every UTF-16 unit that is not a letter, a digit or one of
  // "@._-+" becomes "_" (the test helper derives the same name), so no address leaves the folder.
  // The runtime knows no Unicode classes; for letters beyond ASCII its identifier rules stand in
  // (a lone unit that may start an identifier is a letter).
  otpFileName: (email) => {
    const isLetter = (unit) => {
      try {
        new Function(`var ${unit};`); // parsed, never run
        return true;
      } catch (_) {
        return false;
      }
    };
    let name = "";
    for (let i = 0; i < email.length; i++) {
      const unit = email.charAt(i);
      const code = email.charCodeAt(i);
      let keep;
      if (code < 0x80) keep = /^[A-Za-z0-9@._+-]$/.test(unit);
      else keep = !(code >= 0xd800 && code <= 0xdfff) && isLetter(unit);
      name += keep ? unit : "_";
    }
    return name;
  },

  // Write checks shared by the record API's request hooks and the batch route
  // (request hooks do not run for saves made by hook code). Throws an ApiError to refuse.
  guardWrite: (dao, method, record) => {
    const collection = record.collection().name;
    if (collection === "app_settings" && method === "POST") {
      if (dao.findRecordsByFilter("app_settings", "id != ''", "", 1, 0).length > 0) {
        throw new BadRequestError("Es gibt bereits einen Einstellungsdatensatz.");
      }
    }
    if (collection === "offers" && (method === "PATCH" || method === "DELETE")) {
      // a weighing receipt stays as it was issued
      const stored = record.originalCopy().getString("weighing_checkout"); // JSON text; "" or "null" when unset
      if (stored !== "" && stored !== "null") {
        throw new BadRequestError(method === "DELETE"
          ? "Ein Angebot aus einer Wiegung kann nicht gelöscht werden."
          : "Ein Angebot aus einer Wiegung kann nicht geändert werden.");
      }
    }
    if (collection === "clients" && method === "DELETE") {
      // a delete would silently cut these links on 0.22; the office must move or remove them first
      const refs = [
        ["construction_sites", "Baustellen"],
        ["container_bookings", "Containerbuchungen"],
        ["equipment_rentals", "Gerätemieten"],
        ["offers", "Angebote oder Rechnungen"],
        ["weighing_records", "Wiegungen"],
      ].filter(([name]) => dao.findRecordsByExpr(name, $dbx.hashExp({ client: record.id })).length > 0)
        .map(([, label]) => label);
      if (refs.length > 0) {
        throw new BadRequestError("Der Kunde kann nicht gelöscht werden, solange noch " +
          refs.join(", ") + " auf ihn verweisen.");
      }
    }
  },
};
