/// <reference path="../pb_data/types.d.ts" />
// Issued numbers come from a counter per kind and year that only goes up, so that a number never
// comes back when the offer that held it is gone. Hook code alone reads and writes it; the
// counters start at the highest numbers stored.
migrate((db) => {
  const dao = new Dao(db);
  const counters = new Collection({
    name: "number_counters", type: "base",
    listRule: null, viewRule: null, createRule: null, updateRule: null, deleteRule: null,
    schema: [
      { name: "kind", type: "text", options: {} },
      { name: "year", type: "number", options: {} },
      { name: "last", type: "number", options: {} },
    ],
    indexes: ["CREATE UNIQUE INDEX idx_number_counters_kind_year ON number_counters (kind, year)"],
  });
  dao.saveCollection(counters);

  // offer numbers read "AN-2026-0001"
  const highest = arrayOf(new DynamicModel({ year: 0, last: 0 }));
  db.newQuery(
    "SELECT CAST(SUBSTR(issued_number, 4, 4) AS INTEGER) AS year, " +
    "MAX(CAST(SUBSTR(issued_number, 9) AS INTEGER)) AS last FROM offers " +
    "WHERE issued_number GLOB 'AN-[0-9][0-9][0-9][0-9]-[0-9]*' GROUP BY 1",
  ).all(highest);
  for (const row of highest) {
    dao.saveRecord(new Record(counters, { kind: "AN", year: row.year, last: row.last }));
  }
}, (db) => {
  const dao = new Dao(db);
  dao.deleteCollection(dao.findCollectionByNameOrId("number_counters"));
});
