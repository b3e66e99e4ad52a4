/// <reference path="../pb_data/types.d.ts" />
// Every collection of the office program, its access rules and the one settings record.
// Enumerations are text fields so that legacy and unknown values can still be stored and read.
migrate((db) => {
  const dao = new Dao(db);

  const signedIn = '@request.auth.id != ""';
  const isAdmin = '@request.auth.role = "admin"';
  const isOffice = '@request.auth.role = "admin" || @request.auth.role = "dispatcher"';

  const JSON_MAX = 5 * 1024 * 1024;
  const text = (name) => ({ name, type: "text", options: {} });
  const number = (name) => ({ name, type: "number", options: {} });
  const bool = (name) => ({ name, type: "bool", options: {} });
  const date = (name) => ({ name, type: "date", options: {} });
  const json = (name) => ({ name, type: "json", options: { maxSize: JSON_MAX } });
  const rel = (name, target, extra) => ({
    name, type: "relation",
    options: Object.assign({ collectionId: target.id, cascadeDelete: false, minSelect: null, maxSelect: 1, displayFields: null }, extra || {}),
  });
  const multi = (name, target) => rel(name, target, { maxSelect: null });
  const texts = (...names) => names.map(text);
  const numbers = (...names) => names.map(number);

  const rules = (write, del) => ({
    listRule: signedIn, viewRule: signedIn,
    createRule: write, updateRule: write, deleteRule: del === undefined ? write : del,
  });
  const create = (name, access, schema, indexes) => {
    const collection = new Collection(Object.assign({ name, type: "base", schema, indexes: indexes || [] }, access));
    dao.saveCollection(collection);
    return collection;
  };

  // built-in auth collection: it already has name and avatar
  const users = dao.findCollectionByNameOrId("users");
  users.schema.addField(new SchemaField(text("role")));
  users.listRule = signedIn;
  users.viewRule = signedIn;
  users.createRule = isAdmin;
  // an admin may save their own record with the role unchanged, but not give themselves another one
  users.updateRule = isAdmin + " && (@request.data.role:isset = false || id != @request.auth.id || @request.data.role = role)";
  users.deleteRule = isAdmin + " && id != @request.auth.id";
  users.options.set("manageRule", isAdmin); // assigning options.manageRule directly is silently lost
  dao.saveCollection(users);

  const clients = create("clients", rules(signedIn), [
    ...texts("name", "company_name"),
    bool("is_company"),
    ...texts("street", "house_number", "postal_code", "city", "ortsteil"),
    ...numbers("latitude", "longitude"),
    ...texts("phone", "email", "fax", "website", "lexware_contact_id", "invoice_ninja_client_id",
      "country", "bundesland", "regierungsbezirk", "kreis"),
    ...numbers("zaehler", "debitor_nr"),
    ...texts("erzeugernummer", "versandart", "price_group", "payment_method", "billing_cycle"),
    number("payment_term_days"),
    text("remuneration_method"),
    number("remuneration_term_days"),
    ...texts("vat_id", "tax_number"),
    number("open_balance"),
    ...texts("iban", "bic", "bank_name", "account_holder"),
    bool("sepa_mandat"),
    text("sepa_mandat_reference"),
    date("sepa_mandat_date"),
    text("sepa_mandat_notes"),
  ]);

  const sites = create("construction_sites", rules(signedIn), [
    text("nickname"),
    rel("client", clients),
    ...texts("street", "house_number", "postal_code", "city", "ortsteil"),
    ...numbers("latitude", "longitude"),
    ...texts("country", "bundesland", "regierungsbezirk", "kreis"),
    date("planned_start"), date("planned_end"),
    ...texts("status", "site_type"),
    rel("responsible_user", users),
    text("notes"),
  ]);

  create("articles", rules(signedIn), [
    ...texts("name", "description", "unit_name"),
    ...numbers("unit_price_net", "tax_rate"),
    text("category"),
    bool("is_active"),
    number("sort_order"),
  ]);

  const trucks = create("truck_configurations", rules(signedIn), [
    ...texts("name", "identifier"),
    ...numbers("hourly_rate", "payload_tons", "total_weight_tons", "maut_per_km"),
  ]);

  create("location_prices", rules(signedIn), [
    ...texts("city_name", "postal_code", "ortsteil"),
    ...numbers("km_one_way", "mulde_anstellen", "mulde_abholen_tauschen", "container_anstellen",
      "container_abholen_tauschen", "kombi_anstellen", "kombi_abholen_tauschen", "maut_mulde_anstellen",
      "maut_mulde_abholen_tauschen", "maut_container_anstellen", "maut_container_abholen_tauschen",
      "maut_kombi_anstellen", "maut_kombi_abholen_tauschen", "materiallieferung", "maut_materiallieferung",
      "bagger", "maut_bagger"),
    date("valid_from"),
  ]);

  const bulkGoods = create("bulk_goods_prices", rules(signedIn), [
    ...texts("name", "eak_number", "direction", "customer_type", "unit"),
    ...numbers("price", "tax_rate"),
    text("flat_rate_group"),
    number("flat_rate_limit_kg"),
    ...texts("category", "cbm_to_ton_ratio"),
    date("valid_from"),
  ]);

  const vehicles = create("vehicles", rules(signedIn), [
    ...texts("type", "nickname", "number_plate"),
    rel("assigned_user", users),
    ...numbers("latitude", "longitude"),
    date("location_updated"),
    json("excluded_container_types"), json("additional_container_types"),
    rel("truck_configuration", trucks),
  ]);

  const equipment = create("equipment", rules(signedIn), [
    ...texts("name", "identifier", "category", "status"),
    bool("is_rentable"),
    number("daily_rental_rate"),
    rel("current_site", sites),
    bool("is_at_homebase"),
    date("assignment_start"), date("assignment_end"),
    text("notes"),
  ]);

  const containers = create("containers", rules(signedIn), [
    ...texts("identifier", "container_type", "waste_type", "ownership"),
    rel("current_site", sites),
    bool("is_at_homebase"),
  ]);

  const tours = create("tours", rules(signedIn), [
    rel("vehicle", vehicles),
    date("date"),
    ...texts("status", "notes"),
  ]);

  create("tour_steps", rules(signedIn), [
    rel("tour", tours, { cascadeDelete: true }),
    rel("site", sites),
    text("action"),
    rel("container", containers),
    number("order_index"),
    bool("completed"),
    number("estimated_hours"),
  ]);

  const offers = create("offers", rules(isOffice), [
    ...texts("lexware_id", "invoice_ninja_id", "document_type", "source_type", "source_id"),
    rel("client", clients),
    rel("construction_site", sites),
    ...texts("title", "introduction", "remark", "notes", "status"),
    date("voucher_date"),
    ...numbers("total_net", "total_gross"),
    json("line_items_json"),
    number("lexware_version"),
    // parent_offer points into this collection: added below, once the id exists
    number("abschlag_number"),
    bool("is_schlussrechnung"),
    json("weighing_checkout"), json("offer_document"),
    number("edit_revision"),
    ...texts("finalization_state", "issued_number"),
    { name: "issued_pdf", type: "file", options: { maxSelect: 1, maxSize: 20 * 1024 * 1024, mimeTypes: [], thumbs: [], protected: true } },
    ...texts("review_state", "assigned_to", "revision_of"),
  ]);
  offers.schema.addField(new SchemaField(rel("parent_offer", offers)));
  dao.saveCollection(offers);

  create("container_bookings", rules(signedIn), [
    rel("client", clients),
    rel("construction_site", sites),
    ...texts("requested_container_type", "waste_type", "transport_action"),
    rel("assigned_container", containers),
    rel("vehicle", vehicles),
    date("start_date"), date("end_date"),
    ...texts("preferred_time_start", "preferred_time_end", "street", "postal_code", "city", "ortsteil"),
    ...numbers("latitude", "longitude"),
    ...texts("status", "notes", "admin_notes"),
    multi("linked_offers", offers),
  ]);

  create("equipment_rentals", rules(signedIn), [
    rel("client", clients),
    rel("equipment", equipment),
    text("requested_category"),
    rel("construction_site", sites),
    date("start_date"), date("end_date"),
    number("daily_rate"),
    ...texts("street", "postal_code", "city", "ortsteil"),
    ...numbers("latitude", "longitude"),
    ...texts("status", "notes", "admin_notes"),
    multi("linked_offers", offers),
  ]);

  create("offer_costings", rules(isOffice), [rel("offer", offers), json("data")],
    ["CREATE UNIQUE INDEX idx_offer_costings_offer ON offer_costings (offer)"]);

  create("offer_blocks", rules(isOffice), [
    ...texts("kind", "text", "description", "category", "unit"),
    number("price"),
    ...["has_price", "reviewed", "active"].map(bool),
    number("tax_rate"),
    text("review_notes"),
    json("import_source"),
    number("sort_order"),
  ]);

  create("offer_templates", rules(isOffice), [
    ...texts("name", "kind", "description", "category"),
    json("document"),
    ...texts("introduction", "remark"),
    bool("active"),
    rel("author", users),
  ]);

  const favourites = create("offer_favourites", rules(isOffice), [rel("user", users), text("source")]);
  favourites.listRule = signedIn + " && user = @request.auth.id";
  favourites.viewRule = signedIn + " && user = @request.auth.id";
  dao.saveCollection(favourites);

  const weighings = create("weighing_records", rules(signedIn, null), [
    ...texts("number_plate", "plate_key"),
    rel("client", clients),
    rel("construction_site", sites),
    text("construction_site_text"),
    rel("material", bulkGoods),
    text("material_name"),
    number("weight_in"), date("weight_in_time"),
    number("weight_out"), date("weight_out_time"),
    number("net_weight"),
    ...texts("direction", "status"),
    rel("offer", offers),
    ...texts("weighing_session", "notes"),
    json("price_snapshot"),
    text("measurement_mode"),
    number("quantity"),
    text("quantity_unit"),
    json("receipt_snapshot"),
    number("revision"),
    bool("weight_simulated"),
  ], ["CREATE INDEX idx_weighing_records_plate_key ON weighing_records (plate_key)"]);

  create("inventory_transactions", rules(signedIn, null), [
    text("material_name"),
    rel("bulk_goods_price", bulkGoods),
    number("quantity_tons"),
    text("transaction_type"),
    rel("weighing_record", weighings),
    text("notes"),
    number("quantity"),
    text("quantity_unit"),
  ]);

  create("number_plates", rules(signedIn, null), [
    text("number_plate"),
    rel("client", clients),
    rel("construction_site", sites),
  ]);

  create("legacy_transport_orders", rules(null), [
    ...texts("external_number", "client", "client_name", "address", "container_description", "vehicle_name"),
    json("services"),
    date("planned_at"),
  ]);

  // a hook refuses a second record; the application creates the record itself when it is missing
  const settings = create("app_settings",
    { listRule: signedIn, viewRule: signedIn, createRule: signedIn, updateRule: isAdmin, deleteRule: null },
    [text("scale_ip"), number("scale_port")]);
  dao.saveRecord(new Record(settings, { id: "appsettings0001", scale_ip: "127.0.0.1", scale_port: 1234 }));

  // sign-in codes: only hook code reads and writes them
  create("otp_codes",
    { listRule: null, viewRule: null, createRule: null, updateRule: null, deleteRule: null },
    [
      { name: "user", type: "relation", required: true, options: { collectionId: users.id, cascadeDelete: true, minSelect: null, maxSelect: 1, displayFields: null } },
      text("code_hash"),
      date("expires"),
      number("attempts"),
    ]);
}, (db) => {
  const dao = new Dao(db);
  // referencing collections first
  const names = [
    "otp_codes", "app_settings", "legacy_transport_orders", "number_plates", "inventory_transactions",
    "weighing_records", "offer_favourites", "offer_templates", "offer_blocks", "offer_costings",
    "equipment_rentals", "container_bookings", "offers", "tour_steps", "tours", "containers", "equipment",
    "vehicles", "bulk_goods_prices", "location_prices", "truck_configurations", "articles",
    "construction_sites", "clients",
  ];
  for (const name of names) {
    dao.deleteCollection(dao.findCollectionByNameOrId(name));
  }

  // the auth collection's rules as a fresh installation has them
  const users = dao.findCollectionByNameOrId("users");
  users.schema.removeField(users.schema.getFieldByName("role").id);
  users.listRule = "id = @request.auth.id";
  users.viewRule = "id = @request.auth.id";
  users.createRule = "";
  users.updateRule = "id = @request.auth.id";
  users.deleteRule = "id = @request.auth.id";
  users.options.set("manageRule", null);
  dao.saveCollection(users);
});
