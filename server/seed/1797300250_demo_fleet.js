/// <reference path="../pb_data/types.d.ts" />
// More demo fleet and stock beside the first demo data: vehicles of the other types (with and without
// driver and position), the equipment stock at the yard and on sites, and containers so that one site
// holds several. Fixed ids, so that the down step removes exactly these.
migrate((db) => {
  const dao = new Dao(db);
  const save = (collection, rows) => {
    const target = dao.findCollectionByNameOrId(collection);
    for (const row of rows) dao.saveRecord(new Record(target, row));
  };

  const vehicle = (fields) => Object.assign({
    number_plate: "", assigned_user: "", latitude: 0, longitude: 0, truck_configuration: "",
    excluded_container_types: [], additional_container_types: [],
  }, fields);
  save("vehicles", [
    vehicle({ id: "demovehicle0005", type: "sattelschlepper", nickname: "Sattelzug 5", number_plate: "L-BR 505",
      assigned_user: "demouserwork001", latitude: 51.3618, longitude: 12.4102, location_updated: "2026-12-01 09:15:00",
      truck_configuration: "demotruck000001", excluded_container_types: ["c6"] }),
    vehicle({ id: "demovehicle0006", type: "ladegreifer", nickname: "Ladekran 6", number_plate: "L-BR 606",
      latitude: 51.3311, longitude: 12.3340, location_updated: "2026-12-01 08:40:00",
      truck_configuration: "demotruck000003", additional_container_types: ["m3", "md3"] }),
    vehicle({ id: "demovehicle0007", type: "absetzer", nickname: "Absetzer 7", number_plate: "L-BR 707",
      assigned_user: "demouserdisp001", latitude: 51.2995, longitude: 12.2290, location_updated: "2026-12-01 10:05:00",
      truck_configuration: "demotruck000002", excluded_container_types: ["m10"], additional_container_types: ["c6"] }),
    vehicle({ id: "demovehicle0008", type: "tieflader", nickname: "Tieflader 8", number_plate: "L-BR 808" }),
  ]);

  const item = (fields) => Object.assign({
    is_rentable: false, daily_rental_rate: 0, current_site: "", is_at_homebase: true,
    assignment_start: "", assignment_end: "", notes: "",
  }, fields);
  save("equipment", [
    item({ id: "demoequipment01", name: "Kubota KX019", identifier: "G-001", category: "minibagger", status: "verfuegbar",
      is_rentable: true, daily_rental_rate: 120 }),
    item({ id: "demoequipment02", name: "Liebherr A 914", identifier: "G-002", category: "bagger", status: "im_einsatz",
      current_site: "demosite0000002", is_at_homebase: false, assignment_start: "2026-10-15", assignment_end: "2027-01-30" }),
    item({ id: "demoequipment03", name: "Volvo L30", identifier: "G-003", category: "radlader", status: "vermietet",
      is_rentable: true, daily_rental_rate: 180, current_site: "demosite0000001", is_at_homebase: false }),
    item({ id: "demoequipment04", name: "Wacker DPU 2550", identifier: "G-004", category: "ruettelplatte", status: "verfuegbar",
      is_rentable: true, daily_rental_rate: 45 }),
    item({ id: "demoequipment05", name: "Bomag BW 90", identifier: "G-005", category: "walze", status: "in_wartung",
      notes: "Hydraulikschlauch undicht, Ersatzteil bestellt." }),
    item({ id: "demoequipment06", name: "Thwaites Dumper 3 t", identifier: "G-006", category: "dumper", status: "verfuegbar",
      is_rentable: true, daily_rental_rate: 95 }),
    item({ id: "demoequipment07", name: "Yanmar ViO 26", identifier: "G-007", category: "minibagger", status: "im_einsatz",
      current_site: "demosite0000001", is_at_homebase: false, assignment_start: "2026-11-02", assignment_end: "2026-12-18" }),
  ]);

  const container = (id, identifier, container_type, fields) =>
    Object.assign({ id, identifier, container_type, waste_type: "schutt", ownership: "company", current_site: "", is_at_homebase: true }, fields || {});
  save("containers", [
    container("democontainer09", "C6-01", "c6", { waste_type: "erde", current_site: "demosite0000002", is_at_homebase: false }),
    container("democontainer10", "MK5-01", "mk5", { current_site: "demosite0000003", is_at_homebase: false }),
    container("democontainer11", "MD7-01", "md7", { waste_type: "", current_site: "demosite0000001", is_at_homebase: false }),
    container("democontainer12", "C15-02", "c15", { waste_type: "sperrmuell", current_site: "demosite0000001", is_at_homebase: false }),
    container("democontainer13", "C33-02", "c33", { waste_type: "" }),
    container("democontainer14", "M7-03", "m7", { waste_type: "gruenschnitt" }),
  ]);
}, (db) => {
  const dao = new Dao(db);
  // a record already gone is not found
  const remove = (collection, ids) => {
    for (const record of dao.findRecordsByExpr(collection, $dbx.in("id", ...ids))) dao.deleteRecord(record);
  };
  remove("containers", ["democontainer09", "democontainer10", "democontainer11", "democontainer12", "democontainer13", "democontainer14"]);
  remove("equipment", ["demoequipment01", "demoequipment02", "demoequipment03", "demoequipment04", "demoequipment05", "demoequipment06", "demoequipment07"]);
  remove("vehicles", ["demovehicle0005", "demovehicle0006", "demovehicle0007", "demovehicle0008"]);
});
