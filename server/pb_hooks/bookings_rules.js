// The rules of container bookings, held by the server so that a stale page or a second user cannot
// apply a change the stored status no longer allows. A booking is accepted or declined only while
// it is pending; nothing moves it back. Unknown stored texts count as pending, as the program reads
// them. Run from the registry (rules.js) by every writer.

const STATUSES = ["pending", "accepted", "declined"];
const readStatus = (text) => (STATUSES.includes(text) ? text : "pending");

const refuse = (message) => require(`${__hooks}/refusals.js`).refuse("status", "validation_booking_status", message);

// A container is held by an accepted booking until that booking's end date has passed (or for good
// when it has none). The same condition guards the table itself (1797600100_holding_triggers.js).
// The day is the database's, so that this check and the table's agree.
const HOLDS = "[[status]] = 'accepted' AND [[assigned_container]] = {:container} AND [[id]] != {:id} AND " +
  "([[end_date]] = '' OR [[end_date]] >= date('now', 'localtime'))";

const endHolds = (dao, end) => {
  const row = new DynamicModel({ holds: false });
  dao.db().newQuery("SELECT ({:end} = '' OR {:end} >= date('now', 'localtime')) AS holds").bind({ end }).one(row);
  return row.holds;
};

const checkStatusChange = (record, stored) => {
  const before = stored === null ? "pending" : readStatus(stored.getString("status"));
  const after = readStatus(record.getString("status"));
  if (before === "pending") {
    if (after === "accepted" && record.getString("assigned_container") === "") {
      refuse("Eine Buchung kann nur mit einem zugewiesenen Container angenommen werden.");
    }
    return;
  }
  if (after === before) {
    // a second accept would swap the container of an accepted booking behind the first one's back
    if (before === "accepted" && record.getString("assigned_container") !== stored.getString("assigned_container")) {
      refuse("Die Buchung wurde bereits angenommen; ihr Container kann nicht mehr gewechselt werden.");
    }
    return;
  }
  if (before === "declined") {
    refuse(after === "accepted"
      ? "Die Buchung wurde bereits abgelehnt und kann nicht mehr angenommen werden."
      : "Eine abgelehnte Buchung kann nicht wieder geöffnet werden.");
  }
  refuse(after === "declined"
    ? "Die Buchung wurde bereits angenommen und kann nicht mehr abgelehnt werden."
    : "Eine angenommene Buchung kann nicht wieder geöffnet werden.");
};

// A booking that comes to hold its container (accepted with it, or given a later end date) must
// find it free.
const checkContainerFree = (dao, record, stored) => {
  const container = record.getString("assigned_container");
  if (record.getString("status") !== "accepted" || container === "") return;
  const end = record.getString("end_date");
  const takesIt = stored === null || stored.getString("status") !== "accepted" ||
    stored.getString("assigned_container") !== container ||
    (stored.getString("end_date") !== end && endHolds(dao, end));
  if (!takesIt) return;
  const holders = dao.findRecordsByExpr("container_bookings", $dbx.exp(HOLDS, { container, id: record.id }));
  if (holders.length === 0) return;
  let name = container;
  try {
    name = dao.findRecordById("containers", container).getString("identifier") || container;
  } catch (_) {
    // the relation check of the save reports a missing container
  }
  const message = `Der Container ${name} ist bereits einer anderen angenommenen Buchung zugeteilt.`;
  require(`${__hooks}/refusals.js`).refuse("assigned_container", "validation_container_held", message);
};

module.exports = {
  // record: the values as they will be stored; stored: the stored ones (null for a new record)
  check: (dao, record, stored) => {
    checkStatusChange(record, stored);
    checkContainerFree(dao, record, stored);
  },
};
