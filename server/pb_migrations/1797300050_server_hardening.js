/// <reference path="../pb_data/types.d.ts" />
// Closes what the first schema left open: sign-in by code only, one settings record even under
// parallel creates, favourites written by their owner, issued documents as PDF only, and a log of
// code requests for the per-address limit.
migrate((db) => {
  const dao = new Dao(db);
  const isOffice = '(@request.auth.role = "admin" || @request.auth.role = "dispatcher")';

  // an admin who sets another user's password must not be able to sign in as that user
  const users = dao.findCollectionByNameOrId("users");
  users.options.set("allowEmailAuth", false);
  users.options.set("allowUsernameAuth", false);
  users.options.set("allowOAuth2Auth", false);
  dao.saveCollection(users);

  // keep the oldest record if earlier parallel first reads created more than one
  const settings = dao.findCollectionByNameOrId("app_settings");
  const extra = dao.findRecordsByFilter("app_settings", "id != ''", "created,id", 1000, 1);
  for (const record of extra) dao.deleteRecord(record);
  // the expression is the same for every row, so a second row breaks the unique index
  settings.indexes = ["CREATE UNIQUE INDEX idx_app_settings_single ON app_settings ((id IS NOT NULL))"];
  dao.saveCollection(settings);

  const favourites = dao.findCollectionByNameOrId("offer_favourites");
  const own = "user = @request.auth.id";
  favourites.createRule = `${isOffice} && ${own}`;
  favourites.updateRule = `${isOffice} && ${own} && (@request.data.user:isset = false || @request.data.user = @request.auth.id)`;
  favourites.deleteRule = `${isOffice} && ${own}`;
  dao.saveCollection(favourites);

  const offers = dao.findCollectionByNameOrId("offers");
  const pdf = offers.schema.getFieldByName("issued_pdf");
  offers.schema.addField(new SchemaField({
    id: pdf.id, name: "issued_pdf", type: "file",
    options: { maxSelect: 1, maxSize: 20 * 1024 * 1024, mimeTypes: ["application/pdf"], thumbs: [], protected: true },
  }));
  dao.saveCollection(offers);

  const otp = dao.findCollectionByNameOrId("otp_codes");
  otp.indexes = ["CREATE INDEX idx_otp_codes_user ON otp_codes (user)"];
  dao.saveCollection(otp);

  // one row per code request, for the limit per address; only hook code reads and writes it
  dao.saveCollection(new Collection({
    name: "otp_requests", type: "base",
    listRule: null, viewRule: null, createRule: null, updateRule: null, deleteRule: null,
    schema: [
      { name: "user", type: "relation", required: true, options: { collectionId: users.id, cascadeDelete: true, minSelect: null, maxSelect: 1, displayFields: null } },
      { name: "requested_at", type: "number", options: {} },
    ],
    indexes: ["CREATE INDEX idx_otp_requests_user ON otp_requests (user, requested_at)"],
  }));
}, (db) => {
  const dao = new Dao(db);
  dao.deleteCollection(dao.findCollectionByNameOrId("otp_requests"));

  const otp = dao.findCollectionByNameOrId("otp_codes");
  otp.indexes = [];
  dao.saveCollection(otp);

  const offers = dao.findCollectionByNameOrId("offers");
  const pdf = offers.schema.getFieldByName("issued_pdf");
  offers.schema.addField(new SchemaField({
    id: pdf.id, name: "issued_pdf", type: "file",
    options: { maxSelect: 1, maxSize: 20 * 1024 * 1024, mimeTypes: [], thumbs: [], protected: true },
  }));
  dao.saveCollection(offers);

  const isOffice = '@request.auth.role = "admin" || @request.auth.role = "dispatcher"';
  const favourites = dao.findCollectionByNameOrId("offer_favourites");
  favourites.createRule = isOffice;
  favourites.updateRule = isOffice;
  favourites.deleteRule = isOffice;
  dao.saveCollection(favourites);

  const settings = dao.findCollectionByNameOrId("app_settings");
  settings.indexes = [];
  dao.saveCollection(settings);

  const users = dao.findCollectionByNameOrId("users");
  users.options.set("allowEmailAuth", true);
  users.options.set("allowUsernameAuth", true);
  users.options.set("allowOAuth2Auth", true);
  dao.saveCollection(users);
});
