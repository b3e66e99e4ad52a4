/// <reference path="../pb_data/types.d.ts" />
// Demo equipment rentals, one or more in every status, some with a site, a daily rate or no
// machine yet. Fixed ids, so that the down step removes exactly these.
migrate((db) => {
  const dao = new Dao(db);
  const target = dao.findCollectionByNameOrId("equipment_rentals");
  const rental = (fields) => Object.assign({
    client: "", equipment: "", construction_site: "", daily_rate: 0, street: "", postal_code: "", city: "",
    ortsteil: "", latitude: 0, longitude: 0, notes: "", admin_notes: "", linked_offers: [],
  }, fields);
  const rows = [
    rental({ id: "demorental00001", client: "democlient00001", requested_category: "minibagger", status: "pending",
      construction_site: "demosite0000001", start_date: "2026-12-21", end_date: "2026-12-23", daily_rate: 120,
      street: "Karl-Heine-Straße 80", postal_code: "04229", city: "Leipzig", ortsteil: "Plagwitz",
      latitude: 51.3302, longitude: 12.3326, notes: "Zufahrt über den Hof." }),
    rental({ id: "demorental00002", client: "democlient00006", requested_category: "ruettelplatte", status: "approved",
      equipment: "demoequipment04", start_date: "2026-12-17", end_date: "2026-12-19", daily_rate: 45,
      street: "Menckestraße 20", postal_code: "04155", city: "Leipzig", latitude: 51.3612, longitude: 12.3668 }),
    rental({ id: "demorental00003", client: "democlient00002", requested_category: "radlader", status: "active",
      equipment: "demoequipment03", construction_site: "demosite0000001", start_date: "2026-12-07",
      end_date: "2026-12-18", daily_rate: 180, street: "Karl-Heine-Straße 80", postal_code: "04229",
      city: "Leipzig", latitude: 51.3302, longitude: 12.3326, admin_notes: "Kaution erhalten." }),
    rental({ id: "demorental00004", client: "democlient00007", requested_category: "dumper", status: "completed",
      equipment: "demoequipment06", start_date: "2026-11-10", end_date: "2026-11-14", daily_rate: 95,
      street: "Karl-Liebknecht-Straße 101", postal_code: "04275", city: "Leipzig", latitude: 51.3193,
      longitude: 12.3733 }),
    rental({ id: "demorental00005", client: "democlient00008", requested_category: "kran", status: "rejected",
      start_date: "2026-12-01", end_date: "2026-12-05", street: "Dorfstraße 7", postal_code: "04451",
      city: "Borsdorf", notes: "Kein Kran im Bestand." }),
  ];
  for (const row of rows) dao.saveRecord(new Record(target, row));
}, (db) => {
  const dao = new Dao(db);
  for (const record of dao.findRecordsByExpr("equipment_rentals", $dbx.in("id", ...["demorental00001", "demorental00002", "demorental00003", "demorental00004", "demorental00005"]))) dao.deleteRecord(record);
});
