/// <reference path="../pb_data/types.d.ts" />
// Demo users, one per role. Sign-in is by one-time code only: each gets a random password nobody knows.
migrate((db) => {
  const dao = new Dao(db);
  const users = dao.findCollectionByNameOrId("users");
  const people = [
    { id: "demouseradmin01", username: "kvogel", name: "Katrin Vogel", email: "katrin.vogel@example.test", role: "admin" },
    { id: "demouserdisp001", username: "trichter", name: "Thomas Richter", email: "thomas.richter@example.test", role: "dispatcher" },
    { id: "demouserdrive01", username: "jschubert", name: "Jens Schubert", email: "jens.schubert@example.test", role: "driver" },
    { id: "demouserwork001", username: "mlehmann", name: "Marco Lehmann", email: "marco.lehmann@example.test", role: "worker" },
  ];
  for (const person of people) {
    const record = new Record(users, Object.assign({ verified: true, emailVisibility: false }, person));
    record.setPassword($security.randomString(32));
    dao.saveRecord(record);
  }
}, (db) => {
  const dao = new Dao(db);
  for (const record of dao.findRecordsByExpr("users", $dbx.in("id", ...["demouseradmin01", "demouserdisp001", "demouserdrive01", "demouserwork001"]))) dao.deleteRecord(record);
});
