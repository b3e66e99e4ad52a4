/// <reference path="../pb_data/types.d.ts" />
// Demo data of the weighing station: known vehicles, transport orders imported from the older
// system, and one vehicle on the yard waiting for its weigh-out. Fixed ids, so that the down step
// removes exactly these.
migrate((db) => {
  const dao = new Dao(db);
  const save = (collection, rows) => {
    const target = dao.findCollectionByNameOrId(collection);
    for (const row of rows) dao.saveRecord(new Record(target, row));
  };

  save("number_plates", [
    { id: "demoplate000001", number_plate: "L-KR 4711", client: "democlient00001", construction_site: "demosite0000001" },
    { id: "demoplate000002", number_plate: "L-HT 220", client: "democlient00004", construction_site: "demosite0000002" },
    { id: "demoplate000003", number_plate: "L-GW 15", client: "democlient00002", construction_site: "" },
    { id: "demoplate000004", number_plate: "DZ-SH 88", client: "democlient00006", construction_site: "demosite0000004" },
  ]);

  save("legacy_transport_orders", [
    { id: "demolegacy00001", external_number: "TA-2026-0412", client: "democlient00001",
      client_name: "Bauunternehmen Krause GmbH", address: "Karl-Heine-Straße 80, 04229 Leipzig",
      container_description: "Abrollcontainer 10 m³ Bauschutt", vehicle_name: "Abroller 1",
      services: ["Container abholen", "Bauschutt entsorgen"], planned_at: "2026-12-16 07:00:00" },
    { id: "demolegacy00002", external_number: "TA-2026-0413", client: "democlient00004",
      client_name: "Hoffmann Tiefbau GmbH", address: "Kanalbau Schönefeld, 04347 Leipzig",
      container_description: "Mulde 7 m³ Erdaushub", vehicle_name: "Absetzer 2",
      services: ["Mulde tauschen"], planned_at: "2026-12-16 09:30:00" },
    { id: "demolegacy00003", external_number: "TA-2026-0415", client: "",
      client_name: "Sabine Hartmann", address: "Gartenweg 3, 04519 Rackwitz",
      container_description: "", vehicle_name: "Kipper 3",
      services: ["Mutterboden liefern"], planned_at: "2026-12-17 08:00:00" },
  ]);

  // on the yard: weighed in, waiting for the weigh-out
  save("weighing_records", [
    { id: "demoweighing001", number_plate: "L-KR 4711", plate_key: "LKR4711", client: "democlient00001",
      construction_site: "demosite0000001", construction_site_text: "", weight_in: 24.56,
      weight_in_time: "2026-12-16 07:42:00", status: "weighed_in", weighing_session: "demosession0001",
      notes: "", revision: 0, weight_simulated: false },
  ]);
}, (db) => {
  const dao = new Dao(db);
  // a record already gone is not found
  const remove = (collection, ids) => {
    for (const record of dao.findRecordsByExpr(collection, $dbx.in("id", ...ids))) dao.deleteRecord(record);
  };
  remove("weighing_records", ["demoweighing001"]);
  remove("legacy_transport_orders", ["demolegacy00001", "demolegacy00002", "demolegacy00003"]);
  remove("number_plates", ["demoplate000001", "demoplate000002", "demoplate000003", "demoplate000004"]);
});
