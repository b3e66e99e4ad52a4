/// <reference path="../pb_data/types.d.ts" />
// Demo data around Leipzig: clients, their construction sites, price tables, articles, fleet and containers.
// Every record has a fixed id so that the down step removes exactly these.
migrate((db) => {
  const dao = new Dao(db);
  const save = (collection, rows) => {
    const target = dao.findCollectionByNameOrId(collection);
    for (const row of rows) dao.saveRecord(new Record(target, row));
  };
  const saxony = { country: "Deutschland", bundesland: "Sachsen", regierungsbezirk: "Leipzig" };
  const company = (fields) => Object.assign({
    is_company: true, price_group: "gewerblich", payment_method: "auf_rechnung", billing_cycle: "monatlich",
    payment_term_days: 14, versandart: "email",
  }, saxony, fields);
  const person = (fields) => Object.assign({
    is_company: false, price_group: "privat", payment_method: "bar", versandart: "post",
  }, saxony, fields);

  save("clients", [
    company({
      id: "democlient00001", name: "Frank Krause", company_name: "Bauunternehmen Krause GmbH",
      street: "Zschochersche Straße", house_number: "48", postal_code: "04229", city: "Leipzig", ortsteil: "Plagwitz",
      latitude: 51.3286, longitude: 12.3352, kreis: "Leipzig", phone: "0341 4928 310", email: "info@krause-bau.example.test",
      website: "krause-bau.example.test", debitor_nr: 10001, vat_id: "DE000000001",
    }),
    company({
      id: "democlient00002", name: "Anja Wagner", company_name: "Garten- und Landschaftsbau Wagner",
      street: "Hauptstraße", house_number: "12", postal_code: "04416", city: "Markkleeberg", ortsteil: "Zöbigker",
      latitude: 51.2702, longitude: 12.3628, kreis: "Landkreis Leipzig", phone: "0341 3587 220",
      email: "kontakt@galabau-wagner.example.test", debitor_nr: 10002, billing_cycle: "zweiwoechentlich",
    }),
    company({
      id: "democlient00003", name: "Uwe Neumann", company_name: "Dachdeckerei Neumann & Söhne OHG",
      street: "Leipziger Straße", house_number: "55", postal_code: "04420", city: "Markranstädt", ortsteil: "",
      latitude: 51.3017, longitude: 12.2236, kreis: "Landkreis Leipzig", phone: "034205 4419 0",
      email: "buero@dach-neumann.example.test", debitor_nr: 10003, payment_method: "firmenlastschrift",
    }),
    company({
      id: "democlient00004", name: "Karsten Hoffmann", company_name: "Hoffmann Tiefbau GmbH",
      street: "Torgauer Straße", house_number: "233", postal_code: "04347", city: "Leipzig", ortsteil: "Schönefeld",
      latitude: 51.3582, longitude: 12.4221, kreis: "Leipzig", phone: "0341 2415 600",
      email: "dispo@hoffmann-tiefbau.example.test", debitor_nr: 10004, payment_term_days: 30, erzeugernummer: "E14730001",
    }),
    company({
      id: "democlient00005", name: "Birgit Schulze", company_name: "Wohnungsgenossenschaft Lindenau eG",
      street: "Merseburger Straße", house_number: "110", postal_code: "04177", city: "Leipzig", ortsteil: "Lindenau",
      latitude: 51.3376, longitude: 12.3305, kreis: "Leipzig", phone: "0341 4806 100",
      email: "technik@wg-lindenau.example.test", debitor_nr: 10005, billing_cycle: "quartalsweise",
    }),
    person({
      id: "democlient00006", name: "Sabine Hartmann", street: "Menckestraße", house_number: "20", postal_code: "04155",
      city: "Leipzig", ortsteil: "Gohlis", latitude: 51.3601, longitude: 12.3651, kreis: "Leipzig",
      phone: "0170 5550 1234", email: "s.hartmann@example.test",
    }),
    person({
      id: "democlient00007", name: "Michael Schmidt", street: "Karl-Liebknecht-Straße", house_number: "101",
      postal_code: "04275", city: "Leipzig", ortsteil: "Südvorstadt", latitude: 51.3191, longitude: 12.3738,
      kreis: "Leipzig", phone: "0157 5550 9876", email: "michael.schmidt@example.test",
    }),
    person({
      id: "democlient00008", name: "Petra Becker", street: "Dorfstraße", house_number: "7", postal_code: "04451",
      city: "Borsdorf", ortsteil: "Panitzsch", latitude: 51.3601, longitude: 12.5461, kreis: "Landkreis Leipzig",
      phone: "034291 5550 42", email: "petra.becker@example.test", payment_method: "abschlag",
    }),
  ]);

  const site = (fields) => Object.assign({ site_type: "baustelle", status: "aktiv", responsible_user: "demouserdisp001" }, saxony, fields);
  save("construction_sites", [
    site({
      id: "demosite0000001", nickname: "Wohnanlage Plagwitz", client: "democlient00001",
      street: "Karl-Heine-Straße", house_number: "90", postal_code: "04229", city: "Leipzig", ortsteil: "Plagwitz",
      latitude: 51.3307, longitude: 12.3322, kreis: "Leipzig", planned_start: "2026-09-01", planned_end: "2027-03-31",
      notes: "Zufahrt über den Hof, Tor ab 7 Uhr offen.",
    }),
    site({
      id: "demosite0000002", nickname: "Kanalbau Schönefeld", client: "democlient00004",
      street: "Volksgartenstraße", house_number: "", postal_code: "04347", city: "Leipzig", ortsteil: "Schönefeld",
      latitude: 51.3631, longitude: 12.4138, kreis: "Leipzig", planned_start: "2026-10-15", planned_end: "2027-01-30",
    }),
    site({
      id: "demosite0000003", nickname: "Dachsanierung Markranstädt", client: "democlient00003",
      street: "Zwenkauer Straße", house_number: "3", postal_code: "04420", city: "Markranstädt", ortsteil: "",
      latitude: 51.2986, longitude: 12.2275, kreis: "Landkreis Leipzig", status: "geplant",
      planned_start: "2027-01-10", planned_end: "2027-02-28",
    }),
    site({
      id: "demosite0000004", nickname: "Garten Hartmann", client: "democlient00006",
      street: "Menckestraße", house_number: "20", postal_code: "04155", city: "Leipzig", ortsteil: "Gohlis",
      latitude: 51.3601, longitude: 12.3651, kreis: "Leipzig", site_type: "lieferadresse",
    }),
    site({
      id: "demosite0000005", nickname: "Außenanlagen Lindenau", client: "democlient00005",
      street: "Lützner Straße", house_number: "75", postal_code: "04177", city: "Leipzig", ortsteil: "Lindenau",
      latitude: 51.3355, longitude: 12.3197, kreis: "Leipzig", status: "pausiert",
      notes: "Arbeiten ruhen bis zur Freigabe durch die Genossenschaft.",
    }),
  ]);

  save("truck_configurations", [
    { id: "demotruck000001", name: "3-Achs-Abroller 26 t", identifier: "ABR26", hourly_rate: 95, payload_tons: 14, total_weight_tons: 26, maut_per_km: 0.35 },
    { id: "demotruck000002", name: "Absetzkipper 18 t", identifier: "ABS18", hourly_rate: 85, payload_tons: 9, total_weight_tons: 18, maut_per_km: 0.27 },
    { id: "demotruck000003", name: "4-Achs-Kipper 32 t", identifier: "KIP32", hourly_rate: 105, payload_tons: 18, total_weight_tons: 32, maut_per_km: 0.35 },
  ]);

  const place = (id, city_name, postal_code, ortsteil, km, base) => ({
    id, city_name, postal_code, ortsteil, km_one_way: km, valid_from: "2026-01-01",
    mulde_anstellen: base, mulde_abholen_tauschen: base + 10,
    container_anstellen: base + 25, container_abholen_tauschen: base + 40,
    kombi_anstellen: base + 45, kombi_abholen_tauschen: base + 60,
    maut_mulde_anstellen: km > 10 ? 4.5 : 0, maut_mulde_abholen_tauschen: km > 10 ? 4.5 : 0,
    maut_container_anstellen: km > 10 ? 6 : 0, maut_container_abholen_tauschen: km > 10 ? 6 : 0,
    maut_kombi_anstellen: km > 10 ? 6 : 0, maut_kombi_abholen_tauschen: km > 10 ? 6 : 0,
    materiallieferung: base - 5, maut_materiallieferung: km > 10 ? 5 : 0,
    bagger: 95, maut_bagger: km > 10 ? 5 : 0,
  });
  save("location_prices", [
    place("demoloc00000001", "Leipzig", "04109", "Zentrum", 6, 80),
    place("demoloc00000002", "Leipzig", "04229", "Plagwitz", 8, 85),
    place("demoloc00000003", "Leipzig", "04347", "Schönefeld", 9, 85),
    place("demoloc00000004", "Markkleeberg", "04416", "", 12, 95),
    place("demoloc00000005", "Markranstädt", "04420", "", 16, 105),
    place("demoloc00000006", "Borsdorf", "04451", "", 18, 110),
  ]);

  const bulk = (fields) => Object.assign({ tax_rate: 19, unit: "pro Tonne", valid_from: "2026-01-01", flat_rate_group: "", flat_rate_limit_kg: 0 }, fields);
  save("bulk_goods_prices", [
    bulk({ id: "demobulk0000001", name: "Bauschutt sauber", eak_number: "17 01 07", direction: "intake", customer_type: "business", price: 18.5, category: "Mineralik", cbm_to_ton_ratio: "1,5" }),
    bulk({ id: "demobulk0000002", name: "Bauschutt sauber", eak_number: "17 01 07", direction: "intake", customer_type: "private", price: 22, category: "Mineralik", cbm_to_ton_ratio: "1,5" }),
    bulk({ id: "demobulk0000003", name: "Erdaushub", eak_number: "17 05 04", direction: "intake", customer_type: "business", price: 14.9, category: "Boden", cbm_to_ton_ratio: "1,8" }),
    bulk({ id: "demobulk0000004", name: "Grünschnitt", eak_number: "20 02 01", direction: "intake", customer_type: "business", price: 45, category: "Grüngut", cbm_to_ton_ratio: "0,3" }),
    bulk({ id: "demobulk0000005", name: "Grünschnitt Kleinmenge", eak_number: "20 02 01", direction: "intake", customer_type: "private", price: 8, unit: "pauschal", category: "Grüngut", flat_rate_group: "Grünschnitt privat", flat_rate_limit_kg: 250 }),
    bulk({ id: "demobulk0000006", name: "Recyclingschotter 0/45", eak_number: "", direction: "sale", customer_type: "business", price: 12.9, category: "Schüttgut", cbm_to_ton_ratio: "1,6" }),
    bulk({ id: "demobulk0000007", name: "Mutterboden gesiebt", eak_number: "", direction: "sale", customer_type: "private", price: 29, category: "Boden", cbm_to_ton_ratio: "1,4" }),
    bulk({ id: "demobulk0000008", name: "Kies 2/8", eak_number: "", direction: "sale", customer_type: "business", price: 24.5, category: "Schüttgut", cbm_to_ton_ratio: "1,7" }),
  ]);

  const article = (id, sort_order, category, name, unit_name, unit_price_net, description) =>
    ({ id, sort_order, category, name, unit_name, unit_price_net, description, tax_rate: 19, is_active: true });
  save("articles", [
    article("demoarticle0001", 1, "erdarbeiten", "Baggerarbeiten Minibagger", "Std.", 68, "Minibagger bis 3 t mit Fahrer"),
    article("demoarticle0002", 2, "erdarbeiten", "Oberboden abtragen", "m²", 4.2, "Abtrag bis 30 cm, seitlich lagern"),
    article("demoarticle0003", 3, "abbruch", "Abbruch Mauerwerk", "m³", 55, "Abbruch von Hand und maschinell, ohne Entsorgung"),
    article("demoarticle0004", 4, "transport", "Fahrzeit Lkw", "Std.", 95, "Lkw mit Fahrer, je angefangene Viertelstunde"),
    article("demoarticle0005", 5, "entsorgung", "Entsorgung Bauschutt", "t", 18.5, "Annahme an der eigenen Waage"),
    article("demoarticle0006", 6, "material", "Recyclingschotter 0/45 liefern", "t", 21, "frei Baustelle, abgekippt"),
    article("demoarticle0007", 7, "entwaesserung", "Drainagerohr DN 100 verlegen", "m", 16.8, "inklusive Kiesummantelung"),
    article("demoarticle0008", 8, "sonstiges", "Baustelleneinrichtung", "pauschal", 180, "An- und Abfahrt der Geräte"),
  ]);

  save("vehicles", [
    { id: "demovehicle0001", type: "abroller", nickname: "Abroller 1", number_plate: "L-BR 101", assigned_user: "demouserdrive01",
      latitude: 51.3397, longitude: 12.3731, location_updated: "2026-12-01 07:30:00", truck_configuration: "demotruck000001",
      excluded_container_types: [], additional_container_types: [] },
    { id: "demovehicle0002", type: "absetzer", nickname: "Absetzer 2", number_plate: "L-BR 202", assigned_user: "",
      latitude: 51.3397, longitude: 12.3731, location_updated: "2026-12-01 07:30:00", truck_configuration: "demotruck000002",
      excluded_container_types: ["c33"], additional_container_types: [] },
    { id: "demovehicle0003", type: "abkipper", nickname: "Kipper 3", number_plate: "L-BR 303", assigned_user: "",
      latitude: 51.3397, longitude: 12.3731, location_updated: "2026-12-01 07:30:00", truck_configuration: "demotruck000003",
      excluded_container_types: [], additional_container_types: [] },
    { id: "demovehicle0004", type: "mietpark", nickname: "Minibagger", number_plate: "", assigned_user: "",
      latitude: 0, longitude: 0, truck_configuration: "", excluded_container_types: [], additional_container_types: [] },
  ]);

  const container = (id, identifier, container_type, fields) =>
    Object.assign({ id, identifier, container_type, waste_type: "schutt", ownership: "company", current_site: "", is_at_homebase: true }, fields || {});
  save("containers", [
    container("democontainer01", "M7-01", "m7"),
    container("democontainer02", "M7-02", "m7", { current_site: "demosite0000001", is_at_homebase: false }),
    container("democontainer03", "MD5-01", "md5", { waste_type: "gruenschnitt", current_site: "demosite0000004", is_at_homebase: false }),
    container("democontainer04", "M10-01", "m10", { waste_type: "erde" }),
    container("democontainer05", "C15-01", "c15", { current_site: "demosite0000002", is_at_homebase: false, waste_type: "erde" }),
    container("democontainer06", "C33-01", "c33", { waste_type: "sperrmuell" }),
    container("democontainer07", "K15-01", "kombi15"),
    container("democontainer08", "M3-01", "m3", { ownership: "customer" }),
  ]);
}, (db) => {
  const dao = new Dao(db);
  // a record already gone is not found
  const remove = (collection, ids) => {
    for (const record of dao.findRecordsByExpr(collection, $dbx.in("id", ...ids))) dao.deleteRecord(record);
  };
  const range = (prefix, n) => Array.from({ length: n }, (_, i) => prefix + String(i + 1).padStart(15 - prefix.length, "0"));
  remove("containers", range("democontainer", 8));
  remove("vehicles", range("demovehicle", 4));
  remove("articles", range("demoarticle", 8));
  remove("bulk_goods_prices", range("demobulk", 8));
  remove("location_prices", range("demoloc", 6));
  remove("truck_configurations", range("demotruck", 3));
  remove("construction_sites", range("demosite", 5));
  remove("clients", range("democlient", 8));
});
