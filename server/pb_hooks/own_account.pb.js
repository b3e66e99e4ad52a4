/// <reference path="../pb_data/types.d.ts" />
// An administrator may neither delete the own account nor change the own role: the collection's
// rules refuse both, which the record API answers as a record not found. Such a refusal of the
// signed-in administrator's own record says what it is, in German.
onBeforeApiError((e) => {
  try {
    if (!e.error || e.error.code !== 404) return;
    const c = e.httpContext;
    const method = String(c.request().method).toUpperCase();
    if ((method !== "DELETE" && method !== "PATCH") || !String(c.path()).endsWith("/records/:id")) return;
    const auth = c.get("authRecord");
    if (!auth || auth.id !== c.pathParam("id") || auth.getString("role") !== "admin") return;
    const users = $app.dao().findCollectionByNameOrId("users");
    if (c.pathParam("collection") !== users.name && c.pathParam("collection") !== users.id) return;
    e.error.code = 403;
    e.error.message = method === "DELETE"
      ? "Das eigene Benutzerkonto kann nicht gelöscht werden."
      : "Die eigene Rolle kann nicht geändert werden.";
    e.error.data = {};
  } catch (_) {
    // not a refusal of the own account: the answer stays as it is
  }
});
