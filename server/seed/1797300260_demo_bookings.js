/// <reference path="../pb_data/types.d.ts" />
// Demo container bookings in each status, one of them without a position. Fixed ids, so that the
// down step removes exactly these.
migrate((db) => {
  const dao = new Dao(db);
  const target = dao.findCollectionByNameOrId("container_bookings");
  const booking = (fields) => Object.assign({
    construction_site: "", assigned_container: "", vehicle: "", transport_action: "anstellen",
    preferred_time_start: "", preferred_time_end: "", ortsteil: "", notes: "", admin_notes: "",
    linked_offers: [],
  }, fields);
  const rows = [
    booking({ id: "demobooking0001", client: "democlient00001", construction_site: "demosite0000001",
      requested_container_type: "m7", waste_type: "schutt", start_date: "2026-12-17", end_date: "2026-12-21",
      preferred_time_start: "07:00", preferred_time_end: "09:00", street: "Karl-Heine-Straße 50",
      postal_code: "04229", city: "Leipzig", ortsteil: "Plagwitz", latitude: 51.3275, longitude: 12.3290,
      status: "pending", vehicle: "demovehicle0001", notes: "Stellplatz an der Einfahrt" }),
    booking({ id: "demobooking0002", client: "democlient00004", construction_site: "demosite0000002",
      requested_container_type: "c15", waste_type: "erde", transport_action: "tauschen", start_date: "2026-12-10",
      end_date: "2026-12-24", street: "Volbedingstraße 10", postal_code: "04347", city: "Leipzig",
      latitude: 51.3610, longitude: 12.4310, status: "accepted", assigned_container: "democontainer05" }),
    booking({ id: "demobooking0003", client: "democlient00006", requested_container_type: "md3",
      waste_type: "gruenschnitt", start_date: "2026-12-05", end_date: "2026-12-06", street: "Menckestraße 20",
      postal_code: "04155", city: "Leipzig", latitude: 51.3580, longitude: 12.3620, status: "declined",
      admin_notes: "Zufahrt zu schmal" }),
    booking({ id: "demobooking0004", client: "democlient00008", requested_container_type: "m10",
      waste_type: "sperrmuell", transport_action: "abholen", start_date: "2026-12-18", end_date: "2026-12-18",
      street: "Dorfstraße 7", postal_code: "04451", city: "Borsdorf", latitude: 0, longitude: 0,
      status: "pending" }),
  ];
  for (const row of rows) dao.saveRecord(new Record(target, row));
}, (db) => {
  const dao = new Dao(db);
  for (const record of dao.findRecordsByExpr("container_bookings", $dbx.in("id", ...["demobooking0001", "demobooking0002", "demobooking0003", "demobooking0004"]))) dao.deleteRecord(record);
});
